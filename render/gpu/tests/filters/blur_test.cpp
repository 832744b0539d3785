// The blur filter: its kernel's uniform, the passes a filter draws, and its
// pixels on the headless device against the box blur worked out on the CPU.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/filter_fixture.hpp"
#include "support/filter_reference.hpp"

namespace render::gpu {
namespace {

using testing::Rgba;
namespace ref = testing::reference;

// Checks a box blur drawn in one-way passes at three levels: the numbers uploaded for one pass,
// the list of passes a filter expands to, and the pixels that come out. Filters are built by one
// helper that packs the number of rounds into the flags from bit 3 up, so 31 is the largest count
// that fits the byte. The pixel tests upload noise, run it through the fixture and compare it with
// a CPU blur given the same filter, within a small tolerance.
BlurFilter blur_of(double x, double y, unsigned quality) {
  return {testing::fixed(x), testing::fixed(y), static_cast<std::uint8_t>(quality << 3)};
}

TEST(BlurUniform, FractionalSizesWeighTheKernelsEnds) {
  struct Case {
    float size;
    float m, m2, first_weight, last_offset, last_weight;
  };
  // A size is split as 2 × first_weight + 2 × m + 1. Size 5 gives 2 + 2 + 1. Size 4 would need end
  // weights of 0.5, but these are cut down to steps of 1/255, so 127/255 is expected and the sum
  // is 3.996.
  const Case cases[] = {
      {2, 0, 0, 127.0f / 255.0f, 0.3325f, 1.498f},
      {3, 0, 0, 1, 0.5f, 2},
      {5, 1, 2, 1, 0.5f, 2},
      {4, 1, 2, 127.0f / 255.0f, 0.3325f, 1.498f},
  };
  for (const Case& c : cases) {
    const BlurUniform u = blur_uniform({true, c.size}, 100, 50);
    EXPECT_FLOAT_EQ(u.dir_x, 0.01f) << c.size;
    EXPECT_EQ(u.dir_y, 0.0f) << c.size;
    EXPECT_EQ(u.full_size, c.size);
    EXPECT_EQ(u.m, c.m) << c.size;
    EXPECT_EQ(u.m2, c.m2) << c.size;
    EXPECT_FLOAT_EQ(u.first_weight, c.first_weight) << c.size;
    // One sample covers the last full texel and the end texel together: for size 4 its weight is 1
    // + 127/255 = 1.498 and its offset (127/255) / 1.498 = 0.3325 of a texel towards the end.
    EXPECT_NEAR(u.last_offset, c.last_offset, 1e-4) << c.size;
    EXPECT_NEAR(u.last_weight, c.last_weight, 1e-3) << c.size;
    // The weights add up to the size: ends, the pairs and the last sample's first texel.
    EXPECT_NEAR(2 * u.first_weight + 2 * u.m + 1, c.size, 0.01f) << c.size;
  }
  // A vertical pass steps by one texel of the height, 1/50, where the horizontal ones above step
  // by 1/100.
  EXPECT_FLOAT_EQ(blur_uniform({false, 3}, 100, 50).dir_y, 0.02f);
}

TEST(BlurUniform, AnEndWeightBelowOneStepPutsTheLastSampleOnItsTexel) {
  const BlurUniform u = blur_uniform({true, 3.001f}, 10, 10);
  // (3.001 - 1) / 2 = 1.0005 leaves 0.0005 for the end texel, which is less than 1/255 and so
  // drops to zero.
  EXPECT_EQ(u.first_weight, 0.0f);
  EXPECT_EQ(u.last_offset, 0.0f);
  EXPECT_EQ(u.last_weight, 1.0f);
}

TEST(BlurPasses, QualityAndSizeSayWhichPassesAreDrawn) {
  using P = BlurPass;
  // A side of size 1 leaves pixels as they are, so its passes are left out of the list.
  EXPECT_EQ(blur_passes(blur_of(10, 1, 2)), (std::vector<P>{{true, 10}, {true, 10}}));
  EXPECT_EQ(blur_passes(blur_of(4, 6, 1)), (std::vector<P>{{true, 4}, {false, 6}}));
  EXPECT_EQ(blur_passes(blur_of(1, 1, 3)), std::vector<P>{});
  EXPECT_EQ(blur_passes(blur_of(8, 8, 0)), std::vector<P>{});
  // The width is capped at 255, and a size of 0 counts as no blur, like 1.
  EXPECT_EQ(blur_passes(blur_of(300, 0, 1)), (std::vector<P>{{true, 255}}));
  EXPECT_EQ(blur_passes(blur_of(2, 2, 31)).size(), 62u);
}

class BlurTest : public testing::FilterFixture {};

TEST_F(BlurTest, PixelsMatchTheBoxBlurWithFractionalEnds) {
  struct Case {
    double x, y;
    unsigned quality;
    int tolerance;
  };
  // The cases with more than one round may differ by 2 instead of 1, as rounding adds up from pass
  // to pass.
  const Case cases[] = {{2, 2, 1, 1}, {3, 1, 1, 1}, {5, 4.5, 1, 1}, {1, 7.25, 1, 1}, {6, 3, 3, 2}, {40, 40, 2, 2}};
  const std::vector<Rgba> pixels = ref::noise(24, 20, 7);
  const ::gpu::Texture source = texture(24, 20, pixels);
  for (const Case& c : cases) {
    const BlurFilter filter = blur_of(c.x, c.y, c.quality);
    const auto expected = ref::bytes_of(ref::blur(ref::image_of(24, 20, pixels), filter));
    ref::expect_near(filtered(whole(source), filter), expected, 24, c.tolerance,
                     fmt::format("blur {} x {} at quality {}", c.x, c.y, c.quality));
  }
}

TEST_F(BlurTest, APassOnlyOneWaySpreadsOnlyThatWay) {
  // One opaque column: ten wide horizontally twice, nothing vertically.
  std::vector<Rgba> pixels(16 * 8, Rgba{0, 0, 0, 0});
  for (std::uint32_t y = 0; y < 8; ++y) pixels[y * 16 + 8] = {255, 255, 255, 255};
  const auto out = filtered(whole(texture(16, 8, pixels)), blur_of(10, 1, 2));
  for (std::uint32_t y = 1; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) EXPECT_EQ(out[y * 16 + x], out[x]) << x << ", " << y;
  }
  // Five pixels left of the column: a ten-wide pass reaches 4.5 pixels each way, so this texel
  // still gets part of the weight.
  EXPECT_GT(out[3].a, 0);
  EXPECT_LT(out[8].a, 255);
}

TEST_F(BlurTest, NoPassToDrawGivesNoTargetAndTheFrameworkCopies) {
  const std::vector<Rgba> pixels = ref::noise(6, 5, 3);
  const ::gpu::Texture source = texture(6, 5, pixels);
  FilterContext c = context();
  // Two ways to have no passes: both sizes at 1, or zero rounds whatever the sizes are.
  for (const BlurFilter& filter : {blur_of(1, 1, 1), blur_of(0.5, 8, 0), blur_of(8, 8, 0)}) {
    auto drawn = programs().blur.apply(c, whole(source), filter);
    ASSERT_TRUE(drawn) << drawn.error().message;
    // Success without a target is distinct from an error, and it tells the caller to copy the
    // input.
    EXPECT_FALSE(*drawn);
    EXPECT_EQ(filtered(whole(source), filter), pixels);
  }
}

TEST_F(BlurTest, ARegionIsBlurredWithItsNeighboursIntoATargetOfItsSize) {
  const std::vector<Rgba> pixels = ref::noise(20, 20, 11);
  const ::gpu::Texture source = texture(20, 20, pixels);
  // Horizontal only: the region's rows read their neighbours in the texture.
  const BlurFilter filter = blur_of(3, 1, 1);
  const auto whole_blur = ref::bytes_of(ref::blur(ref::image_of(20, 20, pixels), filter));
  // With a width of 3, the region's columns 5 to 12 also need columns 4 and 13, which lie outside
  // it. Clamping at the region's edge would miss the crop of the whole blur.
  const auto out = filtered({source, 5, 4, 8, 6}, filter);
  ASSERT_EQ(out.size(), 48u);
  ref::expect_near(out, testing::crop(whole_blur, 20, 5, 4, 8, 6), 8, 1, "region");
}

}  // namespace
}  // namespace render::gpu
