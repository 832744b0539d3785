/*
 * Runs HTML snippets through FormatSpans::from_html and checks the text, the span lengths and the
 * formatting that come out. The tests call it through the read helpers, which supply a multi-line
 * SWF 8 field, an empty default format and no style sheet unless told otherwise. Spans cover the
 * text in order, one for each run of like formatting, so lengths such as "1 2" describe all of it.
 * The style sheet test needs a gc arena around its reads. Tests of broken input open a log capture
 * first, because the warning is written during the read.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/log.hpp"
#include "core/html/style_sheet.hpp"
#include "core/html/text_format.hpp"
#include "span_summary.hpp"

namespace kestrune::html {
namespace {

using testing::lengths_of;
using testing::text_of;
using testing::utf8;
using testing::w;

// Tables fill this by position, so {true, false, 7} is a multi-line SWF 7 field that keeps its
// white space.
struct Flags {
  bool multiline = true;
  bool condense = false;
  std::uint8_t version = 8;
};

// The format is what the text has before any tag changes it; a null sheet means no styles.
FormatSpans read(wstr::WStr html, Flags flags = {}, const TextFormat& format = {}, const StyleSheet* sheet = nullptr) {
  return FormatSpans::from_html(html, format, sheet, flags.multiline, flags.condense, flags.version);
}
FormatSpans read(std::string_view html, Flags flags = {}, const TextFormat& format = {},
                 const StyleSheet* sheet = nullptr) {
  return read(w(html), flags, format, sheet);
}

TEST(HtmlReader, TextOfExamples) {
  struct Case {
    std::string_view html;
    Flags flags;
    std::string_view text;
  };
  const Flags single8{false, false, 8};
  const Flags single7{false, false, 7};
  const Flags condense{true, true, 8};
  // Expected text shows a line break as a backslash and an r. Character numbers are taken modulo
  // 65536, so 65601, -65471 and 0x10041 all give 65, "A"; that row needs its length of 7 because
  // it starts with a NUL. A number ends at the first character that is no digit, so "1e3" is 1.
  const Case cases[] = {
      {"<p>a</p><p>b</p>", {}, "a\\rb\\r"},
      {"<p>a</p><p>b</p>", single8, "ab"},
      {"<b>x<i>y</b>z", {}, "xyz"},
      {"<br/>", {}, "\\r"},
      {"<BR>", {}, "\\r"},
      {"<br/>", single7, ""},
      {"<BR>", single8, ""},
      {"<sbr>", single8, "\\r"},
      {"<sbr/>", {}, "\\r"},
      {"<li>a</li><li>b</li>", {}, "a\\rb\\r"},
      {"x<li>y", {}, "x\\ry"},
      {"<p>x</p><li>y</li>", {}, "x\\ry\\r"},
      // Single-line fields below SWF 7 read as multi-line.
      {"<p>a</p>b", Flags{false, false, 6}, "a\\rb"},
      {"a&amp;b&lt;&#65;&#x42;&nbsp;", {}, "a&b<AB\u00A0"},
      {"&AMP;&Quot;&APOS;&gt;", {}, "&\"'>"},
      {"[&#xD800;]", {}, "[]"},
      {"&foo; &#; &#x; &#X41;", {}, "&foo; &#; &#x; &#X41;"},
      {"&#65536;|&#65601;|&#-65471;|&#x10041;", {}, std::string_view("\0|A|A|A", 7)},
      {"&# 65 ;&#x+41zz;&#+65;&#1e3;", {}, "AAA\u0001"},
      {"a & b", {}, "a & b"},
      {"&&amp;&x&lt;", {}, "&&&x<"},
      {"a \n\t b", condense, "a b"},
      {"<p>  x  </p><p> y</p>", condense, "x \\ry\\r"},
      {"<p> </p>", Flags{true, false, 7}, "\\r"},
      {"<p> </p>", Flags{true, false, 8}, " \\r"},
      {"a\r\nb\nc", {}, "a\\r\\rb\\rc"},
      // A stray end tag changes nothing; unknown tags are read through.
      {"</p>a<unknown x='1'>b</unknown>", {}, "ab"},
      {"<![CDATA[dropped]]><!-- c -->a<?pi?>", {}, "a"},
  };
  for (const Case& c : cases) {
    const FormatSpans fs = read(c.html, c.flags);
    EXPECT_EQ(text_of(fs), c.text) << c.html;
  }
}

TEST(HtmlReader, ParagraphEndIsNotCountedTwice) {
  // The paragraph-open flag is one flag: the second </p> adds no break.
  EXPECT_EQ(text_of(read("<p><p>a</p></p>")), "a\\r");
}

TEST(HtmlReader, MismatchedEndTagIsIgnored) {
  const FormatSpans fs = read("<b>x<i>y</b>z");
  // The </b> comes while <i> is still open and is dropped, so "z" stays bold and italic and joins
  // "y" in one span of 2.
  ASSERT_EQ(lengths_of(fs), "1 2");
  EXPECT_TRUE(fs.spans[0].bold && !fs.spans[0].italic);
  EXPECT_TRUE(fs.spans[1].bold && fs.spans[1].italic);
}

TEST(HtmlReader, ListItemsAreBullets) {
  const FormatSpans fs = read("<li>a</li><li>b</li>");
  // Both items and their breaks, "a\rb\r", share one format and form a single span.
  ASSERT_EQ(lengths_of(fs), "4");
  EXPECT_TRUE(fs.spans[0].bullet);
}

TEST(HtmlReader, FontSize) {
  struct Case {
    std::string_view size;
    std::uint8_t version;
    double expected;
  };
  // Signed sizes add to the 12 set below: +2 gives 14, and -20 gives -8, raised to 1. The cap of
  // 127 holds for version 8 but not for 13, where 200 stays. Too many digits end at the cap, while
  // a leading space or no number leaves the size at 12.
  const Case cases[] = {
      {"+2", 8, 14},
      {"-20", 8, 1},
      {"200", 8, 127},
      {"200", 13, 200},
      {"0", 13, 1},
      {"12.5", 8, 12},
      {"12px", 8, 12},
      {" 20", 8, 12},
      {"px", 8, 12},
      {"", 8, 12},
      {"99999999999999999999999999999", 8, 127},
  };
  TextFormat twelve;
  twelve.size = 12;
  for (const Case& c : cases) {
    const std::string html = "<font size=\"" + std::string(c.size) + "\">x</font>";
    const FormatSpans fs = read(html, Flags{true, false, c.version}, twelve);
    EXPECT_EQ(fs.spans[0].font.size, c.expected) << c.size << " v" << int(c.version);
  }
  // A relative size with no size set changes nothing.
  EXPECT_EQ(read("<font size='+2'>x</font>").spans[0].font.size, 12.0);
  // With no size to add to, neither tag has an effect, and the 12 is that of a fresh span.
  TextFormat unset_size;
  const FormatSpans fs = read("<font size='+2'><font size='-1'>x</font></font>", {}, unset_size);
  EXPECT_EQ(fs.spans[0].font.size, 12.0);
}

TEST(HtmlReader, FontColor) {
  struct Case {
    std::string_view color;
    swf::Color expected;
  };
  // Equals the colour of a fresh span, so these rows show that the attribute was ignored.
  const swf::Color unchanged{0, 0, 0, 0};
  // Digits are read as one number and the low 24 bits are kept: 12345678 gives 345678. Three
  // digits are not widened as in CSS, so 0F0 is 0000F0, a blue. Reading stops at the first
  // character that is no hex digit, and a value without "#" is ignored.
  const Case cases[] = {
      {"#FF0000", {255, 0, 0, 0}},         {"red", unchanged}, {"#12345678", {0x34, 0x56, 0x78, 0}},
      {"# \t0F0", {0, 0, 0xF0, 0}},        {"#", unchanged},   {"#zz", unchanged},
      {"#abcdefg", {0xAB, 0xCD, 0xEF, 0}},
  };
  for (const Case& c : cases) {
    const std::string html = "<font color=\"" + std::string(c.color) + "\">x</font>";
    EXPECT_EQ(read(html).spans[0].font.color, c.expected) << c.color;
  }
}

TEST(HtmlReader, FontLetterSpacingAndKerning) {
  EXPECT_EQ(read("<font letterspacing='2.5'>x</font>").spans[0].font.letter_spacing, 2.5);
  TextFormat spaced;
  spaced.letter_spacing = 3;
  // Unreadable: the field becomes unset, and the span keeps its fresh value.
  EXPECT_EQ(read("<font letterSpacing=' 2'>x</font>", {}, spaced).spans[0].font.letter_spacing, 0.0);
  // The kerning attribute counts from SWF 8 on; version 7 leaves the span as it was.
  EXPECT_TRUE(read("<font kerning='1'>x</font>", Flags{true, false, 8}).spans[0].font.kerning);
  EXPECT_FALSE(read("<font kerning='1'>x</font>", Flags{true, false, 7}).spans[0].font.kerning);
  TextFormat kerned;
  kerned.kerning = true;
  EXPECT_FALSE(read("<font kerning='0'>x</font>", {}, kerned).spans[0].font.kerning);
  // Unlike letter spacing, an unreadable kerning value keeps what was set before.
  EXPECT_TRUE(read("<font kerning='yes'>x</font>", {}, kerned).spans[0].font.kerning);
  EXPECT_EQ(read("<FONT FACE='Times'>x</FONT>").spans[0].font.font.view(), w("Times"));
}

TEST(HtmlReader, TextFormatAttributes) {
  TextFormat margin10;
  margin10.left_margin = 10;
  FormatSpans fs = read("<textformat leftmargin='abc'>x</textformat>", {}, margin10);
  // The unreadable value does not fall back to the 10 of the default format; the margin becomes
  // unset and the span shows 0.
  EXPECT_EQ(fs.spans[0].left_margin, 0.0);
  // In the tab stops, spaces around a number are allowed, while "x" and the empty entry after the
  // last comma are dropped, which leaves two.
  fs = read(
      "<textformat leftmargin='5' rightmargin='6' indent='-7' blockindent='8' leading='9' "
      "tabstops=' 20, x,40.5 ,'>x</textformat>");
  const TextSpan& s = fs.spans[0];
  EXPECT_EQ(s.left_margin, 5);
  EXPECT_EQ(s.right_margin, 6);
  EXPECT_EQ(s.indent, -7);
  EXPECT_EQ(s.block_indent, 8);
  EXPECT_EQ(s.leading, 9);
  ASSERT_EQ(s.tab_stops.view().size(), 2u);
  EXPECT_EQ(s.tab_stops.view()[1], 40.5);
}

TEST(HtmlReader, LinksAndAlignment) {
  TextFormat centered;
  centered.align = TextAlign::Center;
  FormatSpans fs = read("<p align='RIGHT'><a href='u' target=\"_t\">x</a></p>", {}, centered);
  EXPECT_EQ(fs.spans[0].align, TextAlign::Right);
  EXPECT_EQ(fs.spans[0].url.view(), w("u"));
  EXPECT_EQ(fs.spans[0].target.view(), w("_t"));
  // Up to SWF 7 the default alignment is Left.
  fs = read("x", Flags{true, false, 7}, centered);
  EXPECT_EQ(fs.spans[0].align, TextAlign::Left);
  // The stored default format is changed too, not only the spans made from it.
  EXPECT_EQ(fs.default_format.align, TextAlign::Left);
  fs = read("<p align='middle'>x</p>", {}, centered);
  // An unknown alignment is ignored, so the default of Center stays.
  EXPECT_EQ(fs.spans[0].align, TextAlign::Center);
}

TEST(HtmlReader, ParagraphBreakTakesTheLastClosedFont) {
  TextFormat base;
  base.font = SharedText(w("Base"));
  // The break after "x" is written when </p> is read, with <font> and <b> already closed. It takes
  // face and size from that font, but bold is no longer in force, so it gets a span of its own.
  FormatSpans fs = read("<p><b><font face='F' size='20'>x</font></b></p>", {}, base);
  ASSERT_EQ(lengths_of(fs), "1 1");
  const TextSpan& cr = fs.spans[1];
  EXPECT_EQ(cr.font.font.view(), w("F"));
  EXPECT_EQ(cr.font.size, 20);
  EXPECT_FALSE(cr.bold);
  // Without a closed font: a fresh font part with the default format applied.
  fs = read("<p><a href='u'><font face='F'>x</p>", {}, base);
  ASSERT_EQ(text_of(fs), "x");  // the p end tag is not the innermost: ignored
  fs = read("<p><b>x</b></p>", {}, base);
  ASSERT_EQ(lengths_of(fs), "1 1");
  EXPECT_EQ(fs.spans[1].font.font.view(), w("Base"));
}

TEST(HtmlReader, NarrowTextKeepsBomCharactersWideTextDropsTheBom) {
  // Narrow text is Latin-1, so the three bytes of a UTF-8 mark are three ordinary characters.
  EXPECT_EQ(text_of(read(w("\xEF\xBB\xBFx"))), "\u00EF\u00BB\u00BFx");
  const wstr::WString wide = utf8("\uFEFFx\u20AC");
  EXPECT_EQ(text_of(read(wide)), "x\u20AC");
}

TEST(HtmlReader, LoneSurrogateInWideTextBecomesReplacementCharacter) {
  // Spelled out as an array because a string literal may not name a lone surrogate; the count of 9
  // below has to match it.
  const char16_t units[] = {u'<', u'b', u'>', 0xDC00, u'x', u'<', u'/', u'b', u'>'};
  const FormatSpans fs = read(wstr::WStr::from_wide(std::u16string_view(units, 9)));
  EXPECT_EQ(text_of(fs), "\uFFFDx");
  EXPECT_TRUE(fs.spans[0].bold);
}

TEST(HtmlReader, WideTextAndAttributes) {
  const FormatSpans fs = read(utf8("<font face='\u65E5\u672C'>\u20AC&#x20AC;</font>"));
  EXPECT_EQ(text_of(fs), "\u20AC\u20AC");
  EXPECT_EQ(fs.spans[0].font.font.view(), utf8("\u65E5\u672C"));
}

TEST(HtmlReader, StyleSheetClassesAndDisplay) {
  struct Root {
    StyleSheet sheet;
    // The arena reaches the sheet through this call, so the sheet has to be traced to stay alive
    // across a collection.
    void trace(gc::Tracer& t) const { t.trace(sheet); }
  };
  gc::Arena<Root> arena([](gc::Mutation& mc) { return Root{StyleSheet::create(mc)}; });
  arena.mutate([](gc::Mutation& mc, Root& root) {
    TextFormat red;
    red.color = swf::Color{255, 0, 0, 0};
    // Clearing display makes this style say nothing about it, so it sets the colour alone.
    red.display.reset();
    // Class styles are kept under a dot and the lower-case name; class='WARN' below still finds
    // this one.
    root.sheet.set_style(mc, w(".warn").to_owned(), red);
    TextFormat big;
    big.size = 40;
    big.display.reset();
    root.sheet.set_style(mc, w("span").to_owned(), big);
    TextFormat hidden;
    hidden.display = TextDisplay::None;
    root.sheet.set_style(mc, w("secret").to_owned(), hidden);
    TextFormat block;
    block.display = TextDisplay::Block;
    root.sheet.set_style(mc, w("div").to_owned(), block);
    TextFormat p_style;
    p_style.align = TextAlign::Justify;
    p_style.display.reset();
    root.sheet.set_style(mc, w("p").to_owned(), p_style);

    FormatSpans fs = read("<span class='WARN'>x</span>", {}, {}, &root.sheet);
    EXPECT_EQ(fs.spans[0].font.color, (swf::Color{255, 0, 0, 0}));
    EXPECT_EQ(fs.spans[0].font.size, 12.0);  // the tag-name style of span is not used
    // Hidden text goes; display None also ends the element's line.
    fs = read("a<secret>hidden</secret>b", {}, {}, &root.sheet);
    EXPECT_EQ(text_of(fs), "a\\rb");
    // An unhandled element with display Block ends its line.
    fs = read("<div>a</div>b", Flags{false, false, 8}, {}, &root.sheet);
    // The field is single-line, where a <p> adds no break, yet the Block style does.
    EXPECT_EQ(text_of(fs), "a\\rb");
    fs = read("<p>a</p>", {}, {}, &root.sheet);
    EXPECT_EQ(fs.spans[0].align, TextAlign::Justify);
    // The p style comes before the align attribute.
    fs = read("<p align='right'>a</p>", {}, {}, &root.sheet);
    EXPECT_EQ(fs.spans[0].align, TextAlign::Right);
  });
}

TEST(HtmlReader, AttributeErrorGivesEmptySpansAndWarns) {
  base::log::Capture capture("warn");
  TextFormat base;
  base.size = 30;
  const FormatSpans fs = read("abc<font color=#FF0000>x</font>", {}, base);
  // The "abc" read before the bad attribute is lost as well, unlike after the unclosed tag in the
  // next test.
  EXPECT_TRUE(fs.text.is_empty());
  // One span of length 0 remains, so spans[0] can be read even for empty text.
  ASSERT_EQ(lengths_of(fs), "0");
  EXPECT_EQ(fs.spans[0].font.size, 12.0);  // a fresh span
  EXPECT_EQ(fs.default_format.size, 30);
  EXPECT_TRUE(capture.contains("kestrune_core::html::text_format", base::log::Level::Warn,
                               "Error while parsing HTML: attribute value is not in quotes"));
}

TEST(HtmlReader, SyntaxErrorKeepsWhatWasRead) {
  base::log::Capture capture("warn");
  const FormatSpans fs = read("<b>ab</b>c<font");
  EXPECT_EQ(text_of(fs), "abc");
  // "ab" is bold and "c" is not; the unfinished <font adds neither text nor a span.
  EXPECT_EQ(lengths_of(fs), "2 1");
  EXPECT_TRUE(capture.contains("kestrune_core::html::text_format", base::log::Level::Warn,
                               "Error while parsing HTML: tag is not closed"));
}

TEST(HtmlReader, QuoteInAValueDoesNotEndTheTag) {
  // A value ends only at the kind of quote that opened it, so the double quote and the ">" belong
  // to the font name.
  const FormatSpans fs = read("<font face='a\"b>c'>x</font>");
  EXPECT_EQ(text_of(fs), "x");
  EXPECT_EQ(fs.spans[0].font.font.view(), w("a\"b>c"));
}

TEST(HtmlReader, HugeCharacterReferenceIsReadModulo65536) {
  // 10^k is 0 modulo 2^16 for k >= 16: "1" followed by many zeros then 65.
  std::string html = "&#1" + std::string(100000, '0') + "65;";
  EXPECT_EQ(text_of(read(html)), "A");
}

TEST(HtmlReader, DeepNestingAndLongListsStayCheap) {
  // Every element shares the one tab-stop list; nothing recurses.
  std::string html = "<textformat tabstops='";
  for (int i = 0; i < 10'000; ++i) html += std::to_string(i) + ",";
  html += "'>";
  // None of these tags is closed, and each level adds 1 to the size: the first "x" has 13, the
  // second 14.
  for (int i = 0; i < 20'000; ++i) html += "<b><font size='+1'>x";
  TextFormat twelve;
  twelve.size = 12;
  const FormatSpans fs = read(html, {}, twelve);
  EXPECT_EQ(fs.text.len(), 20'000u);
  // Sizes 13 to 126 each get a span; from 127 on every character is alike.
  ASSERT_EQ(fs.spans.size(), 115u);
  EXPECT_EQ(fs.spans.back().span_length, 20'000u - 114u);
  EXPECT_EQ(fs.spans.back().font.size, 127.0);
  // The comma after the last number adds no further stop.
  EXPECT_EQ(fs.spans.back().tab_stops.view().size(), 10'000u);
}

}  // namespace
}  // namespace kestrune::html
