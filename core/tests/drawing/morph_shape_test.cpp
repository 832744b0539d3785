/*
 * Checks how two morph states are blended into one shape and how the built frames are cached.
 * Small helpers build the records and states by hand, so the expected numbers can be worked out
 * from the test itself. The first tests call interpolate_morph and the lerp functions directly,
 * with a ratio from 0 to 65535 or with weights. The later ones go through MorphShapeStatic, which
 * keeps frames by ratio and registers them with the recording backend when drawn.
 */
#include "core/drawing/morph_lerp.hpp"
#include "core/drawing/morph_shape_static.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/log.hpp"
#include "render/recording_backend.hpp"

namespace kestrune {
namespace morph_shape_test {

using render::testing::RecordingRenderBackend;

swf::Point pt(std::int32_t x, std::int32_t y) { return swf::Point{swf::Twips(x), swf::Twips(y)}; }
swf::PointDelta delta(std::int32_t x, std::int32_t y) { return swf::PointDelta{swf::Twips(x), swf::Twips(y)}; }
// Style indices count from 1, so the default selects the first fill of the state's list. The point
// is absolute, while the edges below are steps from the pen.
swf::ShapeRecord move_to(std::int32_t x, std::int32_t y, std::optional<std::uint32_t> fill = 1) {
  swf::StyleChangeData change;
  change.move_to = pt(x, y);
  change.fill_style_1 = fill;
  return swf::StyleChange(std::move(change));
}
swf::ShapeRecord straight(std::int32_t x, std::int32_t y) { return swf::StraightEdge{delta(x, y)}; }
// The control is a step from the pen and the anchor a step from the control: curved(1, 0, 2, 0)
// from (0, 0) ends at (3, 0).
swf::ShapeRecord curved(std::int32_t cx, std::int32_t cy, std::int32_t ax, std::int32_t ay) {
  return swf::CurvedEdge{delta(cx, cy), delta(ax, ay)};
}
swf::FillStyle solid(std::uint8_t r, std::uint8_t g = 0, std::uint8_t b = 0, std::uint8_t a = 255) {
  return swf::ColorFill{swf::Color{r, g, b, a}};
}
swf::Gradient two_stop_gradient(swf::Matrix matrix, std::uint8_t red) {
  swf::Gradient gradient;
  gradient.matrix = matrix;
  gradient.spread = swf::GradientSpread::Reflect;
  gradient.records = {{0, swf::Color{red, 0, 0, 255}}, {255, swf::Color{0, 0, red, 255}}};
  return gradient;
}
// The declared bounds stay at their defaults, so the bounds of 0 to 200 expected of square_morph
// can come only from its records.
swf::MorphShapeState state(std::vector<swf::FillStyle> fills, std::vector<swf::ShapeRecord> records,
                           std::vector<swf::LineStyle> lines = {}) {
  swf::MorphShapeState s;
  s.fill_styles = std::move(fills);
  s.line_styles = std::move(lines);
  s.shape_records = std::move(records);
  return s;
}

TEST(MorphShapeTest, TheEndRatiosGiveExactlyTheStartAndTheEnd) {
  const swf::MorphShapeState start = state({solid(10, 20, 30)},
                                           {move_to(100, 200), straight(300, -40), curved(17, 3, -9, 1234567)});
  const swf::MorphShapeState end = state({solid(200, 100, 0, 7)},
                                         {move_to(-5000, 9), straight(-1, 77777), curved(-3, 88, 40, -31)});
  const swf::DefineShape at_start = interpolate_morph(start, end, 0);
  EXPECT_EQ(at_start.shape_records, start.shape_records);
  EXPECT_EQ(at_start.styles.fill_styles, start.fill_styles);
  const swf::DefineShape at_end = interpolate_morph(start, end, 65535);
  // The end's style change carries its own move; the copy keeps the start's style indices.
  EXPECT_EQ(std::get<swf::StyleChange>(at_end.shape_records[0])->move_to, pt(-5000, 9));
  EXPECT_EQ(std::vector(at_end.shape_records.begin() + 1, at_end.shape_records.end()),
            std::vector(end.shape_records.begin() + 1, end.shape_records.end()));
  EXPECT_EQ(at_end.styles.fill_styles, end.fill_styles);

  EXPECT_EQ(at_start.version, 4);
  EXPECT_EQ(at_start.id, 0);
  EXPECT_EQ(at_start.flags, swf::ShapeFlag::HAS_SCALING_STROKES);
  EXPECT_EQ(at_start.shape_bounds, at_start.edge_bounds);
}

TEST(MorphShapeTest, HalfWayRoundsTwipsAndTruncatesColours) {
  // 65535 is odd, so no ratio gives exactly a half: 32768 / 65535 is 0.50000763 for the end and
  // leaves 0.49999237 for the start. That small excess lifts 101 / 2 to 50.50077.
  const MorphWeights half = MorphWeights::at_ratio(32768);
  EXPECT_EQ(lerp_channel(0, 255, half), 127);  // 127.50195
  EXPECT_EQ(lerp_twips(0, 101, half), 51);     // 50.50077
  EXPECT_EQ(lerp_twips(0, -101, half), -51);   // halves away from zero
  EXPECT_EQ(lerp_twips(0, 100, MorphWeights::at_ratio(0)), 0);
  EXPECT_EQ(lerp_twips(0, 100, MorphWeights::at_ratio(65535)), 100);

  // Alpha is 255 on both sides and must still be 255 after truncation, so the two weighted parts
  // may not add up to less than 255.
  const swf::DefineShape frame = interpolate_morph(state({solid(0)}, {move_to(0, 0), straight(10, 0)}),
                                                   state({solid(255)}, {move_to(101, 0), straight(10, 0)}), 32768);
  EXPECT_EQ(std::get<swf::StyleChange>(frame.shape_records[0])->move_to, pt(51, 0));
  EXPECT_EQ(frame.styles.fill_styles[0], solid(127, 0, 0, 255));
}

TEST(MorphShapeTest, AStraightEdgeAgainstACurveBendsAtItsMiddle) {
  // A straight edge becomes a curve before it is blended, so even at ratio 0 the frame holds a
  // curve and not the start's own record. Halving is done in whole twips: the control step is 1
  // and the anchor step takes the remaining 2.
  const swf::DefineShape frame = interpolate_morph(state({}, {straight(3, 0)}), state({}, {curved(10, 10, 10, -10)}),
                                                   0);
  ASSERT_EQ(frame.shape_records.size(), 1u);
  // Control at pen + (3 / 2, 0) = (1, 0), anchor at (3, 0).
  EXPECT_EQ(frame.shape_records[0], curved(1, 0, 2, 0));
}

// The start's first edge pairs with (20, 0), its move stands alone, and its (0, 10) pairs with (0,
// 20). The end's list is then used up, so the start's (5, 5) has no partner and is dropped, which
// leaves three records.
TEST(MorphShapeTest, RecordsPairUntilTheShorterListEnds) {
  // A style change against an edge advances only its own side.
  const swf::DefineShape frame = interpolate_morph(
      state({}, {straight(10, 0), move_to(50, 50), straight(0, 10), straight(5, 5)}),
      state({}, {straight(20, 0), straight(0, 20)}), 65535);
  ASSERT_EQ(frame.shape_records.size(), 3u);
  EXPECT_EQ(frame.shape_records[0], straight(20, 0));
  // The end pen stands at (20, 0): the move goes there.
  EXPECT_EQ(std::get<swf::StyleChange>(frame.shape_records[1])->move_to, pt(20, 0));
  EXPECT_EQ(frame.shape_records[2], straight(0, 20));
}

TEST(MorphShapeTest, StyleListsPairToTheShorterList) {
  // The start's third fill has no partner and is dropped, even though the start has nearly the
  // whole weight at ratio 100.
  const swf::DefineShape frame = interpolate_morph(state({solid(1), solid(2), solid(3)}, {}),
                                                   state({solid(1), solid(2)}, {}), 100);
  EXPECT_EQ(frame.styles.fill_styles.size(), 2u);
}

TEST(MorphShapeTest, MismatchedFillKindsKeepTheStartFill) {
  base::log::Capture capture("warn");
  const swf::FillStyle gradient = swf::LinearGradientFill{two_stop_gradient({}, 10)};
  // Two kinds of fill have no common fields to blend, so the start's fill stands even at 65535,
  // where the end has the whole weight.
  for (std::uint16_t ratio : {0, 32768, 65535}) {
    EXPECT_EQ(lerp_fill(solid(9), gradient, MorphWeights::at_ratio(ratio)), solid(9));
  }
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::morph_shape", base::log::Level::Warn,
                               "Unexpected morph shape fill style combination: Color(rgba(9, 0, 0, 255)), "
                               "LinearGradient"));
}

TEST(MorphShapeTest, GradientMatricesWeighIn16Dot16) {
  const swf::Matrix s{
      swf::Fixed16::one(), swf::Fixed16::from_raw(-65536), {}, swf::Fixed16::from_raw(3 << 16), swf::Twips(-100),
      swf::Twips(40)};
  const swf::Matrix e{swf::Fixed16::from_raw(5 << 16),
                      swf::Fixed16::from_raw(65536),
                      swf::Fixed16::from_raw(1),
                      swf::Fixed16::from_raw(-(3 << 16)),
                      swf::Twips(100),
                      swf::Twips(41)};
  EXPECT_EQ(lerp_matrix(s, e, MorphWeights::at_ratio(0)), s);
  EXPECT_EQ(lerp_matrix(s, e, MorphWeights::at_ratio(65535)), e);
  // Each product is shifted down before the two are added. For a that is 163840 + 32767 = 196607,
  // one raw unit below 3.0, the middle of 1 and 5. The product 327680 * 32768 does not fit 32
  // bits, hence the 64-bit operands. The translation is rounded as twips instead.
  const swf::Matrix half = lerp_matrix(s, e, MorphWeights::at_ratio(32768));
  // Fa = 32767 and Fb = 32768 (0.49999237 and 0.50000763 of 65536, truncated).
  EXPECT_EQ(half.a.raw, ((std::int64_t{5 << 16} * 32768) >> 16) + ((std::int64_t{65536} * 32767) >> 16));
  EXPECT_EQ(half.b.raw, 1);  // -32767 + 32768
  EXPECT_EQ(half.c.raw, 0);  // (1 * 32768) >> 16
  EXPECT_EQ(half.tx, swf::Twips(0));
  EXPECT_EQ(half.ty, swf::Twips(41));  // 40.500008 rounds up

  const swf::Gradient g = lerp_gradient(two_stop_gradient(s, 0), two_stop_gradient(e, 255),
                                        MorphWeights::at_ratio(32768));
  EXPECT_EQ(g.spread, swf::GradientSpread::Reflect);
  ASSERT_EQ(g.records.size(), 2u);
  EXPECT_EQ(g.records[0].color.r, 127);
  EXPECT_EQ(g.records[1].ratio, 255);
}

TEST(MorphShapeTest, GradientRecordsPairUpToTheShorterListAndTruncate) {
  const auto records = [](std::size_t n, std::uint8_t value) {
    swf::Gradient g;
    for (std::size_t i = 0; i < n; ++i)
      g.records.push_back(swf::GradientRecord{value, swf::Color{value, value, value, value}});
    return g;
  };
  const swf::Gradient s = records(3, 100);
  const swf::Gradient e = records(5, 101);
  EXPECT_EQ(lerp_gradient(s, e, MorphWeights::at_ratio(0)).records, s.records);
  const auto at_end = lerp_gradient(s, e, MorphWeights::at_ratio(65535)).records;
  ASSERT_EQ(at_end.size(), 3u);
  EXPECT_EQ(at_end[2], e.records[2]);
  // 100 x 0.5 + 101 x 0.5 = 100.5: truncated, not rounded.
  const auto half = lerp_gradient(s, e, MorphWeights{0.5f, 0.5f}).records;
  ASSERT_EQ(half.size(), 3u);
  EXPECT_EQ(half[1], (swf::GradientRecord{100, swf::Color{100, 100, 100, 100}}));
}

TEST(MorphShapeTest, FocalPointsAndBitmapFills) {
  // Focal points are 8.8 fixed point, so raw 128 is 0.5 and raw -256 is -1. Half way, the weights
  // become 127 and 128 of 256, because 0.49999237 * 256 is cut to 127, and the two parts add up to
  // -65.
  const auto focal = [](std::int16_t raw) {
    return swf::FillStyle{swf::FocalGradientFill{two_stop_gradient({}, 0), swf::Fixed8::from_raw(raw)}};
  };
  const auto focal_of = [](const swf::FillStyle& f) { return std::get<swf::FocalGradientFill>(f).focal_point.raw; };
  EXPECT_EQ(focal_of(lerp_fill(focal(128), focal(-256), MorphWeights::at_ratio(0))), 128);
  EXPECT_EQ(focal_of(lerp_fill(focal(128), focal(-256), MorphWeights::at_ratio(65535))), -256);
  // 128 * 127 >> 8 = 63 and -256 * 128 >> 8 = -128.
  EXPECT_EQ(focal_of(lerp_fill(focal(128), focal(-256), MorphWeights::at_ratio(32768))), 63 - 128);

  const swf::FillStyle bitmap_s = swf::BitmapFill{4, swf::Matrix{}, true, false};
  swf::Matrix moved;
  moved.tx = swf::Twips(200);
  const swf::FillStyle bitmap_e = swf::BitmapFill{9, moved, false, true};
  // Only the matrix is blended: tx goes from 0 to 200 and stands at 100. The bitmap id and both
  // flags come from the start.
  const auto b = std::get<swf::BitmapFill>(lerp_fill(bitmap_s, bitmap_e, MorphWeights::at_ratio(32768)));
  EXPECT_EQ(b.id, 4);
  EXPECT_TRUE(b.is_smoothed);
  EXPECT_FALSE(b.is_repeating);
  EXPECT_EQ(b.matrix.tx, swf::Twips(100));
}

TEST(MorphShapeTest, LineStylesTakeWidthAndFillFromBothAndTheRestFromTheStart) {
  // Width, fill, flags and miter limit all differ between the sides, so the checks show which side
  // a field came from. HAS_FILL is the exception: it follows the kind of the blended fill, not the
  // start's flags.
  swf::LineStyle s{swf::Twips(20), solid(0), swf::LineStyleFlag::BEVEL | swf::LineStyleFlag::HAS_FILL,
                   swf::Fixed8::from_raw(3)};
  swf::LineStyle e{swf::Twips(41), solid(255), swf::LineStyleFlag::MITER, swf::Fixed8::from_raw(9)};
  const std::vector<swf::LineStyle> out = lerp_line_styles(std::vector{s, s}, std::vector{e},
                                                           MorphWeights::at_ratio(32768));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].width, swf::Twips(31));  // 30.5003 rounds to 31
  EXPECT_EQ(out[0].fill_style, solid(127));
  EXPECT_EQ(out[0].flags, swf::LineStyleFlag::BEVEL);  // a solid fill has no HAS_FILL
  EXPECT_EQ(out[0].miter_limit, swf::Fixed8::from_raw(3));

  s.fill_style = swf::RadialGradientFill{two_stop_gradient({}, 0)};
  e.fill_style = swf::RadialGradientFill{two_stop_gradient({}, 255)};
  s.flags = 0;
  EXPECT_EQ(lerp_line_styles(std::vector{s}, std::vector{e}, MorphWeights::at_ratio(1))[0].flags,
            swf::LineStyleFlag::HAS_FILL);
}

MorphShapeStatic square_morph() {
  return MorphShapeStatic(3, state({solid(0)}, {move_to(0, 0), straight(100, 0), straight(0, 100), straight(-100, 0)}),
                          state({solid(255)}, {move_to(0, 0), straight(200, 0), straight(0, 200), straight(-200, 0)}),
                          nullptr);
}

TEST(MorphShapeTest, FramesRegisterOnFirstDrawAndAreReused) {
  RecordingRenderBackend backend;
  render::EmptyBitmapSource library;
  MorphShapeStatic morph = square_morph();
  const render::ShapeHandle first = morph.render_handle(0, backend, library);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(morph.render_handle(0, backend, library), first);
  morph.render_handle(65535, backend, library);
  ASSERT_EQ(backend.shapes().size(), 2u);
  EXPECT_EQ(backend.shapes()[1].paths.shape_bounds,
            (swf::Rectangle{swf::Twips(0), swf::Twips(200), swf::Twips(0), swf::Twips(200)}));
  EXPECT_EQ(morph.frame_at_ratio(65535).shape.shape_bounds, backend.shapes()[1].paths.shape_bounds);
}

TEST(MorphShapeTest, HitTestsFindOnlyRatiosThatWereBuilt) {
  base::log::Capture capture("warn");
  MorphShapeStatic morph = square_morph();
  // For a ratio that was never built, built_frame warns and returns null instead of interpolating,
  // so a hit test cannot fill the cache with unseen frames.
  EXPECT_EQ(morph.built_frame(1234), nullptr);
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::morph_shape", base::log::Level::Warn,
                               "Missing ratio for morph shape"));
  EXPECT_FALSE(morph.is_cached(1234));  // looking did not build it
  morph.frame_at_ratio(1234);
  capture.clear();
  ASSERT_NE(morph.built_frame(1234), nullptr);
  EXPECT_TRUE(capture.records().empty());
}

TEST(MorphShapeTest, TheFrameCacheIsBoundedAndDropsTheLeastRecentlyDrawn) {
  base::log::Capture capture("warn");
  RecordingRenderBackend backend;
  render::EmptyBitmapSource library;
  MorphShapeStatic morph = square_morph();
  ASSERT_EQ(morph.frame_capacity(), MorphShapeStatic::MAX_FRAMES);
  // A weak pointer watches the handle without owning it; a strong one held here would keep it
  // alive and expired() could not come true.
  const std::weak_ptr<render::ShapeHandleImpl> first = morph.render_handle(0, backend, library);
  // Redrawing ratio 1 in each round keeps it the most recently used, so other frames fall out
  // first. The total of 1000 registrations, one for each ratio from 0 to 999, shows that ratio 1
  // was never dropped and registered again.
  for (std::uint16_t ratio = 1; ratio < 1000; ++ratio) {
    morph.render_handle(ratio, backend, library);
    morph.render_handle(1, backend, library);  // drawn again and again: kept
    EXPECT_LE(morph.cached_frames(), MorphShapeStatic::MAX_FRAMES);
  }
  EXPECT_EQ(backend.shapes().size(), 1000u);
  EXPECT_TRUE(morph.is_cached(1));
  EXPECT_TRUE(morph.is_cached(999));
  EXPECT_FALSE(morph.is_cached(0));
  EXPECT_TRUE(first.expired());  // dropped with its frame

  // A dropped ratio is rebuilt on demand, by a draw or a hit test, without a warning.
  const MorphFrame* rebuilt = morph.built_frame(0);
  // The morph still knows that ratio 0 was built once, which separates this from the null returned
  // for an unseen ratio. built_frame gets no backend, so the rebuilt frame holds geometry only.
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(rebuilt->shape.shape_records, morph.start().shape_records);
  EXPECT_FALSE(rebuilt->render_handle.has_value());
  EXPECT_TRUE(capture.records().empty());
}

TEST(MorphShapeTest, LargeShapesKeepFewerFrames) {
  // The capacity shrinks with the record count: 300000 edges a side leave room for a single frame.
  // Building ratio 2 therefore pushes out ratio 1, and the newest frame stays.
  std::vector<swf::ShapeRecord> records(300000, straight(1, 1));
  MorphShapeStatic morph(1, state({}, records), state({}, records), nullptr);
  EXPECT_EQ(morph.frame_capacity(), 1u);
  morph.frame_at_ratio(1);
  morph.frame_at_ratio(2);
  EXPECT_EQ(morph.cached_frames(), 1u);
  EXPECT_TRUE(morph.is_cached(2));
}

}  // namespace
}  // namespace kestrune
