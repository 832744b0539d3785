// The three shaders on the software driver: unchanged sampling, rotation about a
// pivot without shearing, and the per-pixel cross-fade of two glyphs.
#include <gtest/gtest.h>

#include <span>

#include "support/gpu_fixture.hpp"
#include "morvath/renderer/gpu_context/texture_binding.hpp"
#include "morvath/renderer/svg/element/glyph_renderer.hpp"
#include "morvath/renderer/svg/element/hand_renderer.hpp"

namespace morvath::renderer::svg::testing {
namespace {

// Colours go in premultiplied, as four bytes in red, green, blue, alpha order, so a
// half-transparent colour needs its channels already scaled by alpha.
morvath::svg::Image solid(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> rgba) {
  morvath::svg::Image image = *morvath::svg::Image::create(width, height);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4)
    std::copy(rgba.begin(), rgba.end(), image.pixels.begin() + i);
  return image;
}

// Overwrites, without blending, the pixels from x0, y0 up to but not including x1, y1; the caller
// keeps the corners within the image. In a 16 wide image pixel 2, 1 starts at byte (1 * 16 + 2) *
// 4 = 72.
void fill(morvath::svg::Image& image, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1,
          std::array<std::uint8_t, 4> rgba) {
  for (std::uint32_t y = y0; y < y1; ++y) {
    for (std::uint32_t x = x0; x < x1; ++x) {
      std::copy(rgba.begin(), rgba.end(), image.pixels.begin() + (std::size_t{y} * image.width + x) * 4);
    }
  }
}

class ShadersTest : public SvgGpuTest {
protected:
  gpu_context::TextureBinding texture(const morvath::svg::Image& image) {
    auto binding = gpu_context::create_texture_bind_group(device(), queue(), image, "test texture");
    EXPECT_TRUE(binding) << binding.error().message;
    return *binding;
  }
  // Gives the bind group for slot 1 of the dynamic pipeline; the uniform goes to the buffer as raw
  // bytes, so its layout in memory has to match what the shader reads.
  gpu::BindGroup transform(const element::HandUniform& uniform) {
    auto buffer = device().create_buffer_init(
        {"transform", std::as_bytes(std::span(&uniform, 1)), gpu::BufferUsage::Uniform});
    EXPECT_TRUE(buffer);
    auto group = device().create_bind_group(
        {"transform", pipelines().transform_layout, {{0, gpu::BufferBinding{*buffer, 0, 0}}}});
    EXPECT_TRUE(group);
    return *group;
  }
};

TEST_F(ShadersTest, StaticShaderSamplesTheTextureUnchangedAndBlendsPremultipliedOver) {
  morvath::svg::Image image = solid(8, 8, {0, 0, 0, 0});
  fill(image, 0, 0, 4, 4, {255, 0, 0, 255});
  fill(image, 4, 4, 8, 8, {0, 64, 0, 128});  // half-transparent green, premultiplied
  gpu_context::TextureBinding binding = texture(image);
  gpu::Texture out = target(8, 8);
  draw(out, [&](gpu::RenderPass& pass) {
    pass.set_pipeline(pipelines().static_pipeline);
    pass.set_bind_group(0, binding.bind_group);
    pass.draw_indexed(6);
  });
  morvath::svg::Image pixels = read(out);
  EXPECT_TRUE(near(at(pixels, 1, 1), {255, 0, 0, 255})) << describe(at(pixels, 1, 1));
  EXPECT_TRUE(near(at(pixels, 6, 1), {0, 0, 0, 255})) << describe(at(pixels, 6, 1));
  // Over opaque black: 64 green plus black times (1 - 0.5).
  EXPECT_TRUE(near(at(pixels, 6, 6), {0, 64, 0, 255}, 2)) << describe(at(pixels, 6, 6));
}

TEST_F(ShadersTest, DynamicShaderWithIdentityLeavesTheImageUnchanged) {
  morvath::svg::Image image = solid(16, 8, {0, 0, 0, 0});
  fill(image, 2, 1, 5, 3, {0, 0, 255, 255});
  gpu_context::TextureBinding binding = texture(image);
  // With no rotation the pivot must cancel out, so it is put off centre, where a pivot added but
  // not taken away again would shift the image. The last argument is the texture's width over
  // height, 16 / 8 = 2.
  gpu::BindGroup identity = transform(element::hand_uniform(0.0f, 0.3f, 0.8f, 2.0f));
  gpu::Texture out = target(16, 8);
  draw(out, [&](gpu::RenderPass& pass) {
    pass.set_pipeline(pipelines().dynamic_pipeline);
    pass.set_bind_group(0, binding.bind_group);
    pass.set_bind_group(1, identity);
    pass.draw_indexed(6);
  });
  morvath::svg::Image pixels = read(out);
  for (std::uint32_t y = 0; y < 8; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      std::array<int, 4> expected = inside ? std::array<int, 4>{0, 0, 255, 255} : std::array<int, 4>{0, 0, 0, 255};
      ASSERT_TRUE(near(at(pixels, x, y), expected)) << x << "," << y << " " << describe(at(pixels, x, y));
    }
  }
}

TEST_F(ShadersTest, DynamicShaderTurnsAWideTextureClockwiseWithoutShearing) {
  // A block 4 pixels right of the centre of a 32 by 16 texture; turned 90 degrees
  // clockwise it must sit 4 pixels below the centre (and not 2 or 8, as it would
  // if the turn were made in texture units).
  morvath::svg::Image image = solid(32, 16, {0, 0, 0, 0});
  // Covers columns 19 and 20 and rows 7 and 8, so its middle is at 20, 8, against a texture centre
  // of 16, 8.
  fill(image, 19, 7, 21, 9, {255, 255, 255, 255});
  gpu_context::TextureBinding binding = texture(image);
  gpu::BindGroup turn = transform(element::hand_uniform(90.0f, 0.5f, 0.5f, 2.0f));
  gpu::Texture out = target(32, 16);
  draw(out, [&](gpu::RenderPass& pass) {
    pass.set_pipeline(pipelines().dynamic_pipeline);
    pass.set_bind_group(0, binding.bind_group);
    pass.set_bind_group(1, turn);
    pass.draw_indexed(6);
  });
  morvath::svg::Image pixels = read(out);
  std::uint32_t lit = 0;
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 32; ++x) {
      if (at(pixels, x, y)[0] > 128) {
        ++lit;
        // The turned middle is at 16, 12, which puts the block on columns 15 and 16 and rows 11
        // and 12.
        EXPECT_TRUE(x >= 15 && x <= 16 && y >= 11 && y <= 12) << "lit at " << x << "," << y;
      }
    }
  }
  // The loop alone would pass on a black picture; four lit pixels show that the 2 by 2 block
  // arrived whole.
  EXPECT_EQ(lit, 4u);
}

TEST_F(ShadersTest, FadeShaderMixesTwoGlyphsAtTheirRectangles) {
  gpu_context::TextureBinding red = texture(solid(4, 4, {255, 0, 0, 255}));
  morvath::svg::Image hollow = solid(4, 4, {0, 0, 255, 255});
  // Leaves a one pixel blue border around a transparent 2 by 2 hole, so one glyph tests both an
  // opaque and an empty texel.
  fill(hollow, 1, 1, 3, 3, {0, 0, 0, 0});
  gpu_context::TextureBinding blue = texture(hollow);
  auto digits = device().create_bind_group(
      {"digits", pipelines().fade->digits_layout, {{0, red.view}, {1, blue.view}, {2, pipelines().fade->sampler}}});
  ASSERT_TRUE(digits);

  struct Case {
    float progress;
    std::array<int, 4> from_pixel, to_edge, to_hole;
  };
  // The first glyph is weighted by 1 - progress and the second by progress, so at 0.5 a channel of
  // 255 comes out near 128, within the tolerance of 2 used below.
  const Case cases[] = {
      {0.0f, {255, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}},
      {1.0f, {0, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 255}},
      {0.5f, {128, 0, 0, 255}, {0, 0, 128, 255}, {0, 0, 0, 255}},  // a transparent texel adds nothing
  };
  for (const Case& c : cases) {
    // Rectangles are x, y, width and height in target pixels: the first glyph covers 2 to 5 both
    // ways, the second columns 10 to 13 and rows 4 to 7. At one pixel per texel, target pixel 11,
    // 5 shows texel 1, 1 of the second glyph, inside its hole.
    element::FadeUniform uniform{{2, 2, 4, 4}, {10, 4, 4, 4}, c.progress, {0, 0, 0}};
    auto buffer = device().create_buffer_init(
        {"fade", std::as_bytes(std::span(&uniform, 1)), gpu::BufferUsage::Uniform});
    ASSERT_TRUE(buffer);
    auto group = device().create_bind_group(
        {"fade", pipelines().fade->uniform_layout, {{0, gpu::BufferBinding{*buffer, 0, 0}}}});
    ASSERT_TRUE(group);
    gpu::Texture out = target(16, 16);
    draw(out, [&](gpu::RenderPass& pass) {
      pass.set_pipeline(pipelines().fade->pipeline);
      pass.set_bind_group(0, *digits);
      pass.set_bind_group(1, *group);
      pass.draw_indexed(6);  // the whole-window quad
    });
    morvath::svg::Image pixels = read(out);
    EXPECT_TRUE(near(at(pixels, 3, 3), c.from_pixel, 2)) << c.progress << " " << describe(at(pixels, 3, 3));
    EXPECT_TRUE(near(at(pixels, 10, 4), c.to_edge, 2)) << c.progress << " " << describe(at(pixels, 10, 4));
    EXPECT_TRUE(near(at(pixels, 11, 5), c.to_hole, 2)) << c.progress << " " << describe(at(pixels, 11, 5));
    // The quad covers the whole target, so the shader itself must add nothing here; the clear
    // colour has to survive exactly.
    EXPECT_TRUE(near(at(pixels, 15, 15), {0, 0, 0, 255}, 0)) << "outside both rectangles";
  }
}

}  // namespace
}  // namespace morvath::renderer::svg::testing
