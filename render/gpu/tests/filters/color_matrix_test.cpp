// The colour matrix filter on the headless device against the matrix worked
// out on the CPU: the identity (the filters' copy), an alpha offset alone, and
// a matrix that mixes every channel.
#include <gtest/gtest.h>

#include "support/filter_fixture.hpp"
#include "support/filter_reference.hpp"

namespace render::gpu {
namespace {

using testing::Rgba;
namespace ref = testing::reference;

class ColorMatrixTest : public testing::FilterFixture {};

TEST_F(ColorMatrixTest, TheIdentityReproducesEveryPixelAndLeavesClearOnesClear) {
  const std::vector<Rgba> pixels = ref::noise(9, 7, 5);
  const auto out = filtered(whole(texture(9, 7, pixels)), Filter{ColorMatrixFilter{kIdentityColorMatrix}});
  EXPECT_EQ(out, pixels);
}

TEST_F(ColorMatrixTest, AnAlphaOffsetAloneMakesEveryPixelOpaqueBlack) {
  std::array<float, 20> matrix{};
  matrix[19] = 255;
  const auto out = filtered(whole(texture(9, 7, ref::noise(9, 7, 5))), Filter{ColorMatrixFilter{matrix}});
  EXPECT_EQ(out, std::vector<Rgba>(63, Rgba{0, 0, 0, 255}));
}

TEST_F(ColorMatrixTest, PixelsMatchAMatrixThatMixesEveryChannel) {
  const std::array<float, 20> matrix = {0.3f, 0.59f, 0.11f, 0,    10, -0.5f, 1.2f, 0.4f, 0,    -20,
                                        0.2f, 0.2f,  0.2f,  0.5f, 30, 0,     0,    0,    0.8f, 25};
  const std::vector<Rgba> pixels = ref::noise(12, 10, 9);
  const auto out = filtered(whole(texture(12, 10, pixels)), Filter{ColorMatrixFilter{matrix}});
  ref::expect_near(out, ref::bytes_of(ref::color_matrix(ref::image_of(12, 10, pixels), matrix)), 12, 1, "matrix");
}

TEST_F(ColorMatrixTest, ARegionIsCopiedIntoATargetOfItsSize) {
  const std::vector<Rgba> pixels = ref::noise(20, 16, 2);
  const auto out = filtered({texture(20, 16, pixels), 3, 5, 7, 4}, Filter{ColorMatrixFilter{kIdentityColorMatrix}});
  EXPECT_EQ(out, testing::crop(pixels, 20, 3, 5, 7, 4));
}

}  // namespace
}  // namespace render::gpu
