// Glyph digits of the shipped face: the right glyph at the marker, the fade's
// timing, and one glyph set per prefix and preparation.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/clock.hpp"
#include "support/golden.hpp"
#include "support/gpu_fixture.hpp"
#include "morvath/metadata/parser.hpp"
#include "morvath/renderer/svg/element/glyph_renderer.hpp"
#include "morvath/svg/raster.hpp"

namespace morvath::renderer::svg::testing {
namespace {

using namespace std::chrono_literals;
using element::GlyphRenderer;

// The tests below use this face's real geometry, such as the marker at x 161 and the segment
// positions, so moving those in the face changes the expected numbers here.
std::string face_text() { return morvath::svg::testing::read_source_file("faces/classic.svg"); }

TEST(FadeProgressTest, IsTheShareOfTheDurationCappedAtOne) {
  EXPECT_FLOAT_EQ(element::fade_progress(150ms, 300ms), 0.5f);
  EXPECT_FLOAT_EQ(element::fade_progress(0ms, 300ms), 0.0f);
  // 450 / 300 would be 1.5; the cap keeps a late frame from overshooting the blend.
  EXPECT_FLOAT_EQ(element::fade_progress(450ms, 300ms), 1.0f);
  // A zero duration counts as finished, where a plain division would give 0 / 0. The zero-fade
  // test further down relies on this.
  EXPECT_FLOAT_EQ(element::fade_progress(0ms, 0ms), 1.0f);
}

// Holds the face's text, its drawing and its elements, all from the same string, together with one
// manual clock. Renderers made by glyphs() take their time from that clock, so a fade advances
// only when a test moves it.
class GlyphRendererTest : public SvgGpuTest {
protected:
  void SetUp() override {
    // This override hides the base fixture's SetUp, so it has to call it for the GPU objects that
    // context(), queue() and target() work with.
    SvgGpuTest::SetUp();
    svg_ = face_text();
    ASSERT_FALSE(svg_.empty());
    auto drawing = morvath::svg::raster::parse_svg(svg_);
    ASSERT_TRUE(drawing) << drawing.error().message;
    // The member is optional because the fixture is constructed before there is a drawing to hold.
    drawing_.emplace(std::move(*drawing));
    auto elements = metadata::parse_elements(svg_);
    ASSERT_TRUE(elements) << elements.error().message;
    elements_ = std::move(*elements);
  }

  // The element "second_ones" (second % 10, fade 300 ms) or "second_tens".
  const metadata::ClockElement& element(std::string_view id) {
    for (const auto& e : elements_) {
      if (e.id == id) return e;
    }
    ADD_FAILURE() << "no element " << id;
    // A reference has to be returned even after the failure is recorded, so the first element
    // stands in and the test goes on, already marked as failed.
    return elements_.front();
  }
  // Makes a renderer for one element of the face. Since an empty fade is itself a meaningful
  // setting, change_fade tells "remove the fade" apart from "keep the face's own"; without it the
  // fade argument is ignored.
  std::unique_ptr<GlyphRenderer> glyphs(std::string_view id, std::optional<metadata::FadeDuration> fade = {},
                                        bool change_fade = false) {
    // Works on a copy, so a changed fade does not reach other renderers made from the same
    // element.
    metadata::ClockElement copy = element(id);
    if (change_fade) std::get<metadata::Sprite>(copy.transform).glyphs->fade = fade;
    auto made = GlyphRenderer::create(std::move(copy), clock_);
    EXPECT_TRUE(made) << made.error().message;
    return std::move(*made);
  }

  std::string svg_;
  std::optional<morvath::svg::Drawing> drawing_;
  std::vector<metadata::ClockElement> elements_;
  base::ManualClock clock_;
};

TEST_F(GlyphRendererTest, DigitShowsTheGlyphOfItsValueCentredOnTheMarker) {
  auto ones = glyphs("second_ones");
  // At 300 by 300 the scale is 1, so face units equal pixels and the glyph rasterised at 1.0 below
  // can be compared pixel for pixel.
  element::ElementPrepareContext ctx = context(svg_, *drawing_, 300, 300);
  ASSERT_TRUE(ones->prepare(ctx));
  // 37 % 10 = 7, so glyph 7 is expected.
  const ClockTime time{0, 0, 37, 0};
  EXPECT_TRUE(ones->update(queue(), time, 150, 150));
  EXPECT_EQ(ones->current_digit(), 7u);
  EXPECT_FALSE(ones->is_animating()) << "the first value is shown at once";

  gpu::Texture out = target(300, 300);
  draw_element(out, *ones, time);
  morvath::svg::Image pixels = read(out);
  auto seven = morvath::svg::raster::rasterize_element_cropped(*drawing_, "digit_7", 1.0f);
  ASSERT_TRUE(seven);
  const element::GlyphRect rect = ones->rects()[7];
  // The marker "ones_slot" is at x 161: glyph 7's visible pixels are centred on it.
  const float content_centre = (seven->content_min.first + seven->content_max.first) / 2;
  // The visible content's centre is in drawing coordinates. Subtracting the cropped image's origin
  // makes it relative to the image, and adding rect.x places it on the face. Centring the image's
  // box instead could be off by its uneven margins.
  EXPECT_NEAR(rect.x + (content_centre - seven->origin.first), 161.0f, 0.5f);
  std::uint32_t compared = 0;
  for (std::uint32_t y = 0; y < seven->image.height; ++y) {
    for (std::uint32_t x = 0; x < seven->image.width; ++x) {
      const std::uint8_t* glyph = seven->image.pixel(x, y);
      std::array<int, 4> expected{glyph[0], glyph[1], glyph[2], 255};  // premultiplied over black
      auto actual = at(pixels, static_cast<std::uint32_t>(rect.x) + x, static_cast<std::uint32_t>(rect.y) + y);
      ASSERT_TRUE(near(actual, expected, 3)) << x << "," << y << " " << describe(actual);
      ++compared;
    }
  }
  // Makes sure the loops really compared a glyph and not an empty or tiny image.
  EXPECT_GT(compared, 100u);
  // Nothing of glyph 8 (which would light segment e, absent from 7).
  EXPECT_LT(at(pixels, static_cast<std::uint32_t>(rect.x) + 1, static_cast<std::uint32_t>(rect.y) + 26)[2], 10);
}

TEST_F(GlyphRendererTest, FadeIsHalfWay150MillisecondsAfterAChange) {
  auto ones = glyphs("second_ones");
  ASSERT_TRUE(ones->prepare(context(svg_, *drawing_, 300, 300)));
  EXPECT_TRUE(ones->update(queue(), ClockTime{0, 0, 4, 0}, 150, 150));
  // The pause before the change must not count: the fade starts at the update that sees the new
  // digit, so its progress there is 0 and not already complete.
  clock_.advance(1s);
  EXPECT_TRUE(ones->update(queue(), ClockTime{0, 0, 5, 0}, 150, 150));
  ASSERT_TRUE(ones->fade());
  EXPECT_EQ(ones->fade()->from, 4u);
  EXPECT_TRUE(ones->is_animating());
  EXPECT_FLOAT_EQ(*ones->last_progress(), 0.0f);

  clock_.advance(150ms);
  const ClockTime five{0, 0, 5, 0};
  // The digit is unchanged, so this update only moves the running fade on: 150 / 300 = 0.5.
  EXPECT_TRUE(ones->update(queue(), five, 150, 150));
  EXPECT_FLOAT_EQ(*ones->last_progress(), 0.5f);
  EXPECT_TRUE(ones->is_animating());

  // Half way, segment b of the 4 (absent from the 5) shows at half strength.
  gpu::Texture out = target(300, 300);
  draw_element(out, *ones, five);
  morvath::svg::Image pixels = read(out);
  // The outgoing glyph has its own rectangle, so the sample is placed by glyph 4 and not by 5. The
  // offset 18 is the middle of segment b's width, and row 8 is y 10 in glyph units, the middle of
  // its height.
  const element::GlyphRect four = ones->rects()[4];
  // Segment b: glyph units x 16..20, y 2..18; glyph 4's layer box starts at (0, 2).
  auto b = at(pixels, static_cast<std::uint32_t>(four.x + 18), static_cast<std::uint32_t>(four.y + 8));
  EXPECT_TRUE(near(b, {64, 112, 128, 255}, 4)) << describe(b);

  clock_.advance(150ms);
  // With 300 ms gone in total the fade is complete, and this update drops it; moving the clock
  // alone would not.
  EXPECT_TRUE(ones->update(queue(), five, 150, 150));
  EXPECT_FALSE(ones->fade());
  EXPECT_FALSE(ones->is_animating());
}

TEST_F(GlyphRendererTest, ASecondChangeRestartsTheFadeFromTheCurrentDigit) {
  auto ones = glyphs("second_ones");
  ASSERT_TRUE(ones->prepare(context(svg_, *drawing_, 300, 300)));
  EXPECT_TRUE(ones->update(queue(), ClockTime{0, 0, 4, 0}, 150, 150));
  EXPECT_TRUE(ones->update(queue(), ClockTime{0, 0, 5, 0}, 150, 150));
  clock_.advance(100ms);
  // The fade from 4 to 5 is a third done when 6 arrives. The new one starts at 0 from 5, the digit
  // being faded in, and the 4 plays no further part.
  EXPECT_TRUE(ones->update(queue(), ClockTime{0, 0, 6, 0}, 150, 150));
  ASSERT_TRUE(ones->fade());
  EXPECT_EQ(ones->fade()->from, 5u);
  EXPECT_FLOAT_EQ(*ones->last_progress(), 0.0f);
}

TEST_F(GlyphRendererTest, WithoutAFadeTheDigitSwitchesAtOnce) {
  auto ones = glyphs("second_ones", std::nullopt, true);
  ASSERT_TRUE(ones->prepare(context(svg_, *drawing_, 300, 300)));
  EXPECT_TRUE(ones->update(queue(), ClockTime{0, 0, 4, 0}, 150, 150));
  EXPECT_TRUE(ones->update(queue(), ClockTime{0, 0, 5, 0}, 150, 150));
  EXPECT_EQ(ones->current_digit(), 5u);
  EXPECT_FALSE(ones->is_animating());
}

TEST_F(GlyphRendererTest, AZeroFadeShowsTheNewGlyphWithFullProgressThenEnds) {
  auto ones = glyphs("second_ones", metadata::FadeDuration(0), true);
  ASSERT_TRUE(ones->prepare(context(svg_, *drawing_, 300, 300)));
  EXPECT_TRUE(ones->update(queue(), ClockTime{0, 0, 4, 0}, 150, 150));
  EXPECT_TRUE(ones->update(queue(), ClockTime{0, 0, 5, 0}, 150, 150));
  // The update that sees the change creates the fade already complete, so the new glyph has full
  // strength, yet it still counts as animating. The next update ends it without the clock having
  // moved.
  EXPECT_FLOAT_EQ(*ones->last_progress(), 1.0f);
  EXPECT_TRUE(ones->is_animating());
  EXPECT_TRUE(ones->update(queue(), ClockTime{0, 0, 5, 0}, 150, 150));
  EXPECT_FALSE(ones->is_animating());
}

TEST_F(GlyphRendererTest, ValuesAreClampedToTheTenGlyphs) {
  metadata::ClockElement element{
      "big", metadata::Sprite{metadata::Expression::parse("minute"),
                              metadata::GlyphPlacement{"digit", "ones_slot", metadata::Point{161, 210}, {}}}};
  auto made = GlyphRenderer::create(element, clock_);
  ASSERT_TRUE(made);
  // The digit is tracked even though prepare() was never called. 23 is clamped to 9, not reduced
  // to its last digit.
  EXPECT_TRUE((*made)->update(queue(), ClockTime{0, 23, 0, 0}, 150, 150));
  EXPECT_EQ((*made)->current_digit(), 9u);
}

TEST_F(GlyphRendererTest, GlyphSetIsBuiltOncePerPrefixAndPreparation) {
  auto tens = glyphs("second_tens");
  auto ones = glyphs("second_ones");
  element::ElementPrepareContext first = context(svg_, *drawing_, 300, 300);
  ASSERT_TRUE(tens->prepare(first));
  ASSERT_TRUE(ones->prepare(first));
  // Both elements use the same glyph prefix and were prepared with the same context, so the second
  // finds the set that the first put there.
  EXPECT_EQ(tens->glyph_set(), ones->glyph_set());
  EXPECT_EQ(first.glyph_sets->sets.size(), 1u);
  // 100 is ten outgoing digits times ten incoming ones.
  EXPECT_EQ(tens->glyph_set()->fade_groups.size(), 100u);

  // A new context starts without glyph sets, so the glyphs are made again for the new size: 150 /
  // 300 gives the scale 0.5.
  element::ElementPrepareContext resized = context(svg_, *drawing_, 150, 150);
  auto before = ones->glyph_set();
  ASSERT_TRUE(ones->prepare(resized));
  EXPECT_NE(ones->glyph_set(), before);
  EXPECT_FLOAT_EQ(ones->glyph_set()->scale, 0.5f);
}

TEST_F(GlyphRendererTest, NarrowAndWideGlyphsShareTheMarkerButNotTheirWidths) {
  auto ones = glyphs("second_ones");
  ASSERT_TRUE(ones->prepare(context(svg_, *drawing_, 300, 300)));
  const auto& set = *ones->glyph_set();
  // Position on the face of the middle of a glyph's visible pixels, calculated as in the marker
  // test above but from the prepared set.
  const auto centre = [&](std::size_t d) {
    const element::Glyph& g = set.glyphs[d];
    return ones->rects()[d].x + ((g.content_min.first + g.content_max.first) / 2 - g.origin.first);
  };
  EXPECT_LT(set.glyphs[1].width, set.glyphs[8].width);
  EXPECT_NEAR(centre(1), 161.0f, 0.5f);
  EXPECT_NEAR(centre(8), 161.0f, 0.5f);
}

TEST_F(GlyphRendererTest, MissingGlyphFailsThePreparation) {
  metadata::ClockElement element{
      "x", metadata::Sprite{metadata::Expression::parse("second"),
                            metadata::GlyphPlacement{"nothing", "ones_slot", metadata::Point{1, 1}, {}}}};
  auto made = GlyphRenderer::create(element, clock_);
  // Creation succeeds because the marker has a position; glyphs are looked up only in prepare(),
  // which stops at the first id, prefix plus "_0".
  ASSERT_TRUE(made);
  element::ElementPrepareContext ctx = context(svg_, *drawing_, 300, 300);
  auto prepared = (*made)->prepare(ctx);
  ASSERT_FALSE(prepared);
  EXPECT_EQ(prepared.error().message, "Element 'nothing_0' not found in SVG");
  // A failed build leaves no entry behind that another element with this prefix could pick up.
  EXPECT_TRUE(ctx.glyph_sets->sets.empty());
}

TEST(GlyphRendererCreateTest, UnresolvedMarkerIsAnError) {
  // The marker has a name but no position. That is rejected at creation, before any GPU work, so
  // this test needs no fixture.
  metadata::ClockElement element{"tens", metadata::Sprite{metadata::Expression::parse("second"),
                                                          metadata::GlyphPlacement{"digit", "slot", std::nullopt, {}}}};
  auto made = GlyphRenderer::create(element);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message, "Marker 'slot' of element 'tens' was not resolved");
}

}  // namespace
}  // namespace morvath::renderer::svg::testing
