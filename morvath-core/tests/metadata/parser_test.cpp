/*
 * Feeds small SVG faces to parse_elements and parse_options and checks the resulting lists, errors
 * and log warnings. Most tests put their metadata into face, so that two known markers are there
 * to refer to, and then read the outcome through elements or parse_error. The cases separate three
 * outcomes for bad input: an incomplete element is skipped silently, a malformed one is dropped or
 * reduced with a warning, and a marker mistake or too many elements refuses the whole face. The
 * last test fixes the debug text of the parsed transforms.
 */
#include "morvath/metadata/parser.hpp"

#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "base/log.hpp"

namespace morvath::metadata {
namespace {

using base::log::Level;
constexpr std::string_view kTarget = "morvath_core::metadata::parser";

// A 300 by 300 face whose metadata is `metadata`; the drawing holds a pivot
// marker "pin" centred on (150, 120) and a glyph marker "slot" centred on (50, 60).
std::string face(std::string_view metadata) {
  // The metadata is inserted unescaped, so it must be well-formed XML and declare its own
  // prefixes. Elements without a prefix inherit the SVG namespace from this root.
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="300" viewBox="0 0 300 300">)") +
         R"(<rect id="pin" x="140" y="110" width="20" height="20" stroke="black" stroke-width="8"/>)" +
         R"(<circle id="slot" cx="50" cy="60" r="5"/>)" + std::string(metadata) + "</svg>";
}

std::vector<ClockElement> elements(std::string_view metadata) {
  auto result = parse_elements(face(metadata));
  EXPECT_TRUE(result.has_value()) << result.error().message;
  // After a failed parse the caller gets an empty list and keeps running, which is why the tests
  // assert the size before they index into it.
  return result.value_or(std::vector<ClockElement>{});
}

std::string parse_error(std::string_view metadata) {
  auto result = parse_elements(face(metadata));
  // A parse that succeeds gives a fixed text, so a test expecting an error shows a readable
  // mismatch.
  return result ? std::string("no error") : result.error().message;
}

TEST(ParseElementsTest, ReadsEveryTypeInDocumentOrder) {
  // The second container sits inside a group. Its element must still be found and must come after
  // those of the first container, in one joined list.
  std::vector<ClockElement> read = elements(R"(
    <morvath>
      <element id="minute-hand" type="rotate" angle="minute * 6" center-x="150" center-y="150"/>
      <element id="day" type="text" value="hour"/>
      <element id="seconds" type="sprite" value="second % 10"/>
      <element id="glow" type="visibility" condition="ampm"/>
    </morvath>
    <g><morvath><element id="late" type="text" value="minute"/></morvath></g>)");
  std::vector<ClockElement> expected{
      {"minute-hand", Rotate{Multiply{ExpressionBox(TimeField{"minute"}), 6.0f}, Point{150, 150}, std::nullopt}},
      {"day", Text{TimeField{"hour"}}},
      {"seconds", Sprite{Modulo{ExpressionBox(TimeField{"second"}), 10}, std::nullopt}},
      {"glow", Visibility{TimeField{"ampm"}}},
      {"late", Text{TimeField{"minute"}}},
  };
  EXPECT_EQ(read, expected);
}

TEST(ParseElementsTest, ANonFiniteCentreIsDroppedWithAWarningNamingTheElement) {
  // The capture has to exist before the parse, or the warnings would be logged with nobody
  // recording them.
  base::log::Capture capture;
  std::vector<ClockElement> read = elements(R"(
    <morvath>
      <element id="h" type="rotate" angle="minute" center-x="NaN" center-y="150"/>
      <element id="m" type="rotate" angle="minute" center-x="150" center-y="-inf"/>
    </morvath>)");
  ASSERT_EQ(read.size(), 2u);
  // One bad coordinate is enough to lose the centre: "h" has a usable y and "m" a usable x. Both
  // elements stay in the list, only without a centre.
  for (const ClockElement& element : read) {
    EXPECT_FALSE(std::get<Rotate>(element.transform).center) << element.id;
    EXPECT_TRUE(capture.contains(kTarget, Level::Warn, "Element '" + element.id + "': centre")) << element.id;
  }
}

TEST(ParseElementsTest, AFaceWithMoreElementsThanThePlayableLimitIsRefused) {
  auto metadata = [](std::size_t count) {
    std::string text = "<morvath>";
    // Each element gets its own id, so the count is the only thing that can be wrong with the
    // face.
    for (std::size_t i = 0; i < count; ++i) text += fmt::format(R"(<element id="e{}" type="text" value="hour"/>)", i);
    return text + "</morvath>";
  };
  // The limit itself is still accepted. One element more gives an error for the whole face, not a
  // list cut short.
  EXPECT_EQ(elements(metadata(kMaxClockElements)).size(), kMaxClockElements);
  EXPECT_EQ(
      parse_error(metadata(kMaxClockElements + 1)),
      fmt::format("The face has {} clock elements; at most {} are played", kMaxClockElements + 1, kMaxClockElements));
}

TEST(ParseElementsTest, SkipsIncompleteElementsSilently) {
  base::log::Capture capture;
  // The less obvious cases come last. In "h" the space before 150 makes the coordinate unreadable
  // and drops the element, whereas "k" lacks center-y altogether and is kept without a centre. In
  // "i" the type attribute belongs to another namespace and so does not count, and "j" is not a
  // direct child of the container.
  std::vector<ClockElement> read = elements(R"(
    <morvath>
      <element type="text" value="hour"/>
      <element id="a" value="hour"/>
      <element id="b" type="" value="hour"/>
      <element id="c" type="spin" angle="minute"/>
      <element id="d" type="rotate"/>
      <element id="e" type="text"/>
      <element id="f" type="sprite"/>
      <element id="g" type="visibility"/>
      <element id="h" type="rotate" angle="minute" center-x="150" center-y=" 150"/>
      <element xmlns:x="urn:x" id="i" x:type="text" value="hour"/>
      <other><element id="j" type="text" value="hour"/></other>
      <element id="k" type="rotate" angle="minute" center-x="150"/>
    </morvath>)");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].id, "k");
  EXPECT_EQ(std::get<Rotate>(read[0].transform).center, std::nullopt);  // center-x alone is ignored
  // The whole record list must be empty, so a message under another target or at another level
  // fails the test too.
  EXPECT_TRUE(capture.records().empty());
}

TEST(ParseElementsTest, FindsPrefixedContainers) {
  // Containers and elements are matched by local name, so a prefix bound to another namespace
  // makes no difference. Attributes are stricter, as the x:type case above shows.
  std::vector<ClockElement> read = elements(R"(
    <m:morvath xmlns:m="urn:morvath"><m:element id="a" type="text" value="hour"/></m:morvath>)");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].id, "a");
}

TEST(ParseElementsTest, GlyphPlacementAndFade) {
  base::log::Capture capture;
  // A fade may have spaces around it and a plus sign, and may reach the largest unsigned 64-bit
  // number. One above that is refused, as are a fraction, a minus sign and an empty value; an
  // empty fade is not treated like a missing one.
  std::vector<ClockElement> read = elements(R"(
    <morvath>
      <element id="d1" type="sprite" value="minute % 10" glyphs="digit" at="slot" fade=" 300 "/>
      <element id="d2" type="sprite" value="minute" glyphs="digit" at="slot" fade="+0"/>
      <element id="d3" type="sprite" value="minute" glyphs="digit" at="slot" fade="18446744073709551615"/>
      <element id="x1" type="sprite" value="minute" at="nowhere"/>
      <element id="x2" type="sprite" value="minute" glyphs="digit"/>
      <element id="x3" type="sprite" value="minute" glyphs="digit" at="slot" fade="1.5"/>
      <element id="x4" type="sprite" value="minute" glyphs="digit" at="slot" fade="-1"/>
      <element id="x5" type="sprite" value="minute" glyphs="digit" at="slot" fade="18446744073709551616"/>
      <element id="x6" type="sprite" value="minute" glyphs="digit" at="slot" fade=""/>
    </morvath>)");
  ASSERT_EQ(read.size(), 3u);
  const GlyphPlacement& glyphs = *std::get<Sprite>(read[0].transform).glyphs;
  // The position is worked out from the drawing: the circle "slot" has its centre at (50, 60).
  EXPECT_EQ(glyphs, (GlyphPlacement{"digit", "slot", Point{50, 60}, FadeDuration(300)}));
  EXPECT_EQ(std::get<Sprite>(read[1].transform).glyphs->fade, FadeDuration(0));
  EXPECT_EQ(std::get<Sprite>(read[2].transform).glyphs->fade, FadeDuration(18446744073709551615ull));

  const char* together = "glyphs and at must be given together";
  // The pairing is checked before the marker is looked up. The marker "nowhere" of "x1" does not
  // exist, and looking it up would have refused the whole face.
  EXPECT_TRUE(capture.contains(kTarget, Level::Warn, std::string("Element 'x1' ignored: ") + together));
  EXPECT_TRUE(capture.contains(kTarget, Level::Warn, std::string("Element 'x2' ignored: ") + together));
  for (auto [id, text] : {std::pair{"x3", "1.5"}, {"x4", "-1"}, {"x5", "18446744073709551616"}, {"x6", ""}}) {
    EXPECT_TRUE(capture.contains(
        kTarget, Level::Warn,
        fmt::format("Element '{}' ignored: fade must be a whole number of milliseconds, got '{}'", id, text)))
        << id;
  }
}

TEST(ParseElementsTest, PivotBecomesTheCentreOfTheMarkersBox) {
  std::vector<ClockElement> read = elements(R"(
    <morvath><element id="hand" type="rotate" angle="second * 6" pivot="pin"/></morvath>)");
  ASSERT_EQ(read.size(), 1u);
  const Rotate& rotate = std::get<Rotate>(read[0].transform);
  // The stroke does not count: the box is the rectangle's own.
  EXPECT_EQ(rotate.center, (Point{150, 120}));
  // The marker's name is kept beside the centre that was worked out from it.
  EXPECT_EQ(rotate.pivot, "pin");
}

// Each of these mistakes refuses the whole face, while a malformed fade costs only its own
// element. In the first case the marker "pin" does exist, so the error comes from the conflict
// with the coordinates alone.
TEST(ParseElementsTest, MarkerErrors) {
  EXPECT_EQ(
      parse_error(
          R"(<morvath><element id="h" type="rotate" angle="minute" pivot="pin" center-x="1" center-y="2"/></morvath>)"),
      "Element 'h' has both pivot and center-x/center-y, use one of them");
  EXPECT_EQ(parse_error(R"(<morvath><element id="h" type="rotate" angle="minute" pivot="nope"/></morvath>)"),
            "Pivot marker 'nope' of element 'h' not found");
  EXPECT_EQ(parse_error(R"(<morvath><element id="d" type="sprite" value="minute" glyphs="g" at="nope"/></morvath>)"),
            "Marker 'nope' of element 'd' not found");
}

TEST(ParseElementsTest, DocumentErrors) {
  auto broken = parse_elements("<svg><g></svg>");
  ASSERT_FALSE(broken.has_value());
  // Only the start of the message is fixed; the rest is left open and printed if the check fails.
  EXPECT_TRUE(broken.error().message.starts_with("Failed to parse SVG: ")) << broken.error().message;

  // Well-formed XML that the drawing parser cannot use, needed for a marker.
  auto no_size = parse_elements(R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0">)"
                                R"(<morvath><element id="h" type="rotate" angle="minute" pivot="p"/></morvath></svg>)");
  ASSERT_FALSE(no_size.has_value());
  // The different prefix shows that the failure came from reading the drawing, after the metadata
  // had been read without trouble.
  EXPECT_TRUE(no_size.error().message.starts_with("Failed to parse SVG for markers: ")) << no_size.error().message;

  // Without markers the drawing is never parsed; no metadata is no error.
  auto plain = parse_elements(R"(<svg xmlns="http://www.w3.org/2000/svg" width="0" height="0"/>)");
  // The zero size is the same as in the case before, so the marker reference alone decides whether
  // it matters.
  ASSERT_TRUE(plain.has_value());
  EXPECT_TRUE(plain->empty());
}

TEST(ParseOptionsTest, ReadsNameAndHideList) {
  base::log::Capture capture;
  // The tab is written as a character reference because XML turns a literal tab in an attribute
  // into a space. This way the hide list really has to be split at a tab.
  auto options = parse_options(face(R"(
    <morvath>
      <option name="seconds" hide=" a&#9;b "/>
      <option name="glass" hide=""/>
      <option name="glass"/>
      <option hide="x"/>
    </morvath>)"));
  ASSERT_TRUE(options.has_value()) << options.error().message;
  // An empty hide is valid and gives an option that hides nothing. A missing hide or a missing
  // name drops the option, which accounts for the two warnings counted below.
  EXPECT_EQ(*options, (std::vector<ClockOption>{{"seconds", {"a", "b"}}, {"glass", {}}}));
  auto warnings = capture.records();
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const base::log::Record& r) {
                            return r.target == kTarget && r.level == Level::Warn &&
                                   r.message == "Option ignored: it needs both name and hide";
                          }),
            2);
}

TEST(DebugTextTest, Transforms) {
  // Whole floats are printed with ".0", so 150 appears as 150.0, and absent optional parts appear
  // as None.
  EXPECT_EQ(debug_text(ElementTransform{
                Rotate{Multiply{ExpressionBox(TimeField{"minute"}), 6.0f}, Point{150, 75.5f}, std::nullopt}}),
            "Rotate { angle_expr: Multiply(TimeField(\"minute\"), 6.0), center: Some((150.0, 75.5)), pivot: None }");
  EXPECT_EQ(debug_text(ElementTransform{Text{Formula{"hour * 30"}}}), "Text { value_expr: Formula(\"hour * 30\") }");
  EXPECT_EQ(debug_text(ElementTransform{Sprite{Divide{ExpressionBox(TimeField{"second"}), 10},
                                               GlyphPlacement{"d", "m", std::nullopt, FadeDuration(300)}}}),
            "Sprite { value_expr: Divide(TimeField(\"second\"), 10), glyphs: Some(GlyphPlacement { prefix: \"d\", "
            "marker: \"m\", position: None, fade: Some(300ms) }) }");
  EXPECT_EQ(debug_text(ElementTransform{Visibility{TimeField{"ampm"}}}),
            "Visibility { condition_expr: TimeField(\"ampm\") }");
  // From a second upwards a duration is printed in seconds, without trailing zeros: 1500 gives
  // 1.5s and 2000 gives 2s. The fade of 300 above stays in milliseconds.
  EXPECT_EQ(debug_text(FadeDuration(1500)), "1.5s");
  EXPECT_EQ(debug_text(FadeDuration(2000)), "2s");
}

}  // namespace
}  // namespace morvath::metadata
