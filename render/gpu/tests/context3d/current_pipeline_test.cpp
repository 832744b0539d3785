// Pipeline state: bind-group entries, samplers, vertex layouts, the program's
// shader cache and the declared sampler settings.
#include "render/gpu/context3d/current_pipeline.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"
#include "render/gpu/context3d.hpp"
#include "support/context3d_fixture.hpp"

namespace render::gpu {
namespace {

using testing::Context3DTest;
namespace cmd = testing::cmd;

// Samples a 2-D texture at fs1 only.
constexpr const char* kFs1Program = R"(
#version 450
#ifdef OSTREL_VERTEX
layout(location = 0) in vec3 va0;
layout(location = 0) out vec4 v0;
void main_vertex() { gl_Position = vec4(va0, 1.0); v0 = vec4(va0.xy, 0.0, 1.0); }
#endif
#ifdef OSTREL_FRAGMENT
layout(set = 0, binding = 3) uniform sampler s1;
layout(set = 0, binding = 11) uniform texture2D t1;
layout(location = 0) in vec4 v0;
layout(location = 0) out vec4 oc;
void main_fragment() { oc = texture(sampler2D(t1, s1), v0.xy); }
#endif
)";

// Reads nothing but va0: any texture kinds and attributes bind to it.
constexpr const char* kAnyKindProgram = R"(
#version 450
#ifdef OSTREL_VERTEX
layout(location = 0) in vec3 va0;
void main_vertex() { gl_Position = vec4(va0, 1.0); }
#endif
#ifdef OSTREL_FRAGMENT
layout(location = 0) out vec4 oc;
void main_fragment() { oc = vec4(1.0); }
#endif
)";

// Reads va0 to va2.
constexpr const char* kThreeAttributeProgram = R"(
#version 450
#ifdef OSTREL_VERTEX
layout(location = 0) in vec3 va0;
layout(location = 1) in vec2 va1;
layout(location = 2) in vec2 va2;
void main_vertex() { gl_Position = vec4(va0 + vec3(va1 + va2, 0.0), 1.0); }
#endif
#ifdef OSTREL_FRAGMENT
layout(location = 0) out vec4 oc;
void main_fragment() { oc = vec4(1.0); }
#endif
)";

class CurrentPipelineTest : public Context3DTest {
protected:
  // An ASSERT in the base SetUp only returns from that function, so without the HasFatalFailure
  // check the commands below would run on a fixture that was never completed. The back buffer is 4
  // x 4 without depth, and tests needing depth configure it again.
  void SetUp() override {
    Context3DTest::SetUp();
    if (HasFatalFailure()) return;
    run(cmd::ConfigureBackBuffer{4, 4, 0, false});
    run(cmd::Clear{});
  }
  // Dereferences the descriptor of the pipeline built last, so a draw that built one has to come
  // first.
  const ::gpu::RenderPipelineDescriptor& last() { return *context_->current_pipeline().last_descriptor(); }
};

// The vector comparison checks order as well as content. Bindings 0 and 1 are present although the
// program declares neither, and the texture of slot 1 (binding 11) comes before its sampler
// (binding 3). Slots the program does not sample give no entries, so the list stays at four.
TEST_F(CurrentPipelineTest, OnlyFs1GivesBindingsZeroOneElevenAndThree) {
  auto texture = *context_->create_texture(2, 2, Context3DTextureFormat::Bgra, false, 0);
  run(cmd::SetTextureAt{1, texture, false});
  run(cmd::SetShaders{program(kFs1Program)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  draw_quad();
  ASSERT_EQ(context_->draw_count(), 1u);
  std::vector<std::uint32_t> bindings;
  for (const auto& entry : context_->current_pipeline().last_entries()) bindings.push_back(entry.binding);
  EXPECT_EQ(bindings, (std::vector<std::uint32_t>{0, 1, 11, 3}));
}

// The counter passed to program() rises once for each translated stage, so a miss adds two and a
// hit adds nothing. The totals 4, 4 and 6 therefore read as two misses, a hit and one more miss.
TEST_F(CurrentPipelineTest, CacheKeepsTheTwoMostRecentCombinations) {
  int translations = 0;
  auto shared = program(kAnyKindProgram, {}, &translations);
  run(cmd::SetShaders{shared});
  flat_quad(-1, -1, 1, 1, 0.5f);
  auto flat = *context_->create_texture(2, 2, Context3DTextureFormat::Bgra, false, 0);
  auto cube = *context_->create_cube_texture(2, Context3DTextureFormat::Bgra, false, 0);

  // The shader samples no texture, yet the kind bound to slot 0 is part of the key, so the flat
  // and the cube texture give two combinations of the same program.
  run(cmd::SetTextureAt{0, flat, false});
  draw_quad();
  run(cmd::SetTextureAt{0, cube, true});
  draw_quad();
  EXPECT_EQ(translations, 4);  // two stages for each of two keys
  // Keys are listed from the least to the most recently used, here D2 and then Cube.
  ASSERT_EQ(shared->cached_keys().size(), 2u);
  EXPECT_EQ(shared->cached_keys()[0].texture_kinds[0], TextureKind::D2);
  EXPECT_EQ(shared->cached_keys()[1].texture_kinds[0], TextureKind::Cube);

  // This hit reorders the keys to Cube, D2. Without the reordering the third key would push out
  // D2, the one inserted first, and the check on keys[0] below would fail.
  run(cmd::SetTextureAt{0, flat, false});
  draw_quad();  // a hit, now the most recent
  EXPECT_EQ(translations, 4);
  run(cmd::SetTextureAt{0, std::nullopt});
  draw_quad();  // a third key evicts the cube one
  EXPECT_EQ(translations, 6);
  const auto keys = shared->cached_keys();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].texture_kinds[0], TextureKind::D2);
  EXPECT_EQ(keys[1].texture_kinds[0], TextureKind::Nothing);
  // Vertex formats belong to the key too: slot 0 holds the bound Float3 and a slot with no buffer
  // holds kNoAttribute.
  EXPECT_EQ(keys[1].vertex_attribute_formats[0], static_cast<std::uint8_t>(Context3DVertexBufferFormat::Float3));
  EXPECT_EQ(keys[1].vertex_attribute_formats[1], kNoAttribute);
}

TEST_F(CurrentPipelineTest, VertexLayoutsFollowTheBuffersInSlotOrder) {
  run(cmd::SetShaders{program(kThreeAttributeProgram)});
  // Five words a vertex and 15 floats make three vertices of 20 bytes. Buffer b has two words a
  // vertex, which gives its stride of 8.
  auto a = vertices(5, std::vector<float>(15, 0.0f));
  auto b = vertices(2, std::vector<float>(6, 0.0f));
  run(cmd::SetVertexBufferAt{0, cmd::VertexBufferBinding{a, 0, Context3DVertexBufferFormat::Float3}});
  run(cmd::SetVertexBufferAt{1, cmd::VertexBufferBinding{b, 0, Context3DVertexBufferFormat::Float2}});
  // The binding's offset counts 32-bit words, so 3 here becomes the byte offset 12 checked below.
  // Reusing buffer a after b is what puts its two attributes at slots 0 and 2.
  run(cmd::SetVertexBufferAt{2, cmd::VertexBufferBinding{a, 3, Context3DVertexBufferFormat::Float2}});
  run(cmd::DrawTriangles{indices({0, 1, 2}), 0, 1});
  ASSERT_EQ(context_->draw_count(), 1u);
  const auto& layouts = last().vertex.buffers;
  // Three attributes give two layouts because a buffer bound twice shares one. Layouts are ordered
  // by the first slot that uses the buffer: a from slot 0, then b from slot 1.
  ASSERT_EQ(layouts.size(), 2u);
  EXPECT_EQ(layouts[0].array_stride, 20u);
  ASSERT_EQ(layouts[0].attributes.size(), 2u);
  EXPECT_EQ(layouts[0].attributes[0].offset, 0u);
  EXPECT_EQ(layouts[0].attributes[1].offset, 12u);
  EXPECT_EQ(layouts[0].attributes[1].shader_location, 2u);
  EXPECT_EQ(layouts[1].array_stride, 8u);
  EXPECT_EQ(layouts[1].attributes[0].shader_location, 1u);
}

// The limit applies to what is bound, not to what the shader reads: the program uses va0 alone,
// but the attribute in slot 1 still counts towards the total.
TEST_F(CurrentPipelineTest, AttributesPastTheStrideRefuseTheDraw) {
  run(cmd::SetShaders{program(kAnyKindProgram)});
  // Four words make a 16-byte vertex. Float3 takes 12 bytes and Float2 takes 8, so the 20 bytes
  // bound do not fit.
  auto narrow = vertices(4, std::vector<float>(12, 0.0f));
  run(cmd::SetVertexBufferAt{0, cmd::VertexBufferBinding{narrow, 0, Context3DVertexBufferFormat::Float3}});
  run(cmd::SetVertexBufferAt{1, cmd::VertexBufferBinding{narrow, 3, Context3DVertexBufferFormat::Float2}});
  base::log::Capture capture("error");
  run(cmd::DrawTriangles{indices({0, 1, 2}), 0, 1});
  EXPECT_TRUE(capture.contains(LOG_TARGET_CONTEXT3D, base::log::Level::Error,
                               "Total size of bound vertex attributes 20 exceeds data_bytes_per_vertex 16"));
  EXPECT_EQ(context_->draw_count(), 0u);
  // Mended, the next draw builds again.
  run(cmd::SetVertexBufferAt{1, std::nullopt});
  // With slot 1 empty, 12 of the 16 bytes are used. The count goes from 0 to 1, so the refused
  // draw neither counted nor left the pipeline marked as built.
  run(cmd::DrawTriangles{indices({0, 1, 2}), 0, 1});
  EXPECT_EQ(context_->draw_count(), 1u);
}

// Works at the exact upper edge: 64 words of 4 bytes are 256 bytes, and a Float3 at word 61 covers
// words 61 to 63, ending on the last byte of the vertex.
TEST_F(CurrentPipelineTest, WidestVertexIsTwoHundredFiftySixBytes) {
  run(cmd::SetShaders{program(kAnyKindProgram)});
  auto wide = vertices(64, std::vector<float>(64 * 3, 0.0f));
  run(cmd::SetVertexBufferAt{0, cmd::VertexBufferBinding{wide, 61, Context3DVertexBufferFormat::Float3}});
  run(cmd::DrawTriangles{indices({0, 1, 2}), 0, 1});
  ASSERT_EQ(context_->draw_count(), 1u);
  EXPECT_EQ(last().vertex.buffers[0].array_stride, 256u);
}

TEST_F(CurrentPipelineTest, PrimitiveAndDepthState) {
  run(cmd::SetShaders{program(kAnyKindProgram)});
  flat_quad(-1, -1, 1, 1, 0.5f);
  run(cmd::SetCulling{Context3DTriangleFace::Back});
  draw_quad();
  EXPECT_EQ(last().primitive.front_face, ::gpu::FrontFace::Cw);
  EXPECT_EQ(last().primitive.cull_mode, ::gpu::CullMode::Back);
  EXPECT_FALSE(last().depth_stencil);  // no depth texture, no depth state

  // From here on errors are captured, so the message must come from the FrontAndBack draw and not
  // from the one before it.
  base::log::Capture capture("error");
  run(cmd::SetCulling{Context3DTriangleFace::FrontAndBack});
  draw_quad();
  EXPECT_TRUE(capture.contains(LOG_TARGET_CONTEXT3D, base::log::Level::Error, "FrontAndBack culling not supported!"));
  // The unsupported mode falls back to no culling and still builds a pipeline: a skipped build
  // would leave Back in the last descriptor.
  EXPECT_EQ(last().primitive.cull_mode, ::gpu::CullMode::None);

  // Depth state appears only once the back buffer has a depth texture, so it is configured again
  // before the depth test is set.
  run(cmd::ConfigureBackBuffer{4, 4, 0, true});
  run(cmd::SetDepthTest{false, Context3DCompareMode::Greater});
  draw_quad();
  // Has to be an ASSERT, since the checks after it dereference the optional state.
  ASSERT_TRUE(last().depth_stencil);
  EXPECT_EQ(last().depth_stencil->format, ::gpu::TextureFormat::Depth24PlusStencil8);
  EXPECT_FALSE(last().depth_stencil->depth_write_enabled);
  EXPECT_EQ(last().depth_stencil->depth_compare, ::gpu::CompareFunction::Greater);
}

// In each setting the second number is the wrap mode (0 clamps, 1 repeats) and the third is the
// filter (0 is nearest). Plain filters pick from the sampler array that bitmap fills also use.
TEST_F(CurrentPipelineTest, SamplerTable) {
  const BitmapSamplers& shared = descriptors().bitmap_samplers;
  EXPECT_EQ(context3d_sampler(descriptors(), {0, 0, 0}), shared.samplers[3]);
  EXPECT_EQ(context3d_sampler(descriptors(), {0, 1, 1}), shared.samplers[0]);
  EXPECT_EQ(context3d_sampler(descriptors(), {2, 2, 0}), shared.samplers[5]);
  EXPECT_EQ(context3d_sampler(descriptors(), {0, 3, 1}), shared.samplers[6]);
  // Filter 4 switches to the anisotropic table, keyed by 8 and the two address modes. Wrap 3
  // repeats one axis and clamps the other, wrap 1 repeats both and wrap 0 clamps both.
  EXPECT_EQ(context3d_sampler(descriptors(), {0, 3, 4}),
            shared.anisotropic.at({8, ::gpu::AddressMode::Repeat, ::gpu::AddressMode::ClampToEdge}));
  EXPECT_EQ(context3d_sampler(descriptors(), {0, 1, 4}),
            shared.anisotropic.at({8, ::gpu::AddressMode::Repeat, ::gpu::AddressMode::Repeat}));
  EXPECT_EQ(context3d_sampler(descriptors(), {0, 0, 4}),
            shared.anisotropic.at({8, ::gpu::AddressMode::ClampToEdge, ::gpu::AddressMode::ClampToEdge}));
}

// Settings are applied when the command runs, so the last writer wins. Both slots must be stored
// before SetShaders for the override to show.
TEST_F(CurrentPipelineTest, ProgramsDeclaredSamplersOverrideTheStoredOnes) {
  run(cmd::SetSamplerStateAt{0, Context3DWrapMode::Clamp, Context3DTextureFilter::Nearest});
  run(cmd::SetSamplerStateAt{1, Context3DWrapMode::Repeat, Context3DTextureFilter::Nearest});
  DeclaredSamplers declared{};
  // Only slot 0 is declared. Slot 1 stays undeclared and must keep its stored repeat and nearest,
  // {0, 1, 0}.
  declared[0] = SamplerSetting{0, 1, 1};
  run(cmd::SetShaders{program(kAnyKindProgram, declared)});
  EXPECT_EQ(context_->current_pipeline().sampler_states()[0], (SamplerSetting{0, 1, 1}));
  EXPECT_EQ(context_->current_pipeline().sampler_states()[1], (SamplerSetting{0, 1, 0}));
  // A later SetSamplerStateAt wins again.
  run(cmd::SetSamplerStateAt{0, Context3DWrapMode::Clamp, Context3DTextureFilter::Nearest});
  EXPECT_EQ(context_->current_pipeline().sampler_states()[0], (SamplerSetting{0, 0, 0}));
}

}  // namespace
}  // namespace render::gpu
