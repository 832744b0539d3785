/*
 * Checks the geometry and comparison of filters: how far each kind enlarges the area it draws to,
 * how its sizes follow a scale, when it can be skipped, and how it is converted from its SWF form.
 * Rectangles are in twips, 20 to a pixel, while blur sizes, distances and angles are 16.16 fixed
 * point. Expected values depend on truncation, so a change of rounding can move an edge by one
 * twip.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/filters.hpp"

namespace render {
namespace {

using swf::Fixed16;
using swf::Twips;

// The cast truncates toward zero, so px(M_PI) is slightly less than pi, which the shadow and bevel
// tests rely on.
Fixed16 px(double v) { return Fixed16::from_raw(static_cast<std::int32_t>(v * 65536)); }
swf::Rectangle rect(int x_min, int x_max, int y_min, int y_max) {
  return swf::Rectangle{Twips(x_min), Twips(x_max), Twips(y_min), Twips(y_max)};
}

const swf::Rectangle SOURCE = rect(0, 2000, 0, 2000);

// The pass count sits above the low three bits of the blur flags. One pass pads by 4 pixels, 80
// twips; three passes multiply that by 2.7 to 216. The glow pads each axis by its own blur size.
TEST(FilterDestRect, BlurPaddingFollowsPasses) {
  EXPECT_EQ(Filter(BlurFilter{px(4), px(4), 1 << 3}).calculate_dest_rect(SOURCE), rect(-80, 2080, -80, 2080));
  EXPECT_EQ(Filter(BlurFilter{px(4), px(4), 3 << 3}).calculate_dest_rect(SOURCE), rect(-216, 2216, -216, 2216));
  EXPECT_EQ(Filter(GlowFilter{{}, px(4), px(2), {}, 1}).calculate_dest_rect(SOURCE), rect(-80, 2080, -40, 2040));
}

TEST(FilterDestRect, DropShadowGrowsTheShadowSide) {
  DropShadowFilter shadow{{}, px(4), px(4), px(0), px(4), {}, 1};
  // Blur adds 80 on each side, and the shadow's 80 twips to the right extend that edge alone, to
  // 2160.
  EXPECT_EQ(Filter(shadow).calculate_dest_rect(SOURCE), rect(-80, 2160, -80, 2080));
  // The 16.16 angle falls just short of pi: the offset truncates to 79 twips.
  shadow.angle = px(M_PI);
  EXPECT_EQ(Filter(shadow).calculate_dest_rect(SOURCE), rect(-159, 2080, -80, 2080));
}

// The offset points down and truncates to 79, but a bevel applies it both ways: -80 - 79 is -159
// and 2080 + 79 is 2159.
TEST(FilterDestRect, BevelGrowsBothSides) {
  BevelFilter bevel{{}, {}, px(4), px(4), px(M_PI / 2), px(4), {}, 1};
  EXPECT_EQ(Filter(bevel).calculate_dest_rect(SOURCE), rect(-80, 2080, -159, 2159));
}

TEST(FilterDestRect, OtherKindsKeepTheRectangle) {
  EXPECT_EQ(Filter(ColorMatrixFilter{}).calculate_dest_rect(SOURCE), SOURCE);
  EXPECT_EQ(Filter(ConvolutionFilter{}).calculate_dest_rect(SOURCE), SOURCE);
  EXPECT_EQ(Filter(DisplacementMapFilter{}).calculate_dest_rect(SOURCE), SOURCE);
}

// 30000 pixels are 600000 twips, which would pass both ends of the 32-bit range. Wrapping would
// swap the edges and leave the minimum above the maximum.
TEST(FilterDestRect, SaturatesInsteadOfWrapping) {
  const swf::Rectangle edge = rect(-2147483647 - 1, 2147483647, 0, 10);
  const swf::Rectangle grown = Filter(BlurFilter{px(30000), px(1), 1 << 3}).calculate_dest_rect(edge);
  EXPECT_EQ(grown.x_min.value, -2147483647 - 1);
  EXPECT_EQ(grown.x_max.value, 2147483647);
  EXPECT_LE(grown.x_min, grown.x_max);
}

TEST(FilterScale, FirstPixelDoesNotScale) {
  Filter blur(BlurFilter{px(5), px(5), 1 << 3});
  blur.scale(2, 0);
  // The part above one pixel is scaled: (5 - 1) * 2 + 1 is 9, and a scale of 0 leaves 1. A
  // shadow's distance has no such fixed pixel, so 4 becomes 2.
  EXPECT_EQ(std::get<BlurFilter>(blur).blur_x, px(9));
  EXPECT_EQ(std::get<BlurFilter>(blur).blur_y, px(1));
  Filter shadow(DropShadowFilter{{}, px(3), px(3), {}, px(4), {}, 1});
  shadow.scale(1, 0.5f);
  EXPECT_EQ(std::get<DropShadowFilter>(shadow).distance, px(2));
  Filter displacement(DisplacementMapFilter{});
  displacement.scale(2, 3);
  EXPECT_EQ(std::get<DisplacementMapFilter>(displacement).viewscale_y, 3.0f);
  // A result too large for 16.16 stays at the largest raw value instead of turning negative.
  Filter huge(BlurFilter{Fixed16::from_raw(2147483647), px(1), 1 << 3});
  huge.scale(1e9f, 1);
  EXPECT_EQ(std::get<BlurFilter>(huge).blur_x.raw, 2147483647);
}

TEST(FilterIsNoop, Cases) {
  ColorMatrixFilter identity;
  // These are the diagonal places of a matrix with five values per row. A NaN elsewhere compares
  // unequal to 0, so that matrix must not be skipped.
  for (int i : {0, 6, 12, 18}) identity.matrix[i] = 1.0f;
  ColorMatrixFilter with_nan = identity;
  with_nan.matrix[3] = NAN;
  struct Case {
    Filter filter;
    bool noop;
  };
  // A blur does nothing with zero passes or when neither size is above one pixel; 1.5 on one axis
  // is enough to make it count.
  const Case cases[] = {
      {BlurFilter{px(8), px(8), 0}, true},
      {BlurFilter{px(1.0), px(0.5), 1 << 3}, true},
      {BlurFilter{px(1.5), px(0.5), 1 << 3}, false},
      {identity, true},
      {with_nan, false},
      {GlowFilter{}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.filter.is_noop(), c.noop) << c.filter.kind();
}

// Kind numbers are written out as literals, so reordering the filter kinds makes this test fail.
TEST(FromSwfFilter, KindsAndFields) {
  swf::GradientGlowFilter glow;
  glow.colors = {{0, swf::Color{1, 2, 3, 4}}};
  glow.flags = 0x13;
  const Filter converted = Filter::from_swf_filter(glow);
  EXPECT_EQ(converted.kind(), 8u);
  EXPECT_EQ(std::get<GradientGlowFilter>(converted).colors, glow.colors);
  EXPECT_EQ(Filter::from_swf_filter(swf::BlurFilter{px(2), px(3), 0x08}), Filter(BlurFilter{px(2), px(3), 0x08}));
  EXPECT_EQ(Filter::from_swf_filter(swf::DropShadowFilter{}).kind(), 5u);
  EXPECT_EQ(Filter::from_swf_filter(swf::BevelFilter{}).kind(), 0u);
  EXPECT_EQ(Filter::from_swf_filter(swf::ConvolutionFilter{}).kind(), 3u);
  EXPECT_EQ(Filter::from_swf_filter(swf::ColorMatrixFilter{}).kind(), 2u);
  EXPECT_EQ(Filter::from_swf_filter(swf::GradientBevelFilter{}).kind(), 7u);
  EXPECT_EQ(Filter::from_swf_filter(swf::GlowFilter{}).kind(), 6u);
}

// Zero passes still give a factor of 1, and 2.7 is the factor behind the three-pass padding tested
// above.
TEST(FilterQuality, Table) {
  EXPECT_FLOAT_EQ(filter_quality_factor(0), 1.0f);
  EXPECT_FLOAT_EQ(filter_quality_factor(3), 2.7f);
  EXPECT_FLOAT_EQ(filter_quality_factor(40), 7.0f);
}

// Compares by id, so two separate objects can be equal. The pointer form of dynamic_cast gives
// null for another class, which makes the result false instead of throwing.
class Shader final : public ShaderObject {
public:
  explicit Shader(int id) : id(id) {}
  bool equals(const ShaderObject& other) const override {
    const auto* o = dynamic_cast<const Shader*>(&other);
    return o && o->id == id;
  }
  int id;
};

TEST(FilterEquality, ShaderFiltersCompareObjectsHandlesAndArguments) {
  ShaderFilter a;
  a.shader_object = std::make_shared<Shader>(1);
  ShaderFilter b = a;
  // A second object with the same id: comparing the pointers would call the filters different, so
  // equality has to go through equals().
  b.shader_object = std::make_shared<Shader>(1);
  EXPECT_EQ(Filter(a), Filter(b));
  b.shader_args.push_back(PixelBenderValueInput{0, {}});
  EXPECT_NE(Filter(a), Filter(b));
  // Copied from a, which has no arguments, so the shader id is the one difference left.
  ShaderFilter c = a;
  c.shader_object = std::make_shared<Shader>(2);
  EXPECT_NE(Filter(a), Filter(c));
}

}  // namespace
}  // namespace render
