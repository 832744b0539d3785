// Hands, sprites and text digits drawn on the software driver.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>

#include "base/log.hpp"
#include "support/gpu_fixture.hpp"
#include "morvath/metadata/parser.hpp"
#include "morvath/renderer/svg/element/digit_renderer.hpp"
#include "morvath/renderer/svg/element/hand_renderer.hpp"
#include "morvath/renderer/svg/element/sprite_renderer.hpp"
#include "morvath/svg/raster.hpp"

namespace morvath::renderer::svg::testing {
namespace {

using element::ElementRenderer;

// A 60 by 60 face whose hand points straight up from the pivot at (30, 30).
constexpr std::string_view kHandFace =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="60" viewBox="0 0 60 60">
  <morvath><element id="hand" type="rotate" angle="minute * 6" pivot="pin"/></morvath>
  <circle id="pin" cx="30" cy="30" r="1" fill="none"/>
  <g id="hand"><rect x="28" y="4" width="4" height="27" fill="#ffffff"/></g>
</svg>)";

// Ten frames, frame d a square at x = 5 d.
std::string sprite_face(bool with_frame_7) {
  // Builds the face from one group per digit. With frame 7 left out the others keep their ids and
  // places, since both come from d and not from a running position.
  std::string frames;
  for (int d = 0; d < 10; ++d) {
    if (d == 7 && !with_frame_7) continue;
    // Frame d covers x from 5 d to 5 d + 5, so the ten squares fill the 50-unit width without
    // overlapping and a lit square identifies its frame.
    frames += fmt::format(R"(<g id="s_{}"><rect x="{}" y="0" width="5" height="5" fill="#ff0000"/></g>)", d, d * 5);
  }
  return fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="50" height="10" viewBox="0 0 50 10">
  <morvath><element id="s" type="sprite" value="hour * 4"/></morvath>{}</svg>)",
                     frames);
}

class ElementRenderersTest : public SvgGpuTest {
protected:
  // Parses the face's metadata and creates the renderer for the element at index. The renderer is
  // not prepared yet: a test has to call prepare() before it draws. The checks are EXPECT because
  // gtest's ASSERT macros need a function returning void.
  std::unique_ptr<ElementRenderer> renderer_for(std::string_view svg, std::size_t index = 0) {
    auto elements = metadata::parse_elements(svg);
    EXPECT_TRUE(elements) << elements.error().message;
    auto renderer = element::create_element_renderer(elements->at(index));
    EXPECT_TRUE(renderer) << renderer.error().message;
    return std::move(*renderer);
  }
};

TEST(HandUniformTest, PivotIsTheCentreAsAFractionOfTheViewBox) {
  struct Case {
    std::optional<metadata::Point> centre;
    std::pair<float, float> pivot;
  };
  // The last two arguments of hand_pivot are the view box's centre, not its size: with 150 and 150
  // the box is 300 wide, so a centre at x 75 gives 75 / 300 = 0.25. Without a centre the pivot is
  // the middle of the box.
  const Case cases[] = {{std::nullopt, {0.5f, 0.5f}},
                        {metadata::Point{150, 150}, {0.5f, 0.5f}},
                        {metadata::Point{75, 150}, {0.25f, 0.5f}}};
  for (const Case& c : cases) EXPECT_EQ(element::hand_pivot(c.centre, 150, 150), c.pivot);
}

TEST(HandUniformTest, MatrixColumnsHoldTheNegatedAngleAndThePivotCarriesTheAspect) {
  element::HandUniform u = element::hand_uniform(90.0f, 0.25f, 0.5f, 2.0f);
  // theta = -90 degrees: cos 0, sin -1; columns (cos, -sin), (sin, cos).
  EXPECT_NEAR(u.matrix[0], 0.0f, 1e-6);
  // The matrix is stored column by column: indices 0 and 1 are the first column, 4 and 5 the
  // second. With sin -1, index 1 holds -sin = 1 and index 4 holds sin = -1. Swapping the two would
  // turn the hand the other way.
  EXPECT_NEAR(u.matrix[1], 1.0f, 1e-6);
  EXPECT_NEAR(u.matrix[4], -1.0f, 1e-6);
  EXPECT_NEAR(u.matrix[5], 0.0f, 1e-6);
  // The remaining diagonal entries stay 1, so the rotation touches x and y only.
  EXPECT_EQ(u.matrix[10], 1.0f);
  EXPECT_EQ(u.matrix[15], 1.0f);
  // The pivot's x and y are followed by the aspect ratio 2, and a zero fills the fourth place.
  EXPECT_EQ(u.pivot, (std::array<float, 4>{0.25f, 0.5f, 2.0f, 0.0f}));
}

TEST_F(ElementRenderersTest, MinuteHandAtQuarterPastPointsRightAboutItsPivot) {
  std::string svg(kHandFace);
  auto drawing = morvath::svg::raster::parse_svg(svg);
  ASSERT_TRUE(drawing);
  auto hand = renderer_for(svg);
  // Kept in a variable because its budget is read after preparation. The limit of 57 * 57 * 4 =
  // 12996 bytes lies below the 14400 that a texture of the whole 60 by 60 face would take.
  const element::ElementPrepareContext prepared = context(svg, *drawing, 60, 60);
  ASSERT_TRUE(hand->prepare(prepared));
  // The square the 27-unit hand sweeps about (30, 30), not the whole face.
  EXPECT_LE(prepared.budget->used(), 57u * 57 * 4);
  EXPECT_EQ(hand->pipeline_kind(), 1);
  EXPECT_FALSE(hand->is_animating());

  // The angle is minute * 6, so minute 15 gives 90 degrees and moves the tip region from (30, 10)
  // clockwise to (50, 30). The hand reaches 26 units from the pivot, so a sample at 20 lies well
  // inside it.
  struct Case {
    std::uint32_t minute;
    std::pair<int, int> lit, dark;
  };
  // Tip region 20 units from the pivot; the opposite side stays dark.
  const Case cases[] = {
      {0, {30, 10}, {50, 30}}, {15, {50, 30}, {30, 10}}, {30, {30, 50}, {30, 10}}, {45, {10, 30}, {50, 30}}};
  for (const Case& c : cases) {
    ClockTime time{0, c.minute, 0, 0};
    // The update has to come before drawing, as it sets the rotation for this time. The arguments
    // 30 and 30 are the centre of the 60-unit view box.
    hand->update(queue(), time, 30, 30);
    // A new target for each minute keeps the previous hand from lighting the point that must be
    // dark.
    gpu::Texture out = target(60, 60);
    draw_element(out, *hand, time);
    morvath::svg::Image pixels = read(out);
    EXPECT_GT(at(pixels, c.lit.first, c.lit.second)[0], 200) << "minute " << c.minute;
    EXPECT_LT(at(pixels, c.dark.first, c.dark.second)[0], 30) << "minute " << c.minute;
    // The rectangle ends at y 31, one unit beyond the pivot at y 30, so the pivot is covered at
    // every angle.
    EXPECT_GT(at(pixels, 30, 30)[0], 200) << "the pivot stays covered";
  }
}

TEST_F(ElementRenderersTest, HandBeforePreparationDoesNothing) {
  auto hand = renderer_for(kHandFace);
  hand->update(queue(), ClockTime{}, 30, 30);
  // No uniform is recorded, since an unprepared hand has nothing to write it to. The cast holds
  // because a "rotate" element yields a HandRenderer.
  EXPECT_FALSE(static_cast<element::HandRenderer&>(*hand).last_uniform());
}

TEST_F(ElementRenderersTest, ANonFiniteAngleDrawsTheHandUprightAndWarnsOnceNamingIt) {
  std::string svg(kHandFace);
  // Replaces the 10 characters of "minute * 6". The call changes svg itself too, so both strings
  // now hold the infinite angle.
  std::string infinite = svg.replace(svg.find("minute * 6"), 10, "minute * inf");
  auto drawing = morvath::svg::raster::parse_svg(infinite);
  ASSERT_TRUE(drawing);
  auto hand = renderer_for(infinite);
  ASSERT_TRUE(hand->prepare(context(infinite, *drawing, 60, 60)));
  // Opened after preparation, so the count covers just the three updates below.
  base::log::Capture capture;
  // An unusable angle does not make the update fail; it returns true each time and falls back to 0
  // degrees, whose cosine 1 and sine 0 are checked below.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(hand->update(queue(), ClockTime{0, 15, 0, 0}, 30, 30));
  const auto& uniform = static_cast<element::HandRenderer&>(*hand).last_uniform();
  ASSERT_TRUE(uniform);
  EXPECT_EQ(uniform->matrix[0], 1.0f);
  EXPECT_EQ(uniform->matrix[1], 0.0f);
  std::size_t warnings = 0;
  for (const auto& record : capture.records()) {
    warnings += record.level == base::log::Level::Warn &&
                record.message.find("Element 'hand': angle is not finite") != std::string::npos;
  }
  EXPECT_EQ(warnings, 1u);
}

TEST_F(ElementRenderersTest, SpriteShowsTheFrameOfTheValueClampedToNine) {
  std::string svg = sprite_face(true);
  auto drawing = morvath::svg::raster::parse_svg(svg);
  ASSERT_TRUE(drawing);
  auto sprite = renderer_for(svg);
  // The budget is read after preparation. Ten frames of 6 by 6 pixels take at most 1440 bytes,
  // while ten textures of the whole 50 by 10 face would take 20000.
  const element::ElementPrepareContext prepared = context(svg, *drawing, 50, 10);
  ASSERT_TRUE(sprite->prepare(prepared));
  // Each frame's texture holds its own 5 by 5 box (and a pixel of its edge), not the face.
  EXPECT_LE(prepared.budget->used(), 10u * 6 * 6 * 4);
  struct Case {
    std::uint32_t hour;
    std::uint32_t frame;
  };
  // The value is hour * 4: hours 0, 1 and 2 give frames 0, 4 and 8, while hour 3 gives 12 and hour
  // 11 gives 44, both clamped to 9.
  for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{2, 8}, Case{3, 9}, Case{11, 9}}) {
    ClockTime time{c.hour, 0, 0, 0};
    sprite->update(queue(), time, 25, 5);
    EXPECT_EQ(static_cast<element::SpriteRenderer&>(*sprite).current_index(), c.frame);
    gpu::Texture out = target(50, 10);
    draw_element(out, *sprite, time);
    morvath::svg::Image pixels = read(out);
    for (std::uint32_t d = 0; d < 10; ++d) {
      // Samples near the middle of square d, away from its blended edges. Checking all ten squares
      // shows that the chosen frame is drawn and the other nine are not.
      int red = at(pixels, d * 5 + 2, 2)[0];
      if (d == c.frame) {
        EXPECT_GT(red, 200) << "hour " << c.hour << " frame " << d;
      } else {
        EXPECT_LT(red, 30) << "hour " << c.hour << " frame " << d;
      }
    }
  }
}

TEST_F(ElementRenderersTest, SpriteWithAMissingFrameFailsNamingThatDigit) {
  std::string svg = sprite_face(false);
  auto drawing = morvath::svg::raster::parse_svg(svg);
  ASSERT_TRUE(drawing);
  auto sprite = renderer_for(svg);
  // All ten frames are made during preparation, so the gap is reported at once, even though hour *
  // 4 never selects frame 7.
  auto prepared = sprite->prepare(context(svg, *drawing, 50, 10));
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error().message, "Failed to create sprite texture for digit 7: Element 's_7' not found in SVG");
}

TEST_F(ElementRenderersTest, TextDigitIsRasterisedOnlyWhenItsValueChanges) {
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">
  <morvath><element id="day" type="text" value="minute"/></morvath>
  <g id="day"><text x="20" y="15" font-family="DejaVu Sans" font-size="12" text-anchor="middle" fill="#fff">12</text></g>
</svg>)";
  auto drawing = morvath::svg::raster::parse_svg(svg);
  ASSERT_TRUE(drawing);
  auto made = renderer_for(svg);
  auto& digit = static_cast<element::DigitRenderer&>(*made);
  ASSERT_TRUE(digit.prepare(context(svg, *drawing, 40, 20)));
  // Preparation already makes a texture for the value 0, not for the "12" written in the face, so
  // the counts below start at one.
  EXPECT_EQ(digit.shown_value(), 0u);
  EXPECT_EQ(digit.textures_made(), 1u);
  // Thirty updates pass with changing seconds but a constant minute: the first replaces 0 with 7
  // and makes the second texture, the other 29 reuse it.
  for (std::uint32_t second = 0; second < 30; ++second)
    ASSERT_TRUE(digit.update(queue(), ClockTime{0, 7, second, 0}, 20, 10));
  EXPECT_EQ(digit.shown_value(), 7u);
  EXPECT_EQ(digit.textures_made(), 2u);
  EXPECT_TRUE(digit.update(queue(), ClockTime{0, 8, 0, 0}, 20, 10));
  EXPECT_EQ(digit.shown_value(), 8u);
  EXPECT_EQ(digit.textures_made(), 3u);
}

TEST(ElementFactoryTest, VisibilityElementsHaveNoRenderer) {
  // The expression itself is valid; it is the kind of transform that the factory turns down, with
  // an error value in place of a renderer.
  auto made = element::create_element_renderer(
      metadata::ClockElement{"glass", metadata::Visibility{metadata::Expression::parse("ampm")}});
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message, "Visibility transform not yet supported");
}

}  // namespace
}  // namespace morvath::renderer::svg::testing
