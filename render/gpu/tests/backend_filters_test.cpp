// The backend's filters: applyFilter's region filtered onto its destination,
// the kinds it answers for, and cached bitmaps shown with their filters.
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "render/gpu/log_targets.hpp"
#include "support/backend_fixture.hpp"

namespace render::gpu {
namespace {

using ::gpu::testing::Rgba;
using testing::filled;
using testing::pixel_at;

class BackendFilterTest : public testing::BackendFixture {
protected:
  void SetUp() override {
    BackendFixture::SetUp();
    if (HasFatalFailure()) return;
    make_backend(16, 16);
  }
};

TEST_F(BackendFilterTest, EveryKindButConvolutionAndTheGradientsIsSupported) {
  const Filter kinds[] = {BevelFilter{},           BlurFilter{},       ColorMatrixFilter{}, ConvolutionFilter{},
                          DisplacementMapFilter{}, DropShadowFilter{}, GlowFilter{},        GradientBevelFilter{},
                          GradientGlowFilter{},    ShaderFilter{}};
  for (const Filter& filter : kinds) {
    // The mask has one bit per kind(); bits 3, 7 and 8 are clear, for convolution and the two
    // gradients.
    EXPECT_EQ(backend_->is_filter_supported(filter), ((0x277u >> filter.kind()) & 1u) != 0) << filter.kind();
  }
  // Two plain checks that do not lean on the numbering of the kinds.
  EXPECT_FALSE(backend_->is_filter_supported(ConvolutionFilter{}));
  EXPECT_TRUE(backend_->is_filter_supported(GlowFilter{}));
}

TEST_F(BackendFilterTest, ARegionIsFilteredOntoTheDestinationAtItsPoint) {
  // Left half red, right half blue; the matrix swaps red and blue.
  std::vector<std::uint8_t> pixels;
  for (std::uint32_t i = 0; i < 64; ++i) {
    const bool left = i % 8 < 4;
    pixels.insert(pixels.end(), {std::uint8_t(left ? 255 : 0), 0, std::uint8_t(left ? 0 : 255), 255});
  }
  const BitmapHandle source = rgba_bitmap(8, 8, std::move(pixels));
  const BitmapHandle destination = rgba_bitmap(6, 6, filled(6, 6, {0, 255, 0, 255}));
  // Four rows of five, one for each output channel: weights for red, green, blue and alpha, then
  // an offset. The first row takes red from blue, the third blue from red.
  const ColorMatrixFilter swap{{0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}};
  // The region (2, 2) to (6, 6) lands at (1, 1) of the destination.
  auto handle = backend_->apply_filter(source, 2, 2, 4, 4, destination, 1, 1, Filter{swap});
  ASSERT_TRUE(handle);
  const auto out = read_bitmap(destination);
  // The 4 x 4 result covers (1, 1) to (4, 4), so the corners (0, 0) and (5, 5) stay green. Source
  // columns 2 and 3 land on 1 and 2, and 4 and 5 on 3 and 4.
  EXPECT_EQ(pixel_at(out, 6, 0, 0), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(pixel_at(out, 6, 1, 1), (Rgba{0, 0, 255, 255}));  // was red
  EXPECT_EQ(pixel_at(out, 6, 2, 4), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(pixel_at(out, 6, 3, 1), (Rgba{255, 0, 0, 255}));  // was blue
  EXPECT_EQ(pixel_at(out, 6, 5, 5), (Rgba{0, 255, 0, 255}));
}

TEST_F(BackendFilterTest, RegionsTheDeviceCannotHoldAreRefused) {
  const BitmapHandle bitmap = rgba_bitmap(4, 4, filled(4, 4, {0, 0, 0, 255}));
  const std::uint32_t too_large = descriptors().limits.max_texture_dimension_2d + 1;
  // First a width of zero, then one past the limit; the height is valid in both, so the width
  // alone causes the refusal.
  EXPECT_FALSE(backend_->apply_filter(bitmap, 0, 0, 0, 4, bitmap, 0, 0, Filter{BlurFilter{}}));
  EXPECT_FALSE(backend_->apply_filter(bitmap, 0, 0, too_large, 4, bitmap, 0, 0, Filter{BlurFilter{}}));
}

TEST_F(BackendFilterTest, ACachedBitmapIsShownWithItsFiltersInOrder) {
  const BitmapHandle cache = *backend_->create_empty_texture(12, 12);
  CommandList commands;
  commands.render_shape(solid_rect(4, 4, 8, 8, swf::Color{255, 255, 255, 255}), Transform{});
  // A red glow around the square, then everything's colours inverted.
  const GlowFilter glow{{255, 0, 0, 255},
                        swf::Fixed16::from_raw(4 << 16),
                        swf::Fixed16::from_raw(4 << 16),
                        swf::Fixed8::one(),
                        swf::filter_flags::COMPOSITE_SOURCE | 1};
  // Scale -1 and offset 255 turn 255 into 0; alpha passes unchanged. The other way round, the glow
  // would be added after inverting and stay red, so the result tells the order.
  const ColorMatrixFilter invert{{-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0}};
  std::vector<BitmapCacheEntry> entries;
  // The entry starts from a transparent ground, so what shows beside the square comes from the
  // glow.
  entries.push_back(
      BitmapCacheEntry{cache, std::move(commands), swf::Color{0, 0, 0, 0}, {Filter{glow}, Filter{invert}}});
  // Has to exist before the frame is drawn to see its messages.
  base::log::Capture capture("debug");
  backend_->submit_frame(swf::Color{0, 0, 0, 255}, CommandList{}, std::move(entries));
  const auto out = read_bitmap(cache);
  EXPECT_EQ(pixel_at(out, 12, 6, 6), (Rgba{0, 0, 0, 255}));  // the white square, inverted
  const Rgba beside = pixel_at(out, 12, 3, 6);               // the red glow, inverted to cyan
  EXPECT_EQ(beside.r, 0);
  EXPECT_GT(beside.g, 0);
  // Colours are premultiplied, so cyan has green and blue equal to alpha at whatever strength the
  // glow has there; half strength would be about (0, 128, 128, 128).
  EXPECT_EQ(beside.g, beside.b);
  EXPECT_EQ(beside.g, beside.a);
  EXPECT_EQ(pixel_at(out, 12, 0, 0), (Rgba{0, 0, 0, 0}));
  // Fails if the backend logged that it skipped something, which the pixels alone might not show.
  for (const auto& record : capture.records()) EXPECT_EQ(record.message.find("skipped"), std::string::npos);
}

}  // namespace
}  // namespace render::gpu
