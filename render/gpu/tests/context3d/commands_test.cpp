// The commands: state conversions, uploads, render targets, draws, and the
// refusals that keep bad input away from the device.
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "render/gpu/context3d.hpp"
#include "support/context3d_fixture.hpp"

namespace render::gpu {
namespace {

using testing::Context3DTest;
using testing::Pixel;
namespace cmd = testing::cmd;

::gpu::TextureFormatFeatures features_with(::gpu::TextureFormatFeatureFlags flags) {
  // The allowed usage stays fixed, so the sample count flags alone make the difference between
  // cases.
  return {::gpu::TextureUsage::RenderAttachment, flags};
}

// The request is first rounded down to a power of two, then halved until the format supports it.
// With only 4x available, 5 rounds to 4 and is kept, 16 goes through 8 to 4, and 3 rounds to 2,
// which is missing, so it ends at 1. A request of 0 also gives 1.
TEST(Context3DSampleCount, LargestSupportedPowerOfTwoNotAboveAntiAlias) {
  using F = ::gpu::TextureFormatFeatureFlags;
  const auto x4 = features_with(F::MultisampleX4);
  const auto x2 = features_with(F::MultisampleX2);
  struct Case {
    std::uint32_t anti_alias;
    ::gpu::TextureFormatFeatures features;
    std::uint32_t samples;
  };
  for (const Case& c : {Case{0, x4, 1}, Case{1, x4, 1}, Case{3, x4, 1}, Case{5, x4, 4}, Case{16, x4, 4}, Case{3, x2, 2},
                        Case{16, x2, 2}, Case{5, x2, 2}}) {
    EXPECT_EQ(context3d_sample_count(c.anti_alias, c.features), c.samples) << "anti_alias " << c.anti_alias;
  }
}

TEST_F(Context3DTest, ConfigureBackBufferHalvesSamplesUntilSupported) {
  // Replaces the adapter's own features so the result is the same on any device. It has to come
  // before ConfigureBackBuffer, which picks the sample count.
  context_->set_format_features_for_testing(features_with(::gpu::TextureFormatFeatureFlags::MultisampleX4));
  run(cmd::ConfigureBackBuffer{4, 4, 16, true});
  EXPECT_EQ(context_->back_buffer_sample_count(), 4u);
  // WebGPU requires the attachments of a pass and the pipeline drawing in it to have the same
  // sample count, so depth and pipeline must follow the back buffer from 16 down to 4.
  EXPECT_EQ(context_->current_depth()->texture.sample_count(), 4u);
  EXPECT_EQ(context_->current_pipeline().sample_count(), 4u);
}

TEST_F(Context3DTest, StateCommandsStoreConvertedValues) {
  run(cmd::SetColorMask{true, false, true, false});
  // Red is bit 1 and blue is bit 4, so the mask is 1 + 4 = 5.
  EXPECT_EQ(context_->current_pipeline().color_write_mask(), 5u);

  run(cmd::SetBlendFactors{Context3DBlendFactor::SourceColor, Context3DBlendFactor::OneMinusSourceColor});
  EXPECT_EQ(context_->current_pipeline().color_blend(),
            (::gpu::BlendComponent{::gpu::BlendFactor::Src, ::gpu::BlendFactor::OneMinusSrc}));
  // One pair of factors sets both components. The alpha component gets the alpha counterparts of
  // the colour factors.
  EXPECT_EQ(context_->current_pipeline().alpha_blend(),
            (::gpu::BlendComponent{::gpu::BlendFactor::SrcAlpha, ::gpu::BlendFactor::OneMinusSrcAlpha}));

  // The three actions are given in the order pass, depth fail, stencil fail. Only the back face is
  // named, so the front face must keep its defaults, as checked below.
  run(cmd::SetStencilActions{Context3DTriangleFace::Back, Context3DCompareMode::Equal,
                             Context3DStencilAction::IncrementSaturate, Context3DStencilAction::Set,
                             Context3DStencilAction::Invert});
  const auto& front = context_->current_pipeline().stencil_front();
  const auto& back = context_->current_pipeline().stencil_back();
  EXPECT_EQ(front.compare, ::gpu::CompareFunction::Always);
  EXPECT_EQ(front.pass_op, ::gpu::StencilOperation::Keep);
  EXPECT_EQ(back.compare, ::gpu::CompareFunction::Equal);
  EXPECT_EQ(back.fail_op, ::gpu::StencilOperation::Invert);
  EXPECT_EQ(back.depth_fail_op, ::gpu::StencilOperation::Replace);
  EXPECT_EQ(back.pass_op, ::gpu::StencilOperation::IncrementClamp);

  run(cmd::SetSamplerStateAt{0, Context3DWrapMode::Repeat, Context3DTextureFilter::Linear});
  EXPECT_EQ(context_->current_pipeline().sampler_states()[0], (SamplerSetting{0, 1, 1}));
  run(cmd::SetSamplerStateAt{1, Context3DWrapMode::RepeatUClampV, Context3DTextureFilter::Anisotropic8x});
  EXPECT_EQ(context_->current_pipeline().sampler_states()[1], (SamplerSetting{0, 3, 4}));
}

TEST_F(Context3DTest, UnchangedStateLeavesThePipelineClean) {
  run(cmd::ConfigureBackBuffer{4, 4, 0, false});
  run(cmd::SetShaders{program(testing::kFlatProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  run(cmd::Clear{});
  draw_quad();
  // The draw has built a pipeline for the current state, which gives the commands below a clean
  // starting point.
  EXPECT_FALSE(context_->current_pipeline().dirty());
  run(cmd::SetColorMask{true, true, true, true});
  run(cmd::SetDepthTest{true, Context3DCompareMode::LessEqual});
  // The reference value 3 is new, but WebGPU sets it on the render pass and not in the pipeline,
  // so no rebuild is needed. The masks are part of the pipeline, and full masks are what it
  // already has.
  run(cmd::SetStencilReferenceValue{3, 0xFFFFFFFFu, 0xFFFFFFFFu});
  EXPECT_FALSE(context_->current_pipeline().dirty());
  // Turning off the alpha channel is a real change to the pipeline state, so the flag must rise.
  run(cmd::SetColorMask{true, true, true, false});
  EXPECT_TRUE(context_->current_pipeline().dirty());
}

TEST_F(Context3DTest, IndexUploadWritesWholeWordsFromTheMirror) {
  auto buffer = context_->create_index_buffer(6);
  run(cmd::UploadToIndexBuffer{buffer, 0, testing::bytes_of_indices({9, 9, 9, 9, 9, 9})});
  // Offset 1 counts indices, so the four values cover bytes 2 to 10 of the 12. WebGPU buffer
  // writes need offsets and sizes in multiples of 4, so the write grows to bytes 0 to 12, and the
  // extra bytes come from the mirror. The outer 9s must therefore survive.
  run(cmd::UploadToIndexBuffer{buffer, 1, testing::bytes_of_indices({1, 2, 3, 4})});
  EXPECT_EQ(downcast_handle<IndexBufferWrapper>(*buffer).mirror,
            (std::vector<std::uint8_t>{9, 0, 1, 0, 2, 0, 3, 0, 4, 0, 9, 0}));
  // Empty uploads do nothing, even past the end.
  run(cmd::UploadToIndexBuffer{buffer, 100, {}});
  EXPECT_FALSE(context_->faults().logged(Context3DFault::UploadPastEnd));
}

TEST_F(Context3DTest, OddIndexUploadKeepsItsNeighbourInTheDrawnIndices) {
  // Indices 0..5 written as 1 + 4 + 1: the GPU buffer must hold all six.
  run(cmd::ConfigureBackBuffer{4, 4, 0, false});
  run(cmd::SetShaders{program(testing::kFlatProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  auto buffer = context_->create_index_buffer(6);
  run(cmd::UploadToIndexBuffer{buffer, 0, testing::bytes_of_indices({0})});
  // These bytes, 2 to 10, share words with index 0 before them and index 5 after them. Without the
  // mirror the widened write would overwrite index 0.
  run(cmd::UploadToIndexBuffer{buffer, 1, testing::bytes_of_indices({1, 2, 0, 2})});
  // Index 5 lies at bytes 10 to 12, so the write widens back to byte 8 and must repeat index 4,
  // which is 2.
  run(cmd::UploadToIndexBuffer{buffer, 5, testing::bytes_of_indices({3})});
  fragment_color(1, 1, 1, 1);
  run(cmd::Clear{0, 0, 0, 1});
  run(cmd::DrawTriangles{buffer, 0, 2});
  context_->present();
  const auto pixels = front_pixels();
  // The two triangles together cover the whole target, so a wrong index in either would leave
  // black pixels.
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pixel(pixels, 4, x, y), (Pixel{255, 255, 255, 255}));
  }
}

TEST_F(Context3DTest, ColourOnlyClearLoadsTheDepthOfTheLastPass) {
  run(cmd::ConfigureBackBuffer{4, 4, 0, true});
  run(cmd::SetShaders{program(testing::kFlatProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  fragment_color(0, 1, 0, 1);
  auto none = context_->create_index_buffer(0);
  run(cmd::Clear{1, 0, 0, 1, 0.0});  // depth 0: nothing passes less-or-equal at 0.5
  // A draw of no triangles still runs the pass, which is what puts the depth of 0 into the depth
  // buffer.
  run(cmd::DrawTriangles{none, 0, 0});
  // The mask limits this clear to colour, so the depth of 1.0 in it must be ignored. If it were
  // applied, the quad at 0.5 would pass the test and turn the pixel green; with the old depth kept
  // at 0 it fails and blue remains.
  run(cmd::Clear{0, 0, 1, 1, 1.0, 0, kClearColor});
  draw_quad();
  context_->present();
  EXPECT_EQ(pixel(front_pixels(), 4, 2, 2), (Pixel{0, 0, 255, 255}));
  // The pass consumes the pending clear, so it cannot be applied again to a later draw.
  EXPECT_FALSE(context_->pending_clear());
}

TEST_F(Context3DTest, ScissorInTwipsAndAnInvalidOneDropped) {
  run(cmd::ConfigureBackBuffer{100, 100, 0, false});
  run(cmd::SetShaders{program(testing::kFlatProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  run(cmd::Clear{});
  // The rectangle lists both x edges before both y edges. Twenty twips make a pixel, so 200 by 400
  // twips become 10 by 20 pixels.
  run(cmd::SetScissorRectangle{TwipsRectangle{swf::Twips(0), swf::Twips(200), swf::Twips(0), swf::Twips(400)}});
  draw_quad();
  EXPECT_EQ(context_->last_scissor(), (::gpu::PixelRect{0, 0, 10, 20}));

  base::log::Capture capture("error");
  // Both x edges are 40, so the width is zero. The rectangle is dropped and the draw goes ahead
  // without a scissor, which is why the count below reaches 2.
  run(cmd::SetScissorRectangle{TwipsRectangle{swf::Twips(40), swf::Twips(40), swf::Twips(0), swf::Twips(400)}});
  draw_quad();
  EXPECT_TRUE(capture.contains(LOG_TARGET_CONTEXT3D, base::log::Level::Error, "Invalid scissor rectangle"));
  EXPECT_FALSE(context_->scissor());
  EXPECT_FALSE(context_->last_scissor());
  EXPECT_EQ(context_->draw_count(), 2u);
}

// Samples fs0 as a cube texture in the direction fc1.
constexpr const char* kCubeProgram = R"(
#version 450
#ifdef OSTREL_VERTEX
layout(location = 0) in vec3 va0;
void main_vertex() { gl_Position = vec4(va0, 1.0); }
#endif
#ifdef OSTREL_FRAGMENT
layout(set = 0, binding = 1) uniform FragmentConstants { vec4 fc[28]; };
layout(set = 0, binding = 2) uniform sampler s0;
layout(set = 0, binding = 10) uniform textureCube t0;
layout(location = 0) out vec4 oc;
void main_fragment() { oc = texture(samplerCube(t0, s0), fc[1].xyz); }
#endif
)";

TEST_F(Context3DTest, RenderToTextureUnbindsItsSamplerAndDrawsIntoTheLayer) {
  auto cube = *context_->create_cube_texture(4, Context3DTextureFormat::Bgra, true, 0);
  run(cmd::SetTextureAt{3, cube, true});
  ASSERT_TRUE(context_->current_pipeline().bound_textures()[3]);
  // A texture cannot be sampled and rendered to in the same pass, so making the cube the target
  // has to clear slot 3, where it was bound.
  run(cmd::SetRenderToTexture{cube, false, 0, 2});
  EXPECT_FALSE(context_->current_pipeline().bound_textures()[3]);
  // A cube texture has six layers, one for each side.
  EXPECT_EQ(context_->current_size()->layers, 6u);

  // Side 2 (+y) magenta, side 1 (-x) cleared to green.
  run(cmd::SetShaders{program(testing::kFlatProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  fragment_color(1, 0, 1, 1);
  run(cmd::Clear{});
  draw_quad();
  run(cmd::SetRenderToTexture{cube, false, 0, 1});
  run(cmd::Clear{0, 1, 0, 1});
  // No triangles are drawn; the call is there to run the pass so that the green clear reaches side
  // 1.
  run(cmd::DrawTriangles{quad_indices_, 0, 0});

  // Moves the target away from the cube, so that the draws below may sample it.
  run(cmd::ConfigureBackBuffer{2, 2, 0, false});
  run(cmd::SetShaders{program(kCubeProgram)});
  run(cmd::SetTextureAt{0, cube, true});
  // The direction picks the side: +y reads side 2 and -x reads side 1. Two different colours show
  // that each pass wrote to its own layer and left the other alone.
  for (const auto& [direction, expected] : {std::pair{std::array{0.0f, 1.0f, 0.0f}, Pixel{255, 0, 255, 255}},
                                            std::pair{std::array{-1.0f, 0.0f, 0.0f}, Pixel{0, 255, 0, 255}}}) {
    run(cmd::SetProgramConstantsFromVector{
        Context3DProgramType::Fragment, 1, {direction[0], direction[1], direction[2], 0}});
    run(cmd::Clear{});
    draw_quad();
    context_->present();
    EXPECT_EQ(pixel(front_pixels(), 2, 1, 1), expected);
  }
}

TEST_F(Context3DTest, MultisampledRenderToTextureResolvesIntoIt) {
  auto target = *context_->create_texture(4, 4, Context3DTextureFormat::Bgra, true, 0);
  // With 4 samples the drawing goes to a separate multisampled attachment, and the texture itself
  // becomes the resolve target.
  run(cmd::SetRenderToTexture{target, true, 4, 0});
  ASSERT_TRUE(context_->current_resolve());
  EXPECT_EQ(context_->current_pipeline().sample_count(), 4u);
  run(cmd::SetShaders{program(testing::kFlatProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  fragment_color(0, 1, 1, 1);
  run(cmd::Clear{});
  draw_quad();
  // Reads the single-sample texture, so the colour can appear there only if the resolve took
  // place.
  EXPECT_EQ(pixel(show(target, 4, 4), 4, 2, 2), (Pixel{0, 255, 255, 255}));
}

TEST_F(Context3DTest, DrawWithoutClearWarnsAndDraws) {
  run(cmd::ConfigureBackBuffer{4, 4, 0, false});
  run(cmd::SetShaders{program(testing::kFlatProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  // The capture starts after the setup, so it holds just what this draw logs. A missing clear is a
  // warning and not a refusal, and the draw still counts.
  base::log::Capture capture("warn");
  draw_quad();
  EXPECT_TRUE(capture.contains(LOG_TARGET_CONTEXT3D, base::log::Level::Warn,
                               "Context3D::present: drawTriangles called without first calling clear()"));
  EXPECT_EQ(context_->draw_count(), 1u);
}

// Each refused command: logged once per kind, nothing reaches the device (the
// fixture fails on any validation message), and the context draws afterwards.
TEST_F(Context3DTest, RefusedCommandsLeaveTheContextUsable) {
  run(cmd::ConfigureBackBuffer{4, 4, 0, false});
  run(cmd::SetShaders{program(testing::kFlatProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  fragment_color(1, 1, 0, 1);
  auto six = indices({0, 1, 2, 0, 2, 3});
  // The quad has vertices 0 to 3, so index 4 is the first one past the end.
  auto past_vertices = indices({0, 1, 4});
  auto bc3 = *context_->create_texture(4, 4, Context3DTextureFormat::CompressedAlpha, false, 0);
  auto plain = *context_->create_texture(4, 4, Context3DTextureFormat::Bgra, false, 0);
  // Two vertices of three 32-bit values hold 24 bytes. Writing 24 bytes from vertex 1 on would
  // cover bytes 12 to 36.
  auto small_vertices = context_->create_vertex_buffer(2, 3);

  struct Case {
    const char* name;
    Context3DCommand command;
    Context3DFault fault;
  };
  // Most cases miss their limit narrowly. Two triangles from index 3 need 9 indices of 6, two
  // vectors from register 127 reach past 128, and four rows of 16 bytes need 64 bytes where 60 are
  // given. The huge offset is about overflow: 2^63 - 1 indices are 2^64 - 2 bytes, and adding the
  // 2 bytes of data wraps a 64-bit sum to 0, which a plain comparison would accept.
  const std::vector<Case> cases = {
      {"draw past the indices", cmd::DrawTriangles{six, 3, 2}, Context3DFault::DrawPastIndexBuffer},
      {"negative triangle count", cmd::DrawTriangles{six, 0, -1}, Context3DFault::NegativeTriangleCount},
      {"index past the vertices", cmd::DrawTriangles{past_vertices, 0, 1}, Context3DFault::IndexPastVertices},
      {"index upload past the end", cmd::UploadToIndexBuffer{six, 5, {1, 0, 2, 0}}, Context3DFault::UploadPastEnd},
      {"huge index offset", cmd::UploadToIndexBuffer{six, ~std::uint64_t{0} / 2, {1, 0}},
       Context3DFault::UploadPastEnd},
      {"vertex upload past the end", cmd::UploadToVertexBuffer{small_vertices, 1, 3, std::vector<std::uint8_t>(24)},
       Context3DFault::UploadPastEnd},
      {"vertex upload of a partial word", cmd::UploadToVertexBuffer{small_vertices, 0, 3, {1, 2}},
       Context3DFault::UploadMisaligned},
      {"vertex constants past 128",
       cmd::SetProgramConstantsFromVector{Context3DProgramType::Vertex, 127, std::vector<float>(8)},
       Context3DFault::ConstantsPastEnd},
      {"fragment constants past 28", cmd::SetProgramConstantsFromVector{Context3DProgramType::Fragment, 28, {1}},
       Context3DFault::ConstantsPastEnd},
      {"copy source shorter than its rows", cmd::CopyBitmapToTexture{plain, std::vector<std::uint8_t>(60), 4, 4, 0},
       Context3DFault::CopySourceTooShort},
      {"copy into a missing layer", cmd::CopyBitmapToTexture{plain, std::vector<std::uint8_t>(64), 4, 4, 1},
       Context3DFault::CopyLayerOutOfRange},
      {"render to a compressed texture", cmd::SetRenderToTexture{bc3, false, 0, 0},
       Context3DFault::RenderTargetCompressed},
      {"render to a missing layer", cmd::SetRenderToTexture{plain, false, 0, 1}, Context3DFault::RenderTargetLayer},
      {"render with 3 samples", cmd::SetRenderToTexture{plain, false, 3, 0}, Context3DFault::UnsupportedSamples},
      {"texture slot 8", cmd::SetTextureAt{8, plain, false}, Context3DFault::SlotOutOfRange},
  };
  for (const Case& c : cases) {
    base::log::Capture capture("error");
    run(c.command);
    EXPECT_TRUE(context_->faults().logged(c.fault)) << c.name;
    run(c.command);  // the same fault again is not logged again
    std::size_t records = 0;
    for (const auto& record : capture.records()) records += record.target == LOG_TARGET_CONTEXT3D;
    // At most one, not exactly one: several cases share a fault kind, and a kind already logged by
    // an earlier case adds no record here.
    EXPECT_LE(records, 1u) << c.name;
  }

  // Slots past the last one for vertex buffers and samplers are tried as well, just before the
  // draw that has to work.
  run(cmd::SetVertexBufferAt{8, std::nullopt});
  run(cmd::SetSamplerStateAt{9, Context3DWrapMode::Clamp, Context3DTextureFilter::Linear});
  run(cmd::Clear{0, 0, 0, 1});
  // The yellow pixel shows that the refused commands left the back buffer as target and the
  // program, vertices and constants as they were.
  run(cmd::DrawTriangles{six, 0, 2});
  context_->present();
  EXPECT_EQ(pixel(front_pixels(), 4, 1, 1), (Pixel{255, 255, 0, 255}));
}

TEST_F(Context3DTest, SamplingTheRenderTargetIsRefused) {
  auto target = *context_->create_texture(4, 4, Context3DTextureFormat::Bgra, true, 0);
  run(cmd::SetRenderToTexture{target, false, 0, 0});
  // Bound after the texture became the target, so the unbinding done by SetRenderToTexture has
  // already passed. The conflict has to be caught at the draw.
  run(cmd::SetTextureAt{0, target, false});
  run(cmd::SetShaders{program(testing::kTexturedProgram)});
  // Each vertex has five values, a position of three and a texture coordinate of two. The two
  // bindings below read the same buffer from offsets 0 and 3, counted in 32-bit values.
  auto quad = vertices(5, {-1, -1, 0, 0, 0, 1, -1, 0, 1, 0, 1, 1, 0, 1, 1});
  run(cmd::SetVertexBufferAt{0, cmd::VertexBufferBinding{quad, 0, Context3DVertexBufferFormat::Float3}});
  run(cmd::SetVertexBufferAt{1, cmd::VertexBufferBinding{quad, 3, Context3DVertexBufferFormat::Float2}});
  run(cmd::Clear{});
  run(cmd::DrawTriangles{indices({0, 1, 2}), 0, 1});
  EXPECT_TRUE(context_->faults().logged(Context3DFault::SampledRenderTarget));
  EXPECT_EQ(context_->draw_count(), 0u);
}

TEST_F(Context3DTest, DrawsWithoutTargetOrProgramAreRefused) {
  run(cmd::SetShaders{program(testing::kFlatProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  // Program and vertices are in place, so the missing target is the one reason to refuse this
  // draw.
  draw_quad();
  EXPECT_TRUE(context_->faults().logged(Context3DFault::NoRenderTarget));
  run(cmd::ConfigureBackBuffer{4, 4, 0, false});
  // Now the target exists and the program is taken away, which gives the opposite case. Neither
  // draw may be counted.
  run(cmd::SetShaders{std::nullopt});
  base::log::Capture capture("error");
  draw_quad();
  EXPECT_TRUE(capture.contains(LOG_TARGET_CONTEXT3D, base::log::Level::Error, "Missing shaders!"));
  EXPECT_EQ(context_->draw_count(), 0u);
  // A zero-sized back buffer leaves no target.
  run(cmd::ConfigureBackBuffer{0, 4, 0, false});
  EXPECT_TRUE(context_->faults().logged(Context3DFault::BackBufferSize));
  EXPECT_FALSE(context_->should_render());
}

TEST_F(Context3DTest, CopiedTextureIsDrawnUpright) {
  // Rows top to bottom: red, green / blue, white.
  const std::vector<std::uint8_t> source{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  auto texture = *context_->create_texture(2, 2, Context3DTextureFormat::Bgra, false, 0);
  run(cmd::CopyBitmapToTexture{texture, source, 2, 2, 0});
  // The bytes are in RGBA order although the texture format is named Bgra. Comparing the whole
  // image catches a vertical flip as well as swapped red and blue.
  EXPECT_EQ(show(texture, 2, 2), source);
}

TEST_F(Context3DTest, CopyLargerThanTheTextureIsClipped) {
  auto texture = *context_->create_texture(4, 2, Context3DTextureFormat::Bgra, false, 0);
  // An 8 by 4 source for a 4 by 2 texture. Its 32 texels are numbered 0 to 31, so each number fits
  // in one byte.
  std::vector<std::uint8_t> source(8 * 4 * 4);
  for (std::size_t i = 0; i < source.size(); i += 4) {
    source[i] = static_cast<std::uint8_t>(i / 4);  // red: the texel's number in the source
    source[i + 3] = 255;
  }
  run(cmd::CopyBitmapToTexture{texture, source, 8, 4, 0});
  const auto shown = show(texture, 4, 2);
  for (std::uint32_t y = 0; y < 2; ++y) {
    // The source stride stays at 8 texels even though 4 are shown per row, so (3, 1) must hold 11.
    // Stepping by the clipped width would give 7.
    for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(pixel(shown, 4, x, y)[0], y * 8 + x) << x << ", " << y;
  }
  // A copy larger than the texture would be rejected by the device, so the size has to be clipped
  // before the copy is issued.
  EXPECT_FALSE(context_->faults().logged(Context3DFault::Device));
}

}  // namespace
}  // namespace render::gpu
