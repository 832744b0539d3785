/*
 * Checks how a swap chain is configured from what a window offers, how rows are padded for copies
 * into a buffer, and that a texture target's submission puts its pixels into a buffer that can be
 * read. The first three tests only compute values and need no device. The last one clears a small
 * texture through a render pass, submits it together with its frame, and reads the buffer back
 * using the index that submit returned.
 */
#include "render/gpu/target.hpp"

#include <gtest/gtest.h>

#include "render/gpu/utils.hpp"
#include "support/descriptors_fixture.hpp"

namespace render::gpu {
namespace {

using ::gpu::CompositeAlphaMode;
using ::gpu::TextureFormat;

TEST(SwapChainConfiguration, FormatsViewFormatsAndAlphaModes) {
  struct Case {
    // offered and alpha are what the window reports; the remaining fields are the configuration
    // expected from them.
    std::vector<TextureFormat> offered;
    std::vector<CompositeAlphaMode> alpha;
    TextureFormat format;
    std::vector<TextureFormat> views;
    CompositeAlphaMode alpha_mode;
  };
  // In order: an sRGB format alone is taken and gains its plain counterpart as a second view
  // format; a plain format wins over an sRGB one listed before it; a format that is neither of
  // these is used as offered; with nothing offered the result falls back to Rgba8Unorm. An empty
  // alpha list gives Opaque.
  const std::vector<Case> cases = {
      {{TextureFormat::Bgra8UnormSrgb},
       {CompositeAlphaMode::PreMultiplied, CompositeAlphaMode::Opaque},
       TextureFormat::Bgra8UnormSrgb,
       {TextureFormat::Bgra8UnormSrgb, TextureFormat::Bgra8Unorm},
       CompositeAlphaMode::PreMultiplied},
      {{TextureFormat::Rgba8UnormSrgb, TextureFormat::Bgra8Unorm},
       {CompositeAlphaMode::Inherit},
       TextureFormat::Bgra8Unorm,
       {TextureFormat::Bgra8Unorm},
       CompositeAlphaMode::Inherit},
      {{TextureFormat::Rgba16Float},
       {},
       TextureFormat::Rgba16Float,
       {TextureFormat::Rgba16Float},
       CompositeAlphaMode::Opaque},
      {{}, {}, TextureFormat::Rgba8Unorm, {TextureFormat::Rgba8Unorm}, CompositeAlphaMode::Opaque},
  };
  for (const Case& c : cases) {
    ::gpu::SurfaceCapabilities capabilities;
    capabilities.formats = c.offered;
    capabilities.alpha_modes = c.alpha;
    const ::gpu::SurfaceConfiguration config = swap_chain_configuration(capabilities, 640, 480);
    EXPECT_EQ(config.format, c.format);
    EXPECT_EQ(config.view_formats, c.views);
    EXPECT_EQ(config.alpha_mode, c.alpha_mode);
    EXPECT_EQ(config.present_mode, ::gpu::PresentMode::Fifo);
    EXPECT_EQ(config.desired_maximum_frame_latency, 2u);
    EXPECT_EQ(config.usage, ::gpu::TextureUsage::RenderAttachment);
    EXPECT_EQ(config.width, 640u);
    EXPECT_EQ(config.height, 480u);
  }
}

TEST(SwapChainConfiguration, ImagesTakeCopiesWhereTheWindowOffersThem) {
  using ::gpu::TextureUsage;
  ::gpu::SurfaceCapabilities capabilities;
  capabilities.formats = {TextureFormat::Bgra8Unorm};
  // Being offered CopySrc must not add it to the usage; only CopyDst, added below, is passed on.
  capabilities.usages = TextureUsage::RenderAttachment | TextureUsage::CopySrc;
  EXPECT_EQ(swap_chain_configuration(capabilities, 8, 8).usage, TextureUsage::RenderAttachment);
  capabilities.usages = capabilities.usages | TextureUsage::CopyDst;
  EXPECT_EQ(swap_chain_configuration(capabilities, 8, 8).usage, TextureUsage::RenderAttachment | TextureUsage::CopyDst);
}

TEST(BufferDimensions, RowsArePaddedToTheCopyAlignment) {
  const BufferDimensions three = BufferDimensions::create(3, 2, TextureFormat::Rgba8Unorm);
  // 3 pixels * 4 bytes = 12, rounded up to the 256-byte row alignment for copies. The size counts
  // the padding of both rows: 2 * 256 = 512.
  EXPECT_EQ(three.unpadded_bytes_per_row, 12u);
  EXPECT_EQ(three.padded_bytes_per_row, 256u);
  EXPECT_EQ(three.size(), 512u);
}

class TextureTargetTest : public testing::DescriptorsTest {};

TEST_F(TextureTargetTest, ASubmissionCopiesTheTextureIntoItsReadBackBuffer) {
  TextureTarget target = OSTREL_GPU_OK(TextureTarget::create(device(), 3, 2, TextureFormat::Rgba8Unorm, true));
  RenderTargetFrame frame = OSTREL_GPU_OK(target.get_next_texture());
  ::gpu::CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  ::gpu::RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
      {"clear",
       {::gpu::RenderPassColorAttachment{
           frame.view, std::nullopt, ::gpu::LoadOp::Clear, {1, 0, 0, 1}, ::gpu::StoreOp::Store}},
       std::nullopt}));
  // The pass must end before the encoder can be finished.
  pass.end();
  std::vector<::gpu::CommandBuffer> buffers;
  buffers.push_back(OSTREL_GPU_OK(encoder.finish()));
  // The frame is moved in only now, because the pass above still needed its view.
  const ::gpu::SubmissionIndex index = OSTREL_GPU_OK(
      target.submit(device(), queue(), std::move(buffers), std::move(frame)));
  const auto [buffer, dimensions] = target.buffer()->get();
  // Counts the calls, since the checks inside the callback would pass unnoticed if it never ran.
  int calls = 0;
  OSTREL_GPU_OK(utils::read_buffer(device(), buffer, dimensions, index,
                                   [&](std::span<const std::uint8_t> bytes, std::uint32_t stride) {
                                     ++calls;
                                     EXPECT_EQ(stride, 256u);
                                     // A failed ASSERT leaves only the lambda, which is enough to
                                     // keep the indexing below within the bytes.
                                     ASSERT_EQ(bytes.size(), 512u);
                                     // The last pixel: row 1 starts at 256 and column 2 is 8 bytes
                                     // further. Its red is 255 and its green 0, so the second row
                                     // was copied at the padded stride.
                                     EXPECT_EQ(bytes[256 + 8], 255);
                                     EXPECT_EQ(bytes[256 + 9], 0);
                                   }));
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace render::gpu
