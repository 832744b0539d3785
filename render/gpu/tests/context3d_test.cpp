// The context's resources: buffers, textures, back buffers and present.
#include "render/gpu/context3d.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"
#include "support/context3d_fixture.hpp"

namespace render::gpu {
namespace {

using testing::Context3DTest;
using testing::Pixel;
namespace cmd = testing::cmd;

// The reference points into the object behind the handle, so the handle must outlive its use.
IndexBufferWrapper& index_wrapper(const IndexBuffer3DHandle& handle) {
  return downcast_handle<IndexBufferWrapper>(*handle);
}
TextureWrapper& texture_wrapper(const Texture3DHandle& handle) { return downcast_handle<TextureWrapper>(*handle); }

// Before a back buffer is configured there is nothing to render to, but the bitmap handle already
// has a valid 1 x 1 texture. The pipeline starts dirty, so the first draw has to build one.
TEST_F(Context3DTest, StartsWithoutATargetAndWithPlaceholderImages) {
  EXPECT_FALSE(context_->should_render());
  EXPECT_EQ(context_->profile(), Context3DProfile::Baseline);
  const auto& front = downcast_handle<Texture>(*context_->bitmap_handle()).texture;
  EXPECT_EQ(front.size(), (::gpu::Extent3d{1, 1, 1}));
  EXPECT_EQ(context_->current_pipeline().vertex_uniforms().size(), 2048u);
  EXPECT_EQ(context_->current_pipeline().fragment_uniforms().size(), 448u);
  EXPECT_TRUE(context_->current_pipeline().dirty());
}

// Indices take two bytes, so three need 6 bytes, rounded up to 8. The mirror has the padded size,
// not the size of the indices alone.
TEST_F(Context3DTest, IndexBuffersAreWholeWordsWithAZeroedMirror) {
  auto three = context_->create_index_buffer(3);
  EXPECT_EQ(index_wrapper(three).buffer->size(), 8u);
  EXPECT_EQ(index_wrapper(three).mirror, std::vector<std::uint8_t>(8, 0));
  // No indices: an empty mirror over the smallest buffer the device makes.
  auto none = context_->create_index_buffer(0);
  ASSERT_TRUE(index_wrapper(none).buffer);
  EXPECT_TRUE(index_wrapper(none).mirror.empty());
  run(cmd::ConfigureBackBuffer{4, 4, 0, false});
  run(cmd::SetShaders{program(testing::kFlatProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  // Drawing zero triangles from the empty buffer is accepted and counted, which needs a real
  // device buffer behind the handle.
  run(cmd::DrawTriangles{none, 0, 0});
  EXPECT_EQ(context_->draw_count(), 1u);
}

// The arguments are vertices and 32-bit words per vertex: 4 x 5 x 4 bytes make 80.
TEST_F(Context3DTest, VertexBufferHoldsEveryWordOfEveryVertex) {
  auto buffer = context_->create_vertex_buffer(4, 5);
  EXPECT_EQ(downcast_handle<VertexBufferWrapper>(*buffer).buffer->size(), 80u);
}

TEST_F(Context3DTest, BufferLargerThanTheDeviceIsRefusedAndItsUsesWithIt) {
  base::log::Capture capture("error");
  // createIndexBuffer(-1): eight gigabytes of indices and as much mirror.
  auto huge = context_->create_index_buffer(0xFFFFFFFFu);
  // Creation still returns a handle when the size is refused. The missing buffer and the empty
  // mirror mark it as unusable, and later commands have to check for that.
  EXPECT_FALSE(index_wrapper(huge).buffer);
  EXPECT_TRUE(index_wrapper(huge).mirror.empty());
  EXPECT_TRUE(capture.contains(LOG_TARGET_CONTEXT3D, base::log::Level::Error, "more than the device's buffers hold"));
  // Uploads a single index of two bytes. It is recorded as a fault instead of being written into a
  // mirror that has no room for it.
  run(cmd::UploadToIndexBuffer{huge, 0, {1, 0}});
  EXPECT_TRUE(context_->faults().logged(Context3DFault::UnusableBuffer));
}

// The table pairs each requested format with the one the device texture gets and with whether it
// can be a render target. Compressed is stored as plain RGBA and so is renderable, while
// CompressedAlpha stays block-compressed and is not.
TEST_F(Context3DTest, TextureFormats) {
  struct Case {
    Context3DTextureFormat format;
    ::gpu::TextureFormat gpu;
    bool renderable;
  };
  for (const Case& c : {Case{Context3DTextureFormat::Bgra, ::gpu::TextureFormat::Rgba8Unorm, true},
                        Case{Context3DTextureFormat::BgrPacked565, ::gpu::TextureFormat::Rgba8Unorm, true},
                        Case{Context3DTextureFormat::Compressed, ::gpu::TextureFormat::Rgba8Unorm, true},
                        Case{Context3DTextureFormat::CompressedAlpha, ::gpu::TextureFormat::Bc3RgbaUnorm, false},
                        Case{Context3DTextureFormat::RgbaHalfFloat, ::gpu::TextureFormat::Rgba16Float, true}}) {
    // BC3 works in blocks of 4 x 4 texels, and 8 x 4 is a whole number of them, so one size serves
    // all the cases.
    auto made = context_->create_texture(8, 4, c.format, false, 0);
    ASSERT_TRUE(made) << made.error().message();
    const ::gpu::Texture& texture = texture_wrapper(*made).texture;
    EXPECT_EQ(texture.format(), c.gpu);
    EXPECT_EQ(::gpu::contains(texture.usage(), ::gpu::TextureUsage::RenderAttachment), c.renderable);
    EXPECT_EQ((*made)->width(), 8u);
    EXPECT_EQ((*made)->height(), 4u);
  }
}

// The same argument is handled in two ways: a flat texture is refused with an error, while a cube
// is made anyway and only a warning is logged.
TEST_F(Context3DTest, StreamingLevelsFailForTexturesAndOnlyWarnForCubes) {
  auto texture = context_->create_texture(4, 4, Context3DTextureFormat::Bgra, false, 2);
  ASSERT_FALSE(texture);
  EXPECT_EQ(texture.error().kind(), ErrorKind::Unimplemented);
  EXPECT_EQ(texture.error().detail(), "streamingLevels=2");

  base::log::Capture capture("warn");
  auto cube = context_->create_cube_texture(4, Context3DTextureFormat::Bgra, false, 2);
  ASSERT_TRUE(cube);
  // A cube is one texture with six array layers, one for each face.
  EXPECT_EQ(texture_wrapper(*cube).texture.size().depth_or_array_layers, 6u);
  EXPECT_TRUE(capture.contains(LOG_TARGET_CONTEXT3D, base::log::Level::Warn,
                               "createCubeTexture: streaming_levels=2 is not yet implemented"));
}

TEST_F(Context3DTest, TextureSizesTheDeviceCannotMakeAreErrors) {
  // The limit is the smaller of the device's own and the context's, so maximum + 1 is the first
  // refused size whatever device runs the test.
  const auto maximum = static_cast<std::uint32_t>(
      std::min(descriptors().limits.max_texture_dimension_2d, kMaxContext3DDimension));
  EXPECT_EQ(context_->create_texture(0, 4, Context3DTextureFormat::Bgra, false, 0).error().kind(),
            ErrorKind::EmptySize);
  EXPECT_EQ(context_->create_texture(maximum + 1, 4, Context3DTextureFormat::Bgra, false, 0).error().kind(),
            ErrorKind::TooLarge);
  EXPECT_EQ(context_->create_cube_texture(0, Context3DTextureFormat::Bgra, false, 0).error().kind(),
            ErrorKind::EmptySize);
  // A command has no result to return, so the failure shows as a logged fault, and the context
  // still has no target to render to.
  run(cmd::ConfigureBackBuffer{maximum + 1, 4, 0, false});
  EXPECT_TRUE(context_->faults().logged(Context3DFault::BackBufferSize));
  EXPECT_FALSE(context_->should_render());
}

TEST_F(Context3DTest, ConfiguredBackBufferIsTheTarget) {
  run(cmd::ConfigureBackBuffer{16, 8, 0, true});
  EXPECT_TRUE(context_->should_render());
  ASSERT_TRUE(context_->current_size());
  EXPECT_EQ(context_->current_size()->width, 16u);
  EXPECT_TRUE(context_->current_depth());
  // One sample needs no resolve: the colour target is itself the texture that gets presented.
  EXPECT_FALSE(context_->current_resolve());
  EXPECT_TRUE(context_->current_pipeline().has_depth_texture());
}

TEST_F(Context3DTest, MultisampledBackBufferResolvesIntoThePresentedTexture) {
  // The requested 5 is not a sample count in use here and comes down to 4.
  run(cmd::ConfigureBackBuffer{8, 8, 5, false});
  EXPECT_EQ(context_->back_buffer_sample_count(), 4u);
  ASSERT_TRUE(context_->current_resolve());
  EXPECT_EQ(context_->current_color()->texture.sample_count(), 4u);
  run(cmd::SetShaders{program(testing::kFlatProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  fragment_color(0, 1, 0, 1);
  run(cmd::Clear{1, 0, 0, 1});
  draw_quad();
  context_->present();
  // Red was cleared and green drawn over the whole target, so a green front pixel shows that the
  // draw was resolved into the presented texture.
  EXPECT_EQ(pixel(front_pixels(), 8, 3, 3), (Pixel{0, 255, 0, 255}));
}

// There are two sets of images. A clear waits for the next draw, so presenting without one
// discards it and shows the other set as it stands.
TEST_F(Context3DTest, PresentSwapsTheSetsAndDropsAnUnusedClear) {
  run(cmd::ConfigureBackBuffer{4, 4, 0, false});
  run(cmd::SetShaders{program(testing::kFlatProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  fragment_color(0, 0, 1, 1);
  run(cmd::Clear{1, 0, 0, 1});
  draw_quad();  // red cleared, blue drawn
  context_->present();
  const Pixel blue{0, 0, 255, 255};
  EXPECT_EQ(pixel(front_pixels(), 4, 1, 1), blue);

  run(cmd::Clear{0, 1, 0, 1});
  context_->present();  // no draw: the green clear never happens
  EXPECT_FALSE(context_->pending_clear());
  // The second set has never been drawn to, so it reads as zero in every channel, alpha included.
  EXPECT_EQ(pixel(front_pixels(), 4, 1, 1), (Pixel{0, 0, 0, 0}));
  context_->present();  // the older image again
  EXPECT_EQ(pixel(front_pixels(), 4, 1, 1), blue);
}

// The slot is written only on success: a failed create_program returns its error and leaves the
// earlier handle in place.
TEST_F(Context3DTest, ProgramsComeFromAgalAndARefusedOneLeavesTheSlot) {
  std::optional<Program3DHandle> slot;
  const auto vertex = agal::testing::assemble(agal::ShaderType::Vertex, testing::kTexturedVertexAgal);
  const auto fragment = agal::testing::assemble(agal::ShaderType::Fragment, testing::kTexturedFragmentAgal);
  ASSERT_TRUE(context_->create_program(slot, vertex, fragment));
  ASSERT_TRUE(slot);
  const Program3DHandle first = *slot;
  // The declared sampler of fs0: nearest, clamped, no mipmaps.
  EXPECT_EQ(downcast_handle<ShaderPairAgal>(*first).sampler_settings()[0], (SamplerSetting{0, 0, 0}));

  // Three bytes are too short to be a complete fragment program, so reading them fails before
  // anything is stored.
  auto refused = context_->create_program(slot, vertex, std::vector<std::uint8_t>{0xA0, 0x01, 0x00});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, "ReadError");
  EXPECT_EQ(*slot, first);
  // The program's own shaders are still checked against what is bound at a draw.
  run(cmd::ConfigureBackBuffer{4, 4, 0, false});
  run(cmd::SetShaders{first});
  // Each vertex is five words, a position of three and then texture coordinates of two, which is
  // why the second attribute starts at word 3.
  auto quad = vertices(5, {-1, -1, 0.5f, 0, 1, 1, -1, 0.5f, 1, 1, 1, 1, 0.5f, 1, 0});
  run(cmd::SetVertexBufferAt{0, cmd::VertexBufferBinding{quad, 0, Context3DVertexBufferFormat::Float3}});
  run(cmd::SetVertexBufferAt{1, cmd::VertexBufferBinding{quad, 3, Context3DVertexBufferFormat::Float2}});
  auto cube = *context_->create_cube_texture(2, Context3DTextureFormat::Bgra, false, 0);
  // Setting the shaders and binding a cube are both accepted on their own. The mismatch with fs0,
  // which the program samples as 2-D, can be found only when the draw brings the two together, and
  // that draw is not counted.
  run(cmd::SetTextureAt{0, cube, true});
  run(cmd::Clear{});
  base::log::Capture capture("error");
  run(cmd::DrawTriangles{indices({0, 1, 2}), 0, 1});
  EXPECT_TRUE(capture.contains(LOG_TARGET_CONTEXT3D, base::log::Level::Error,
                               "fs0 is sampled as a 2-D texture but cube texture is bound"));
  EXPECT_EQ(context_->draw_count(), 0u);
}

}  // namespace
}  // namespace render::gpu
