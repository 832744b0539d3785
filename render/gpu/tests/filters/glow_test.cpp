// Glow and drop shadow: the uniform and vertices they upload, and their pixels
// on the headless device against the glow worked out on the CPU.
#include <gtest/gtest.h>

#include <numbers>

#include "support/filter_fixture.hpp"
#include "support/filter_reference.hpp"

namespace render::gpu {
namespace glow_test {

using testing::Rgba;
namespace ref = testing::reference;
using testing::fixed;
namespace flags = swf::filter_flags;

// Checks glow and drop shadow, which share one program: a shadow is turned into a glow with the
// same colour, blur, strength and flags, plus an offset at which the blurred alpha is read. The
// alpha is blurred first by a blur filter derived from the glow; if that has no passes, the
// input's own alpha is used and the coordinates change to suit. The tests cover these conversions,
// then the vertices, and last the pixels, compared with a CPU glow or with values worked out by
// hand.
GlowFilter glow_of(swf::Color color, double blur, double strength, std::uint8_t flag_bits) {
  return {color, fixed(blur), fixed(blur), swf::Fixed8::from_raw(static_cast<std::int16_t>(strength * 256)), flag_bits};
}

// The angle is in radians, and the strength is fixed at one. The flag bits carry both the quality
// and the drawing flags, as they do for a glow.
DropShadowFilter shadow_of(swf::Color color, double blur, double angle, double distance, std::uint8_t flag_bits) {
  return {color, fixed(blur), fixed(blur), fixed(angle), fixed(distance), swf::Fixed8::one(), flag_bits};
}

// An opaque orange square with a half-transparent blue rim, inside a clear margin.
std::vector<Rgba> square(std::uint32_t size, std::uint32_t margin) {
  std::vector<Rgba> out(size * size, Rgba{0, 0, 0, 0});
  for (std::uint32_t y = margin; y < size - margin; ++y) {
    for (std::uint32_t x = margin; x < size - margin; ++x) {
      // The loops stop before size - margin, so the last row and column inside the square are at
      // size - margin - 1.
      const bool rim = x == margin || y == margin || x == size - margin - 1 || y == size - margin - 1;
      // Pixels are premultiplied: a half-transparent full blue is stored as blue 128 with alpha
      // 128, not as 255 with 128.
      out[y * size + x] = rim ? Rgba{0, 0, 128, 128} : Rgba{255, 128, 0, 255};
    }
  }
  return out;
}

TEST(GlowUniform, ColourStrengthAndFlagsAsTheShaderReadsThem) {
  const GlowUniform u = glow_uniform(
      glow_of({255, 51, 0, 128}, 4, 1.5, flags::INNER_GLOW | flags::COMPOSITE_SOURCE | 3));
  // The colour is passed on without premultiplying: red stays at 1.0 although alpha is about a
  // half.
  EXPECT_EQ(u.color, (std::array<float, 4>{1.0f, 0.2f, 0.0f, 128.0f / 255.0f}));
  EXPECT_EQ(u.strength, 1.5f);
  EXPECT_EQ(u.inner, 1u);
  EXPECT_EQ(u.knockout, 0u);
  EXPECT_EQ(u.composite_source, 1u);
  EXPECT_EQ(glow_uniform(glow_of({}, 4, 1, flags::KNOCKOUT)).knockout, 1u);
  // The quality moves into the blur's pass bits; the flag bits do not follow it.
  EXPECT_EQ(glow_blur(glow_of({}, 4, 1, 0xE3)).flags, 3 << 3);
  // The largest quality, 31, fills the blur's five bits: 31 × 8 = 248 = 0xF8.
  EXPECT_EQ(glow_blur(glow_of({}, 4, 1, 0x1F)).flags, 0xF8);
}

TEST(DropShadow, AngleAndDistanceOffsetTheBlurredAlphaBackwards) {
  // 51472 / 65536 is 0.7854, or 45 degrees in radians, and 4 × cos 45° = 2.83. The sign is
  // negative because the offset says where to read the alpha: a shadow four pixels to the right is
  // found by looking four pixels to the left.
  const FilterPoint at45 = drop_shadow_offset({{}, {}, {}, swf::Fixed16::from_raw(51472), fixed(4), {}, 0});
  EXPECT_NEAR(at45.x, -2.83, 0.005);
  EXPECT_NEAR(at45.y, -2.83, 0.005);
  // 0x25 sets bit 5, which keeps the object, and a quality of 5. Both must come through the
  // conversion unchanged.
  const DropShadowFilter shadow = shadow_of({1, 2, 3, 4}, 6, 0, 4, 0x25);
  const GlowFilter glow = glow_of_drop_shadow(shadow);
  EXPECT_EQ(glow.color, shadow.color);
  EXPECT_EQ(glow.blur_x, shadow.blur_x);
  EXPECT_EQ(glow.strength, shadow.strength);
  EXPECT_EQ(glow.flags, shadow.flags);
}

class GlowTest : public testing::FilterFixture {};

TEST_F(GlowTest, RegionCornersAreTextureCoordinatesAndBlurTargetsHaveTheirOwn) {
  const ::gpu::Texture source = texture(100, 100, std::vector<Rgba>(100 * 100, Rgba{0, 0, 0, 0}));
  const FilterInput input{source, 10, 20, 30, 40};
  // The flag says whether the alpha comes from a blur target. Such a target is as large as the
  // region, so the offset is divided by 30 x 40: 3 / 30 = 0.1 and -4 / 40 = -0.1. Values outside 0
  // to 1 are expected here.
  const auto blurred = glow_vertices(input, {3, -4}, true);
  // Without a blur the alpha is read from the source texture, so region and offset are both
  // divided by 100: (10 + 3) / 100 = 0.13 and (20 - 4) / 100 = 0.16.
  const auto unblurred = glow_vertices(input, {3, -4}, false);
  const FilterPoint corner_uv[4] = {{0.1f, 0.2f}, {0.4f, 0.2f}, {0.4f, 0.6f}, {0.1f, 0.6f}};
  const FilterPoint region_uv[4] = {{0.1f, -0.1f}, {1.1f, -0.1f}, {1.1f, 0.9f}, {0.1f, 0.9f}};
  const FilterPoint texture_uv[4] = {{0.13f, 0.16f}, {0.43f, 0.16f}, {0.43f, 0.56f}, {0.13f, 0.56f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(blurred[i].position, kFilterPositions[i]);
    EXPECT_NEAR(blurred[i].source_uv.x, corner_uv[i].x, 1e-6) << i;
    EXPECT_NEAR(blurred[i].source_uv.y, corner_uv[i].y, 1e-6) << i;
    EXPECT_NEAR(blurred[i].blur_uv.x, region_uv[i].x, 1e-6) << i;
    EXPECT_NEAR(blurred[i].blur_uv.y, region_uv[i].y, 1e-6) << i;
    EXPECT_NEAR(unblurred[i].blur_uv.x, texture_uv[i].x, 1e-6) << i;
    EXPECT_NEAR(unblurred[i].blur_uv.y, texture_uv[i].y, 1e-6) << i;
  }
}

TEST_F(GlowTest, PixelsMatchTheGlowForEveryCombinationOfFlags) {
  const std::vector<Rgba> pixels = square(16, 4);
  const ::gpu::Texture source = texture(16, 16, pixels);
  const swf::Color purple{0x99, 0x33, 0xff, 255};
  struct Case {
    std::uint8_t flags;
    const char* what;
  };
  // The 1 in each case is the quality, one round of blur. With 0 the blur would be skipped and the
  // cases would test the unblurred path.
  const Case cases[] = {{flags::COMPOSITE_SOURCE | 1, "outer over the object"},
                        {1, "outer alone"},
                        {flags::KNOCKOUT | 1, "outer knocked out"},
                        {flags::INNER_GLOW | flags::COMPOSITE_SOURCE | 1, "inner over the object"},
                        {flags::INNER_GLOW | 1, "inner alone"},
                        {flags::INNER_GLOW | flags::KNOCKOUT | 1, "inner knocked out"}};
  for (const Case& c : cases) {
    const GlowFilter filter = glow_of(purple, 5, 1, c.flags);
    const auto expected = ref::bytes_of(ref::glow(ref::image_of(16, 16, pixels), filter, {0, 0}));
    ref::expect_near(filtered(whole(source), filter), expected, 16, 1, c.what);
  }
  // Strength and a translucent colour, blurred three times.
  const GlowFilter strong = glow_of({0, 200, 100, 160}, 4, 2.5, flags::COMPOSITE_SOURCE | 3);
  // Three rounds and a strength above one enlarge rounding differences, hence the tolerance of 2.
  ref::expect_near(filtered(whole(source), strong),
                   ref::bytes_of(ref::glow(ref::image_of(16, 16, pixels), strong, {0, 0})), 16, 2, "strong");
}

TEST_F(GlowTest, WithoutABlurTheInputsOwnAlphaIsRead) {
  const std::vector<Rgba> pixels = square(8, 2);
  const ::gpu::Texture source = texture(8, 8, pixels);
  // Two ways to end up without passes: a blur size of 0 with two rounds, and a size of 6 with
  // none.
  for (const GlowFilter& filter :
       {glow_of({255, 0, 0, 255}, 0, 1, flags::INNER_GLOW | 2), glow_of({255, 0, 0, 255}, 6, 1, flags::INNER_GLOW)}) {
    const auto out = filtered(whole(source), filter);
    // Inner, not composed: the inside is lit by 1 - alpha, the rim half, the core not at all.
    EXPECT_EQ(out[2 * 8 + 2], (Rgba{64, 0, 0, 64}));
    // In the core alpha is full, so 1 - alpha leaves no glow at all.
    EXPECT_EQ(out[4 * 8 + 4], (Rgba{0, 0, 0, 0}));
    ref::expect_near(out, ref::bytes_of(ref::glow(ref::image_of(8, 8, pixels), filter, {0, 0})), 8, 1, "unblurred");
  }
}

TEST_F(GlowTest, ADropShadowWithoutTheObjectDrawsOnlyTheShadowBelowRight) {
  const std::vector<Rgba> pixels = square(16, 5);
  const ::gpu::Texture source = texture(16, 16, pixels);
  // Angle 0, distance 4: four pixels to the right; no blur; bit 5 clear.
  const DropShadowFilter shadow = shadow_of({0, 0, 0, 255}, 0, 0, 4, 1);
  const auto out = filtered(whole(source), Filter{shadow});
  // The square covers columns 5 to 10. Column 10 reads the alpha at column 6, which is in the
  // opaque core.
  EXPECT_EQ(out[8 * 16 + 10], (Rgba{0, 0, 0, 255}));  // on the object: shadow, no orange
  EXPECT_EQ(out[8 * 16 + 14], (Rgba{0, 0, 0, 128}));  // the rim's shadow, four pixels on
  // Column 8 reads column 4, in the clear margin, and the object itself is not drawn although it
  // covers this pixel.
  EXPECT_EQ(out[8 * 16 + 8], (Rgba{0, 0, 0, 0}));     // left of the shadow
  ref::expect_near(
      out,
      ref::bytes_of(ref::glow(ref::image_of(16, 16, pixels), glow_of_drop_shadow(shadow), drop_shadow_offset(shadow))),
      16, 1, "shadow");
  // With the object: the orange stays on top.
  const auto composed = filtered(whole(source),
                                 Filter{shadow_of({0, 0, 0, 255}, 3, 0, 4, flags::COMPOSITE_SOURCE | 1)});
  EXPECT_EQ(composed[8 * 16 + 7], (Rgba{255, 128, 0, 255}));
}

TEST_F(GlowTest, ARegionGlowsAsTheSameImageOnItsOwnWould) {
  const std::vector<Rgba> small = square(20, 5);
  std::vector<Rgba> large(100 * 100, Rgba{0, 0, 0, 0});
  for (std::uint32_t y = 0; y < 20; ++y) {
    // The copy starts at (30, 30) and all around it is clear, so a region read with its
    // surroundings finds the same nothing that lies beyond the small image.
    for (std::uint32_t x = 0; x < 20; ++x) large[(y + 30) * 100 + x + 30] = small[y * 20 + x];
  }
  const ::gpu::Texture alone = texture(20, 20, small);
  const ::gpu::Texture inside = texture(100, 100, large);
  for (const Filter& filter : {Filter{glow_of({0x99, 0x33, 0xff, 255}, 5, 1, flags::COMPOSITE_SOURCE | 1)},
                               Filter{shadow_of({0, 0, 0, 200}, 4, 0.5, 3, flags::COMPOSITE_SOURCE | 2)}}) {
    // The device's own result for the small image is the reference here, so a difference comes
    // from how the region is handled and not from the glow's arithmetic.
    const auto expected = filtered(whole(alone), filter);
    ref::expect_near(filtered({inside, 30, 30, 20, 20}, filter), expected, 20, 1, "the region");
  }
}

}  // namespace
}  // namespace render::gpu
