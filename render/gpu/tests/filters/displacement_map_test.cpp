// The displacement map filter: its uniform, and its pixels on the headless
// device in all four modes against the displacement worked out on the CPU.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/filter_fixture.hpp"
#include "support/filter_reference.hpp"

namespace render::gpu {
namespace {

using testing::Rgba;
namespace ref = testing::reference;
using Mode = DisplacementMapFilterMode;

// Checks a filter that moves each pixel by an amount read from a second image, the map. One test
// pins the uniform field by field; the others draw on the device and compare with a CPU version or
// with pixels whose shift can be worked out by hand. Maps are uploaded as textures behind shared
// handles, which the filter holds while it is applied. A filter with no usable map has to fall
// back to a plain copy.
class DisplacementMapTest : public testing::FilterFixture {
protected:
  BitmapHandle map_bitmap(std::uint32_t width, std::uint32_t height, const std::vector<Rgba>& pixels) {
    return std::make_shared<Texture>(texture(width, height, pixels));
  }
};

TEST_F(DisplacementMapTest, TheUniformCarriesChannelsModesAndTheWholeSourceSize) {
  DisplacementMapFilter filter;
  filter.color = {255, 0, 51, 128};
  filter.component_x = 1;
  filter.component_y = 2;
  filter.map_point_x = -3;
  filter.map_point_y = 7;
  filter.scale_x = 12;
  filter.scale_y = -4;
  filter.viewscale_x = 2;
  filter.viewscale_y = 0.5f;
  const ::gpu::Texture source = texture(40, 30, std::vector<Rgba>(40 * 30));
  const ::gpu::Texture map = texture(8, 4, std::vector<Rgba>(32));
  const DisplacementMapUniform u = displacement_map_uniform(filter, source, map);
  EXPECT_EQ(u.color, (std::array<float, 4>{1, 0, 0.2f, 128.0f / 255.0f}));
  // Both channel selectors share one integer, x in the higher byte: 1 × 256 + 2 = 258.
  EXPECT_EQ(u.components, 258u);
  // The mode was left at its default, which is Wrap, numbered 0 for the shader.
  EXPECT_EQ(u.mode, 0u);
  EXPECT_EQ((std::array{u.scale_x, u.scale_y, u.source_width, u.source_height, u.map_width, u.map_height}),
            (std::array{12.0f, -4.0f, 40.0f, 30.0f, 8.0f, 4.0f}));
  EXPECT_EQ((std::array{u.offset_x, u.offset_y, u.viewscale_x, u.viewscale_y}), (std::array{-3.0f, 7.0f, 2.0f, 0.5f}));
  // Clamp comes first among the modes, yet the shader numbers it 1.
  EXPECT_EQ(displacement_shader_mode(Mode::Wrap), 0u);
  EXPECT_EQ(displacement_shader_mode(Mode::Clamp), 1u);
  EXPECT_EQ(displacement_shader_mode(Mode::Ignore), 2u);
  EXPECT_EQ(displacement_shader_mode(Mode::Color), 3u);
}

TEST_F(DisplacementMapTest, PixelsMatchTheDisplacementInEveryMode) {
  const std::vector<Rgba> pixels = ref::noise(8, 6, 4);
  // Red moves x, green y: 0 by -4 pixels, 64 by -2, 128 not at all, 192 by +2.
  const std::uint8_t steps[] = {0, 64, 128, 192};
  std::vector<Rgba> map_pixels;
  // Red follows the column, while green is shifted by one more step in each row, so x and y moves
  // come in differing pairs. Row 0 has green 0, 64, 128, 192; row 1 has 64, 128, 192, 0.
  for (std::uint32_t i = 0; i < 12; ++i) map_pixels.push_back({steps[i % 4], steps[(i / 4 + i) % 4], 0, 255});
  const BitmapHandle map = map_bitmap(4, 3, map_pixels);
  const ::gpu::Texture source = texture(8, 6, pixels);
  for (Mode mode : {Mode::Wrap, Mode::Clamp, Mode::Ignore, Mode::Color}) {
    DisplacementMapFilter filter;
    filter.map_bitmap = map;
    // Placed at (2, 1), the 4 x 3 map leaves part of the 8 x 6 source outside it, so both cases
    // are drawn in one image.
    filter.map_point_x = 2;
    filter.map_point_y = 1;
    filter.component_x = 1;
    filter.component_y = 2;
    // The move is (value - 128) × scale / 256 pixels: with scale 8, a value of 64 gives -64 × 8 /
    // 256 = -2. Whole pixels keep the comparison free of filtering between texels.
    filter.scale_x = 8;
    filter.scale_y = 8;
    filter.mode = mode;
    filter.color = {0, 255, 0, 200};
    const auto expected = ref::bytes_of(
        ref::displacement_map(ref::image_of(8, 6, pixels), ref::image_of(4, 3, map_pixels), filter));
    ref::expect_near(filtered(whole(source), Filter{filter}), expected, 8, 1,
                     fmt::format("mode {}", static_cast<int>(mode)));
  }
}

TEST_F(DisplacementMapTest, AMapOfOneHalfMovesNothingAndOutsideTheMapMovesByHalfAStep) {
  const std::vector<Rgba> pixels = ref::noise(6, 5, 8);
  const ::gpu::Texture source = texture(6, 5, pixels);
  DisplacementMapFilter filter;
  filter.component_x = 1;
  filter.component_y = 2;
  // At this scale one step of the map is 512 / 256 = 2 pixels, so a neutral value off by a single
  // step would show at once.
  filter.scale_x = 512;
  filter.scale_y = 512;
  filter.map_bitmap = map_bitmap(6, 5, std::vector<Rgba>(30, Rgba{128, 128, 128, 255}));
  EXPECT_EQ(filtered(whole(source), Filter{filter}), pixels);
  // A map far away: the neutral 0.5 moves by -0.5 × 512 / 256 = -1 pixel, wrapping.
  filter.map_point_x = 100;
  // The map is white so that reading it by mistake would show: 255 would move pixels by 127 × 2 =
  // 254 instead of -1.
  filter.map_bitmap = map_bitmap(1, 1, {{255, 255, 255, 255}});
  const auto out = filtered(whole(source), Filter{filter});
  for (std::uint32_t y = 0; y < 5; ++y) {
    for (std::uint32_t x = 0; x < 6; ++x) {
      // Adding 4 modulo 5 and 5 modulo 6 is one step back with wrapping, without going below zero
      // in unsigned numbers. Pixel (0, 0) comes from (5, 4).
      EXPECT_EQ(out[y * 6 + x], pixels[((y + 4) % 5) * 6 + (x + 5) % 6]) << x << ", " << y;
    }
  }
}

TEST_F(DisplacementMapTest, WithoutAMapTheRegionIsCopied) {
  const std::vector<Rgba> pixels = ref::noise(10, 8, 6);
  const ::gpu::Texture source = texture(10, 8, pixels);
  FilterContext c = context();
  DisplacementMapFilter filter;
  filter.scale_x = 50;
  auto drawn = programs().displacement_map.apply(c, whole(source), filter);
  ASSERT_TRUE(drawn);
  // No target and no error: the filter declines, and the copy is made by the code that called it.
  EXPECT_FALSE(*drawn);
  EXPECT_EQ(filtered({source, 2, 3, 5, 4}, Filter{filter}), testing::crop(pixels, 10, 2, 3, 5, 4));
  // An empty handle has to be treated like a map that was never set, not dereferenced.
  filter.map_bitmap = BitmapHandle{};  // a disposed bitmap
  EXPECT_EQ(filtered(whole(source), Filter{filter}), pixels);
}

}  // namespace
}  // namespace render::gpu
