// Layouts of the fixed-advance font printed as text: line breaks, tabs,
// alignment in old and new movies, justification, bullets, the text extent
// and the two passes of an autosized field.
#include <gtest/gtest.h>

#include "layout_fixture.hpp"

namespace kestrune::html {
namespace {

using test::CHAR;
using test::describe;
using test::wtext;

// Holds what a layout test needs: an arena and one movie each of version 8 and version 7. The
// constructor adds the same font for both movies, so a test can lay out one text under old and new
// rules and compare the positions.
struct Layouts {
  test::LayoutArena fx;
  std::shared_ptr<const SwfMovie> swf8 = test::header_movie(8, false);
  std::shared_ptr<const SwfMovie> swf7 = test::header_movie(7, false);

  Layouts() {
    fx.add_font(swf8, 1, "Fixed");
    fx.add_font(swf7, 1, "Fixed");
  }

  // Any version below 8 uses the version 7 movie. The font type is forced to Embedded whatever the
  // caller passed. The layout is turned into text inside the callback, so nothing but the string
  // leaves the arena run.
  std::string lay_out(const FormatSpans& spans, LayoutOptions options, std::uint8_t version = 8) {
    options.font_type = font::FontType::Embedded;
    std::string out;
    fx.run([&](LayoutContext& ctx, test::LayoutRoot&) {
      out = describe(lay_out_spans(ctx, spans, version >= 8 ? swf8 : swf7, options));
    });
    return out;
  }
  std::string lay_out(std::string_view text, LayoutOptions options, const TextFormat& format = test::fixed_format(),
                      std::uint8_t version = 8) {
    return lay_out(test::plain_spans(wtext(text), format), options, version);
  }
};

// The arguments are not in the order of the fields: wrapping is the second argument but the third
// field, and editable the other way round. Keep the swap when changing either list.
LayoutOptions limit(std::int32_t width, bool wrapping = false, bool editable = false) {
  return LayoutOptions{width, editable, wrapping, font::FontType::Embedded};
}

TEST(LayoutTest, EmptyTextHasOneLineOfOneEmptyBox) {
  Layouts t;
  // How to read the dump: a range of text positions with its end left out, then left..right x
  // top..bottom in twips, then ascent, descent and leading. Here 180 + 60 gives the line height of
  // 240.
  EXPECT_EQ(t.lay_out("", limit(2000)),
            "line 0 [0,0) 0..0 x 0..240 a180 d60 l0\n"
            "  text [0,0) 0..0 x 0..240\n"
            "bounds 0..0 x 0..240 size 0x0\n");
  // An editable field counts the empty line in its text size.
  EXPECT_EQ(t.lay_out("", limit(2000, false, true)),
            "line 0 [0,0) 0..0 x 0..240 a180 d60 l0\n"
            "  text [0,0) 0..0 x 0..240\n"
            "bounds 0..0 x 0..240 size 0x240\n");
}

TEST(LayoutTest, LineFeedEndsALineAndLeavesAnEmptyLastLine) {
  Layouts t;
  // The line's range [0,3) holds the line feed, while its text box [0,2) does not. The empty last
  // line is in the bounds, 480 high, but not in the text size of 240.
  EXPECT_EQ(t.lay_out("ab\n", limit(2000)),
            "line 0 [0,3) 0..240 x 0..240 a180 d60 l0\n"
            "  text [0,2) 0..240 x 0..240\n"
            "line 1 [3,3) 0..0 x 240..480 a180 d60 l0\n"
            "  text [3,3) 0..0 x 240..480\n"
            "bounds 0..240 x 0..480 size 240x240\n");
  // For an editable field the empty last line counts as well, so the height is 2 x 240 = 480.
  EXPECT_TRUE(t.lay_out("ab\n", limit(2000, false, true)).ends_with("size 240x480\n"));
}

TEST(LayoutTest, CarriageReturnAndLineFeedAreTwoLineEnds) {
  Layouts t;
  // The middle line [2,3) holds nothing but the line feed, so its text box is the empty range
  // [2,2).
  EXPECT_EQ(t.lay_out("a\r\nb", limit(2000)),
            "line 0 [0,2) 0..120 x 0..240 a180 d60 l0\n"
            "  text [0,1) 0..120 x 0..240\n"
            "line 1 [2,3) 0..0 x 240..480 a180 d60 l0\n"
            "  text [2,2) 0..0 x 240..480\n"
            "line 2 [3,4) 0..120 x 480..720 a180 d60 l0\n"
            "  text [3,4) 0..120 x 480..720\n"
            "bounds 0..120 x 0..720 size 120x720\n");
}

// A tab makes no box of its own but moves the pen. The first one takes it from 0 to 648, which is
// why the line begins at position 1 and x 648. After "a" the pen is at 768, and the second tab
// takes it to the next multiple, 1296. The text size is measured from the first box: 1416 - 648 =
// 768.
TEST(LayoutTest, TabsStepByTheDefaultIntervalOrToTheNextStop) {
  Layouts t;
  // 12 pixels x 2.7 x 20 = 648 twips per step.
  EXPECT_EQ(t.lay_out("\ta\tb", limit(4000)),
            "line 0 [1,4) 648..1416 x 0..240 a180 d60 l0\n"
            "  text [1,2) 648..768 x 0..240\n"
            "  text [3,4) 1296..1416 x 0..240\n"
            "bounds 648..1416 x 0..240 size 768x240\n");
  TextFormat stops = test::fixed_format();
  // Stops are given in pixels, so these are at 2000 and 4000 twips. After "c" the pen is at 4120,
  // past both, and "d" follows directly.
  stops.tab_stops = TabStops({100, 200});
  // The first stop past the pen; past the last stop the pen stays.
  EXPECT_EQ(t.lay_out("a\tb\tc\td", limit(8000), stops),
            "line 0 [0,7) 0..4240 x 0..240 a180 d60 l0\n"
            "  text [0,1) 0..120 x 0..240\n"
            "  text [2,3) 2000..2120 x 0..240\n"
            "  text [4,5) 4000..4120 x 0..240\n"
            "  text [6,7) 4120..4240 x 0..240\n"
            "bounds 0..4240 x 0..240 size 4240x240\n");
}

TEST(LayoutTest, TabsOfNoIntervalLeaveThePenAlone) {
  Layouts t;
  TextFormat tiny = test::fixed_format();
  tiny.size = 0.01;  // an interval below one twip
  // 0.01 x 2.7 x 20 is 0.54 twips, which leaves no whole twip to step by. The range [0,3) shows
  // that both letters and the tab still share one line.
  EXPECT_NE(t.lay_out("a\tb", limit(2000), tiny).find("line 0 [0,3)"), std::string::npos);
  TextFormat negative = test::fixed_format();
  negative.size = -1.0 / 54.0;  // an interval of -1 twip
  TextFormat huge = test::fixed_format();
  huge.size = 1e300;  // every sum saturates
  // With these sizes the positions mean little, so the check is just that layout comes to an end
  // and reaches a second line. Wrapping is on, which takes the odd advances through the line
  // breaker too.
  for (const auto& format : {negative, huge}) {
    const std::string text = t.lay_out("\t\ta\tb\n\tc", limit(2000, true), format);
    EXPECT_NE(text.find("line 1"), std::string::npos) << text;
  }
}

TEST(LayoutTest, RightAlignmentLeavesTrailingSpaceOutsideFromSwf8) {
  Layouts t;
  TextFormat right = test::fixed_format();
  right.align = TextAlign::Right;
  // Three letters of 120 make 360, so the line starts at 2000 - 360 = 1640. The box still covers
  // all four characters; just its width leaves out the space.
  EXPECT_EQ(t.lay_out("abc ", limit(2000), right, 8),
            "line 0 [0,4) 1640..2000 x 0..240 a180 d60 l0\n"
            "  text [0,4) 1640..2000 x 0..240\n"
            "bounds 1640..2000 x 0..240 size 360x240\n");
  // Older movies count the space: the c stops one space short of the edge.
  EXPECT_EQ(t.lay_out("abc ", limit(2000), right, 7),
            "line 0 [0,4) 1520..2000 x 0..240 a180 d60 l0\n"
            "  text [0,4) 1520..2000 x 0..240\n"
            "bounds 1520..2000 x 0..240 size 480x240\n");
}

TEST(LayoutTest, JustifySpreadsWordsToTheMarginButNotOnTheLastLine) {
  Layouts t;
  TextFormat justify = test::fixed_format();
  justify.align = TextAlign::Justify;
  // The first line's words and two inner spaces take 8 x 120 = 960, which leaves 240 to share.
  // Each gap grows from 120 to 240, putting the words at 0, 480 and 960 with the last ending at
  // the margin. The text size keeps the unstretched 960, while the bounds show 1200.
  EXPECT_EQ(t.lay_out("aa bb cc dd", limit(1200, true), justify),
            "line 0 [0,9) 0..1200 x 0..240 a180 d60 l0\n"
            "  text [0,3) 0..240 x 0..240\n"
            "  text [3,6) 480..720 x 0..240\n"
            "  text [6,9) 960..1200 x 0..240\n"
            "line 1 [9,11) 0..240 x 240..480 a180 d60 l0\n"
            "  text [9,11) 0..240 x 240..480\n"
            "bounds 0..1200 x 0..480 size 960x480\n");
}

TEST(LayoutTest, BulletSitsAt360AndTheTextAt720WhateverTheAlignment) {
  Layouts t;
  TextFormat bullet = test::fixed_format();
  bullet.bullet = true;
  const std::string expected =
      "line 0 [0,2) 720..960 x 0..240 a180 d60 l0\n"
      "  text [0,2) 720..960 x 0..240\n"
      "  bullet @2 360..480 x 0..240\n"
      "bounds 720..960 x 0..240 size 240x240\n";
  // The bullet's own box counts neither in the bounds nor in the text size. Without a bullet,
  // right alignment would start "ab" at 2000 - 240 = 1760, so the second check would notice if
  // alignment were applied.
  EXPECT_EQ(t.lay_out("ab", limit(2000), bullet), expected);
  bullet.align = TextAlign::Right;
  EXPECT_EQ(t.lay_out("ab", limit(2000), bullet), expected);
}

TEST(LayoutTest, CenteringAnOverWideLineLeavesItAtTheLeft) {
  Layouts t;
  TextFormat center = test::fixed_format();
  center.align = TextAlign::Center;
  // The line is 1200 wide in a field of 600. Half the difference is -300, which would put the
  // start of the text left of the field, so the offset stays at 0.
  EXPECT_EQ(t.lay_out("abcdefghij", limit(600), center),
            "line 0 [0,10) 0..1200 x 0..240 a180 d60 l0\n"
            "  text [0,10) 0..1200 x 0..240\n"
            "bounds 0..1200 x 0..240 size 1200x240\n");
}

TEST(LayoutTest, LeadingCountsOnTheFirstLineButNotAfterTheLast) {
  Layouts t;
  TextFormat leading = test::fixed_format();
  // 20 pixels are 400 twips. A lone line is first and last at once and still counts its leading,
  // giving 240 + 400; with three lines it counts between lines and not below the last.
  leading.leading = 20.0;
  const std::string one = t.lay_out("a", limit(2000), leading);
  EXPECT_NE(one.find("size 120x640"), std::string::npos) << one;  // A + D + 400
  const std::string three = t.lay_out("a\nb\nc", limit(2000), leading);
  EXPECT_NE(three.find("size 120x1520"), std::string::npos) << three;  // 3 (A + D) + 2 x 400
}

TEST(LayoutTest, WithoutAWidthLimitLinesAlignWithinTheWidestLine) {
  Layouts t;
  TextFormat center = test::fixed_format();
  center.align = TextAlign::Center;
  // The widest line, "abc", is 360 and stands in for the missing limit, so "a" starts at (360 -
  // 120) / 2 = 120.
  EXPECT_EQ(t.lay_out("a\nabc", LayoutOptions{std::nullopt, false, false, font::FontType::Embedded}, center),
            "line 0 [0,2) 120..240 x 0..240 a180 d60 l0\n"
            "  text [0,1) 120..240 x 0..240\n"
            "line 1 [2,5) 0..360 x 240..480 a180 d60 l0\n"
            "  text [2,5) 0..360 x 240..480\n"
            "bounds 0..360 x 0..480 size 360x480\n");
}

TEST(LayoutTest, WrappingMovesWordsToNewLinesAndCutsLongWords) {
  Layouts t;
  // Eight characters fit and the text has eleven, so the break falls after the space at 6. In this
  // left-aligned line the trailing space is part of the box, which makes it 720 wide and not 600.
  EXPECT_EQ(t.lay_out("hello world", limit(960, true)),
            "line 0 [0,6) 0..720 x 0..240 a180 d60 l0\n"
            "  text [0,6) 0..720 x 0..240\n"
            "line 1 [6,11) 0..600 x 240..480 a180 d60 l0\n"
            "  text [6,11) 0..600 x 240..480\n"
            "bounds 0..720 x 0..480 size 720x480\n");
  // A long word in a narrow field: five characters a line.
  const std::string word(1000, 'x');
  const std::string text = t.lay_out(word, limit(600, true));
  EXPECT_NE(text.find("line 199 [995,1000)"), std::string::npos);
  EXPECT_EQ(text.find("line 200"), std::string::npos);
}

TEST(LayoutTest, SpansShareALineAndTheFirstSpanGivesTheParagraph) {
  Layouts t;
  TextFormat big = test::fixed_format();
  big.size = 24.0;
  big.align = TextAlign::Right;
  const TextSpan spans[] = {TextSpan::with_length_and_format(2, test::fixed_format()),
                            TextSpan::with_length_and_format(2, big)};
  // The size 24 text has an ascent of 360 and the size 12 text one of 180. Both stand on one
  // baseline, so the small box starts 360 - 180 = 180 below the top of the line.
  auto formatted = FormatSpans::from_str_and_spans(wtext("abcd"), spans);
  // The line takes the larger ascent; the second span's right alignment is not the line's.
  EXPECT_EQ(t.lay_out(formatted, limit(2000)),
            "line 0 [0,4) 0..720 x 0..480 a360 d120 l0\n"
            "  text [0,2) 0..240 x 180..420\n"
            "  text [2,4) 240..720 x 0..480\n"
            "bounds 0..720 x 0..480 size 720x480\n");
}

TEST(LayoutTest, NoSpansIsABrokenInvariant) {
  Layouts t;
  FormatSpans none;
  // An empty text is fine as long as a span describes it; a FormatSpans built by default has none,
  // and layout must stop with this message.
  EXPECT_DEATH(t.lay_out(none, limit(100)), "At least one span should be present");
}

}  // namespace
}  // namespace kestrune::html
