/*
 * Builds formatted spans by hand, writes them as HTML and compares the result with literal markup.
 * Most tests make their spans with span_with_font, adjust a few fields and pass them through
 * html_of, while p and x_font wrap the expected inner text in the paragraph and font tags. Two
 * tests set display_text on a FormatSpans object first and then use the other html_of overload.
 * The expected strings fix attribute order, nesting, quoting and number format, so a change in the
 * writer's output shows up here as a text difference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/html/text_format.hpp"
#include "span_summary.hpp"

namespace kestrune::html {
namespace {

using testing::span_with_font;
using testing::utf8;
using testing::w;

// The copy into std::string is made while the temporaries of the chain are still alive; handing
// out the view itself would leave it dangling.
std::string html_of(const FormatSpans& fs) { return std::string(fs.to_html().as_wstr().to_utf8_lossy().view()); }

std::string html_of(wstr::WStr text, std::vector<TextSpan> spans) {
  return html_of(FormatSpans::from_str_and_spans(text, spans));
}

// Everything but the face comes from the defaults of TextSpan, since span_with_font sets just the
// length and the face.
constexpr std::string_view kTimes =
    "<FONT FACE=\"Times New Roman\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">";
constexpr std::string_view kX = "<FONT FACE=\"X\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">";

// The alignment is fixed at LEFT, so tests of other alignments and of bullets spell out their own
// outer tag.
std::string p(std::string_view inner) { return "<P ALIGN=\"LEFT\">" + std::string(inner) + "</P>"; }
std::string x_font(std::string_view inner) { return std::string(kX) + std::string(inner) + "</FONT>"; }

TEST(HtmlWriter, OneSpan) {
  EXPECT_EQ(html_of(w("Hello"), {span_with_font(5, "Times New Roman")}), p(std::string(kTimes) + "Hello</FONT>"));
}

TEST(HtmlWriter, Lines) {
  // Span lengths count the CR, hence 3 for "a\rb". The font element is closed with its paragraph
  // and opened again in the next one. A CR at the end closes its line without starting another:
  // "a\r" gives one paragraph.
  EXPECT_EQ(html_of(w("a\rb"), {span_with_font(3, "X")}), p(x_font("a")) + p(x_font("b")));
  EXPECT_EQ(html_of(w("a\r"), {span_with_font(2, "X")}), p(x_font("a")));
  EXPECT_EQ(html_of(w("\r"), {span_with_font(1, "X")}), p(x_font("")));
  // CR LF is two cuts.
  EXPECT_EQ(html_of(w("a\r\nb"), {span_with_font(4, "X")}), p(x_font("a")) + p(x_font("")) + p(x_font("b")));
}

TEST(HtmlWriter, NestedFonts) {
  TextSpan red = span_with_font(2, "X");
  red.font.color = swf::Color{255, 0, 0, 0};
  // Only the colour differs from the enclosing font, so the inner tag carries that one attribute.
  // The third span returns to the outer font by closing the inner tag, not by opening a new one.
  EXPECT_EQ(html_of(w("abcdef"), {span_with_font(2, "X"), red, span_with_font(2, "X")}),
            p(x_font("ab<FONT COLOR=\"#FF0000\">cd</FONT>ef")));
  TextSpan other = span_with_font(1, "Y");
  other.font.size = 20.5;
  other.font.kerning = true;
  other.font.letter_spacing = -1;
  // COLOR is missing from the inner tag because Y keeps the colour of X.
  EXPECT_EQ(html_of(w("ab"), {span_with_font(1, "X"), other}),
            p(x_font("a<FONT FACE=\"Y\" SIZE=\"20.5\" LETTERSPACING=\"-1\" KERNING=\"1\">b</FONT>")));
}

TEST(HtmlWriter, TextFormatElement) {
  TextSpan span = span_with_font(1, "X");
  span.left_margin = 10;
  span.tab_stops = TabStops({20, 40.5});
  EXPECT_EQ(html_of(w("a"), {span}),
            "<TEXTFORMAT LEFTMARGIN=\"10\" TABSTOPS=\"20,40.5\">" + p(x_font("a")) + "</TEXTFORMAT>");
  // Back to their defaults, these two fields must disappear from the next expected string. The NaN
  // block indent is not taken for zero and is written out.
  span.left_margin = 0;
  span.tab_stops = TabStops();
  span.right_margin = 1;
  span.indent = 2;
  span.leading = 3;
  span.block_indent = std::nan("");
  EXPECT_EQ(html_of(w("a"), {span}), "<TEXTFORMAT RIGHTMARGIN=\"1\" INDENT=\"2\" LEADING=\"3\" BLOCKINDENT=\"NaN\">" +
                                         p(x_font("a")) + "</TEXTFORMAT>");
}

TEST(HtmlWriter, AlignBulletsAndStyles) {
  TextSpan right = span_with_font(1, "X");
  right.align = TextAlign::Justify;
  EXPECT_EQ(html_of(w("a"), {right}), "<P ALIGN=\"JUSTIFY\">" + x_font("a") + "</P>");
  // A bullet line is an LI in place of the P, and it carries no ALIGN.
  TextSpan bullet = span_with_font(2, "X");
  bullet.bullet = true;
  EXPECT_EQ(html_of(w("a\r"), {bullet}), "<LI>" + x_font("a") + "</LI>");
  TextSpan link = span_with_font(1, "X");
  link.url = SharedText(w("u"));
  link.bold = true;
  TextSpan bold = span_with_font(1, "X");
  bold.bold = true;
  // Both letters are bold, but A encloses B, so the bold tag has to close with the link and open
  // again for "y". TARGET is written even when it is empty.
  EXPECT_EQ(html_of(w("xy"), {link, bold}), p(x_font("<A HREF=\"u\" TARGET=\"\"><B>x</B></A><B>y</B>")));
  TextSpan all = span_with_font(1, "X");
  all.bold = all.italic = all.underline = true;
  EXPECT_EQ(html_of(w("z"), {all}), p(x_font("<B><I><U>z</U></I></B>")));
}

TEST(HtmlWriter, EscapesTextAndReplacesLoneSurrogates) {
  EXPECT_EQ(html_of(w("<&>'\""), {span_with_font(5, "X")}), p(x_font("&lt;&amp;&gt;&apos;&quot;")));
  const char16_t units[] = {u'a', 0xD800, u'b'};
  EXPECT_EQ(html_of(wstr::WStr::from_wide(std::u16string_view(units, 3)), {span_with_font(3, "X")}),
            p(x_font("a\uFFFDb")));
}

TEST(HtmlWriter, QuotesInValuesKeepTheAttributeListReadable) {
  // A value with double quotes is put in single quotes. With both kinds, as in the next case, it
  // stays in double quotes and its inner double quotes become &quot;. Each attribute chooses for
  // itself, as HREF and TARGET show below.
  EXPECT_EQ(html_of(w("a"), {span_with_font(1, "Say \"hi\"")}),
            p("<FONT FACE='Say \"hi\"' SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">a</FONT>"));
  EXPECT_EQ(html_of(w("a"), {span_with_font(1, "it's \"x\"")}),
            p("<FONT FACE=\"it's &quot;x&quot;\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">a"
              "</FONT>"));
  TextSpan link = span_with_font(1, "X");
  link.url = SharedText(w("javascript:f(\"a\")"));
  link.target = SharedText(w("'t'"));
  EXPECT_EQ(html_of(w("a"), {link}), p(x_font("<A HREF='javascript:f(\"a\")' TARGET=\"'t'\">a</A>")));
}

TEST(HtmlWriter, Numbers) {
  struct Case {
    double value;
    std::string_view text;
  };
  const Case cases[] = {
      {12, "12"},
      {12.5, "12.5"},
      {0.1, "0.1"},
      {-3.25, "-3.25"},
      {1e21, "1000000000000000000000"},
      {1.5e-7, "0.00000015"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::nan(""), "NaN"},
      {-0.0, "-0"},
  };
  for (const Case& c : cases) {
    TextSpan span = span_with_font(1, "X");
    span.font.size = c.value;
    const std::string html = html_of(w("a"), {span});
    // The closing quote is part of the search text, so a size written as 12.5 cannot pass for 12.
    EXPECT_NE(html.find("SIZE=\"" + std::string(c.text) + "\""), std::string::npos) << html;
  }
}

TEST(HtmlWriter, PasswordFieldWritesItsDisplayText) {
  FormatSpans fs = FormatSpans::from_str_and_spans(w("secret"), std::vector{span_with_font(6, "X")});
  fs.display_text = w("******").to_owned();
  EXPECT_EQ(html_of(fs), p(x_font("******")));
}

TEST(HtmlWriter, EmptyTextGivesEmptyString) {
  // The spans claim six characters that the text does not have; no empty paragraph is written for
  // them.
  EXPECT_EQ(html_of(w(""), {span_with_font(4, "X"), span_with_font(2, "Y")}), "");
  EXPECT_EQ(html_of(w(""), {}), "");
}

TEST(HtmlWriter, StopsWhereTheSourceEnds) {
  // A span past a shorter display text ends the loop.
  FormatSpans fs = FormatSpans::from_str_and_spans(w("abcd"),
                                                   std::vector{span_with_font(2, "X"), span_with_font(2, "Y")});
  fs.display_text = w("**").to_owned();
  EXPECT_EQ(html_of(fs), p(x_font("**")));
}

TEST(HtmlWriter, WideText) {
  // The span length is in UTF-16 units: one for the first character and two for the surrogate
  // pair.
  EXPECT_EQ(html_of(utf8("\u20AC\U0001F600"), {span_with_font(3, "X")}), p(x_font("\u20AC\U0001F600")));
}

}  // namespace
}  // namespace kestrune::html
