// The shader set drawn on the headless device, one pixel at a time, against the
// arithmetic the shaders promise (within one step of 255).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "render/gpu/buffer_pool.hpp"
#include "render/gpu/mesh.hpp"
#include "support/descriptors_fixture.hpp"

namespace render::gpu {
namespace {

using ::gpu::TextureFormat;
using ::gpu::TextureUsage;
using ::gpu::testing::Rgba;

// Channels run from 0 to 1. Whether the colour is multiplied by alpha depends on the use: texels
// and expected pixels are premultiplied.
struct Color4 {
  float r, g, b, a;
};

Color4 premultiplied(float r, float g, float b, float a) { return {r * a, g * a, b * a, a}; }

std::array<std::uint8_t, 4> bytes_of(Color4 c) {
  // Clamping comes before the cast, since a float outside the byte range has no defined
  // conversion. Halves round away from zero: 0.5 × 255 = 127.5 becomes 128.
  auto q = [](float x) { return static_cast<std::uint8_t>(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f)); };
  return {q(c.r), q(c.g), q(c.b), q(c.a)};
}
// Turns stored bytes back into the values a shader samples, so a CPU formula starts from the same
// rounded numbers as the GPU: 0.48 is stored as 122 and comes back as about 0.478.
Color4 from_bytes(std::array<std::uint8_t, 4> b) {
  return {b[0] / 255.0f, b[1] / 255.0f, b[2] / 255.0f, b[3] / 255.0f};
}

void expect_near(Rgba actual, Color4 expected, const std::string& what) {
  // The expected colour is rounded to bytes first, so the tolerance of 1 is counted in whole
  // steps: an expected 0.5 is 128 and accepts 127 to 129.
  const std::array<std::uint8_t, 4> e = bytes_of(expected);
  const std::array<int, 4> a = {actual.r, actual.g, actual.b, actual.a};
  for (int i = 0; i < 4; ++i) {
    EXPECT_LE(std::abs(a[i] - int(e[i])), 1)
        << what << ": channel " << i << " is " << a[i] << ", expected " << int(e[i]);
  }
}

class ShaderTest : public testing::DescriptorsTest {
protected:
  void SetUp() override {
    testing::DescriptorsTest::SetUp();
    if (HasFatalFailure()) return;
    // One sample and Rgba8Unorm have to match the target that draw() renders into, because a
    // pipeline works just with attachments of its own format and sample count.
    auto set = descriptors().pipelines(1, TextureFormat::Rgba8Unorm);
    ASSERT_TRUE(set) << set.error().message;
    pipelines_ = *set;
  }

  ::gpu::Texture texel_texture(std::vector<std::array<std::uint8_t, 4>> texels,
                               TextureFormat format = TextureFormat::Rgba8Unorm) {
    std::vector<std::uint8_t> data;
    // The texels are laid end to end as one row, so the texture is as wide as the list is long and
    // one texel high.
    for (const auto& t : texels) data.insert(data.end(), t.begin(), t.end());
    return OSTREL_GPU_OK(device().create_texture_with_data(queue(),
                                                           {"texels",
                                                            {static_cast<std::uint32_t>(texels.size()), 1, 1},
                                                            1,
                                                            1,
                                                            ::gpu::TextureDimension::D2,
                                                            format,
                                                            TextureUsage::TextureBinding | TextureUsage::CopyDst,
                                                            {}},
                                                           std::as_bytes(std::span<const std::uint8_t>(data))));
  }
  ::gpu::TextureView view(const ::gpu::Texture& texture) { return OSTREL_GPU_OK(texture.create_view()); }

  // Per-draw transforms: the unit quad scaled to the target, then the colour transform.
  ::gpu::BindGroup transforms(std::uint32_t width, std::uint32_t height, Color4 mult = {1, 1, 1, 1},
                              Color4 add = {0, 0, 0, 0}) {
    // The first 16 floats are a 4 × 4 matrix by columns that scales x by the width and y by the
    // height; the multiplier and the addition follow. For a 2 × 1 target the diagonal is 2, 1, 1,
    // 1. The order has to stay as it is, since the shader reads the buffer by position.
    const std::vector<float> data = {
        float(width), 0,      0,      0,      0,     float(height), 0,     0,    0, 0, 1, 0, 0, 0, 0, 1,
        mult.r,       mult.g, mult.b, mult.a, add.r, add.g,         add.b, add.a};
    ::gpu::Buffer buffer = OSTREL_GPU_OK(
        device().create_buffer_init({"transforms", ::gpu::testing::bytes_of(data), ::gpu::BufferUsage::Uniform}));
    // The bound size is 24 floats × 4 bytes = 96, so a field added to the data above needs a
    // larger size here.
    return OSTREL_GPU_OK(device().create_bind_group(
        {"transforms", descriptors().bind_layouts.transforms, {{0, ::gpu::BufferBinding{buffer, 0, 96}}}}));
  }
  ::gpu::Buffer uniform(const std::vector<float>& data) {
    return OSTREL_GPU_OK(
        device().create_buffer_init({"uniform", ::gpu::testing::bytes_of(data), ::gpu::BufferUsage::Uniform}));
  }
  template <class T>
  ::gpu::Buffer uniform_of(const T& value) {
    // The object's bytes go to the GPU as they are, so T has to be plain data laid out exactly as
    // the shader's uniform.
    return OSTREL_GPU_OK(device().create_buffer_init(
        {"uniform", std::as_bytes(std::span<const T>(&value, 1)), ::gpu::BufferUsage::Uniform}));
  }

  ::gpu::BindGroup bitmap_group(const ::gpu::Texture& texture, const ::gpu::Sampler& sampler) {
    // The texture transform is the quad's shared one, so callers vary just the texture and the
    // sampler.
    return OSTREL_GPU_OK(device().create_bind_group(
        {"bitmap",
         descriptors().bind_layouts.bitmap,
         {{0, ::gpu::BufferBinding{descriptors().quad.texture_transforms, 0, 64}}, {1, view(texture)}, {2, sampler}}}));
  }

  struct Pass {
    // The pipeline and the vertices are borrowed pointers; what they point to has to live until
    // draw() returns.
    const ::gpu::RenderPipeline* pipeline;
    std::vector<::gpu::BindGroup> groups;  // from group 1 on (group 0 is the globals)
    // Null selects the quad's plain position vertices. A pipeline whose vertices also carry a
    // colour needs its own buffer here.
    const ::gpu::Buffer* vertices = nullptr;
    // One pass that sets this gives the whole render pass a stencil attachment, so passes with and
    // without stencil pipelines cannot be mixed in one draw() call.
    bool stencil = false;
  };

  // Clears a target, draws the quad with each pass, reads the pixels back.
  std::vector<Rgba> draw(std::uint32_t width, Color4 clear, const std::vector<Pass>& passes) {
    ::gpu::Texture target = this->target(width, 1);
    ::gpu::TextureView target_view = view(target);
    TexturePool pool;
    auto globals = OSTREL_GPU_OK(pool.globals(descriptors(), width, 1));
    std::optional<::gpu::TextureView> stencil_view;
    ::gpu::CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    ::gpu::RenderPassDescriptor descriptor;
    // Clearing to a chosen colour lets a test give the destination of a fixed-function blend, or a
    // background on which a missing write shows.
    descriptor.color_attachments.push_back(::gpu::RenderPassColorAttachment{
        target_view, std::nullopt, ::gpu::LoadOp::Clear, {clear.r, clear.g, clear.b, clear.a}, ::gpu::StoreOp::Store});
    if (std::any_of(passes.begin(), passes.end(), [](const Pass& p) { return p.stencil; })) {
      ::gpu::Texture stencil = OSTREL_GPU_OK(device().create_texture({"stencil",
                                                                      {width, 1, 1},
                                                                      1,
                                                                      1,
                                                                      ::gpu::TextureDimension::D2,
                                                                      TextureFormat::Stencil8,
                                                                      TextureUsage::RenderAttachment,
                                                                      {}}));
      stencil_view = view(stencil);
      // The stencil starts at 0, the same value as the reference set for each pass below, so the
      // starting state of a mask test is known.
      descriptor.depth_stencil_attachment = ::gpu::RenderPassDepthStencilAttachment{
          *stencil_view, std::nullopt, ::gpu::StencilOperations{::gpu::LoadOp::Clear, 0, ::gpu::StoreOp::Store}};
    }
    {
      ::gpu::RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(descriptor));
      for (const Pass& p : passes) {
        pass.set_pipeline(*p.pipeline);
        pass.set_bind_group(0, globals->bind_group);
        const std::uint32_t zero = 0;
        for (std::size_t i = 0; i < p.groups.size(); ++i) {
          // Group 1, the transforms, takes one dynamic offset, so a single 0 is passed for it. The
          // groups after it get an empty list, because the number of offsets has to equal the
          // number of dynamic bindings in the layout.
          pass.set_bind_group(static_cast<std::uint32_t>(i + 1), p.groups[i],
                              i == 0 ? std::span<const std::uint32_t>(&zero, 1) : std::span<const std::uint32_t>());
        }
        pass.set_vertex_buffer(0, p.vertices ? *p.vertices : descriptors().quad.vertices_pos);
        pass.set_index_buffer(descriptors().quad.indices, ::gpu::IndexFormat::Uint32);
        pass.set_stencil_reference(0);
        pass.draw_indexed(6);
      }
      // The pass has to end before the encoder can be finished, and the work has to be submitted
      // before the pixels are read back.
      pass.end();
    }
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    return read_rgba(target);
  }

  const Pipelines& pipelines() { return *pipelines_; }
  // Sharing ownership of the set keeps the pipelines alive while passes hold raw pointers to them.
  std::shared_ptr<const Pipelines> pipelines_;
};

TEST_F(ShaderTest, ATransparentTexelStaysTransparentUnderAnAddition) {
  // The opaque black texel beside it shows that the addition is applied.
  ::gpu::Texture texture = texel_texture({{0, 0, 0, 0}, {0, 0, 0, 255}});
  auto pixels = draw(2, {0, 0, 0, 0},
                     {{&OSTREL_GPU_OK(pipelines().bitmap(PipelineBlend::Normal))->stencilless(),
                       {transforms(2, 1, {1, 1, 1, 1}, {0.5, 0.5, 0.5, 0.5}),
                        bitmap_group(texture, descriptors().bitmap_samplers.clamp_nearest())}}});
  // This is an exact comparison with no tolerance: the addition of 0.5 to each channel must be
  // skipped entirely where alpha is 0.
  EXPECT_EQ(pixels[0], (Rgba{0, 0, 0, 0}));
  // Black plus 0.5 gives 0.5, and the alpha of 1.5 is clamped to 1.
  expect_near(pixels[1], {0.5, 0.5, 0.5, 1}, "opaque texel");
}

// Half-transparent grey doubled: clamped before the alpha multiply, or after it.
TEST_F(ShaderTest, LateSaturationClampsAfterTheAlphaMultiply) {
  ::gpu::Texture texture = texel_texture({{128, 128, 128, 128}});
  auto group = [&] { return bitmap_group(texture, descriptors().bitmap_samplers.clamp_nearest()); };
  // The texel is white at half alpha, stored premultiplied. Doubling its unmultiplied colour gives
  // 2, the clamp brings it to 1, and the multiply by 128 / 255 leaves about 0.5.
  auto early = draw(1, {0, 0, 0, 0},
                    {{&OSTREL_GPU_OK(pipelines().bitmap(PipelineBlend::Normal))->stencilless(),
                      {transforms(1, 1, {2, 2, 2, 1}), group()}}});
  expect_near(early[0], {0.5, 0.5, 0.5, 128 / 255.0f}, "without late saturation");
  // bitmap_opaque saturates late and never writes alpha.
  auto late = draw(1, {0, 0, 0, 0.2f},
                   {{OSTREL_GPU_OK(pipelines().bitmap_opaque()), {transforms(1, 1, {2, 2, 2, 1}), group()}}});
  // Here 2 × 128 / 255 is about 1 when the clamp comes, so the colour reaches full white. The
  // alpha of 0.2 is what the target was cleared to.
  expect_near(late[0], {1, 1, 1, 0.2f}, "with late saturation");
}

TEST_F(ShaderTest, GradientSpreadsMapTBeforeTheRamp) {
  tessellator::Gradient black_to_white;
  // With black at 0 and white at 255, entry n of the ramp is grey n. The colour that is read back
  // is therefore the t that was looked up.
  black_to_white.records = {{0, swf::Color{0, 0, 0, 255}}, {255, swf::Color{255, 255, 255, 255}}};
  const auto ramp_bytes = gradient_ramp(black_to_white);
  std::vector<std::array<std::uint8_t, 4>> texels(256);
  for (std::size_t i = 0; i < 256; ++i)
    texels[i] = {ramp_bytes[i * 4], ramp_bytes[i * 4 + 1], ramp_bytes[i * 4 + 2], ramp_bytes[i * 4 + 3]};
  ::gpu::Texture ramp = texel_texture(texels);
  struct Case {
    std::int32_t repeat;
    float t;
    float expected;
  };
  // Mode 2 mirrors: 1.5 gives 0.5 either way, but -0.25 gives 0.25 where wrapping would give 0.75.
  // Mode 3 wraps, 1.25 to 0.25, where mirroring would give 0.75. Mode 1 clamps 1.5 to 1.
  for (const Case c : {Case{2, 1.5f, 0.5f}, Case{2, -0.25f, 0.25f}, Case{3, 1.25f, 0.25f}, Case{1, 1.5f, 1.0f}}) {
    // u is t everywhere: the matrix's third column alone.
    TextureTransforms matrix = texture_transforms({0, 0, 0, 0, 0, 0, c.t, 0, 1});
    // The record is bound as 16 bytes below, so its four fields have to stay four bytes each.
    Gradient record{0, 1, c.repeat, 0};
    ::gpu::BindGroup group = OSTREL_GPU_OK(
        device().create_bind_group({"gradient",
                                    descriptors().bind_layouts.gradient,
                                    {{0, ::gpu::BufferBinding{uniform_of(matrix), 0, 64}},
                                     {1, ::gpu::BufferBinding{uniform_of(record), 0, 16}},
                                     {2, view(ramp)},
                                     {3, descriptors().bitmap_samplers.for_fill(false, true)}}}));
    auto pixels = draw(1, {0, 0, 0, 0},
                       {{&OSTREL_GPU_OK(pipelines().gradient())->stencilless(), {transforms(1, 1), group}}});
    expect_near(pixels[0], {c.expected, c.expected, c.expected, 1},
                "spread " + std::to_string(c.repeat) + " at " + std::to_string(c.t));
  }
}

TEST_F(ShaderTest, SubtractTakesTheSourceFromTheDestination) {
  ::gpu::Texture texture = texel_texture({{77, 77, 77, 255}});
  // The destination is 204 and the source 77, so the result is 127. Subtracting the other way
  // round would go below zero and clamp to black, which makes the direction visible.
  auto pixels = draw(1, {204 / 255.0, 204 / 255.0, 204 / 255.0, 1},
                     {{&OSTREL_GPU_OK(pipelines().bitmap(PipelineBlend::Subtract))->stencilless(),
                       {transforms(1, 1), bitmap_group(texture, descriptors().bitmap_samplers.clamp_nearest())}}});
  expect_near(pixels[0], {127 / 255.0f, 127 / 255.0f, 127 / 255.0f, 1}, "0.8 - 0.3");
}

// The blend modes, computed on the CPU from the same bytes.
Color4 blend_on_cpu(ComplexBlend mode, Color4 s, Color4 d) {
  // Takes the alpha back out of a premultiplied channel. A transparent pixel has no colour to
  // recover, so it gives 0 and avoids a division by zero.
  auto un = [](float c, float a) { return a > 0 ? c / a : 0.0f; };
  const std::array<float, 3> S = {un(s.r, s.a), un(s.g, s.a), un(s.b, s.a)};
  const std::array<float, 3> D = {un(d.r, d.a), un(d.g, d.a), un(d.b, d.a)};
  const std::array<float, 3> sc = {s.r, s.g, s.b};
  const std::array<float, 3> dc = {d.r, d.g, d.b};
  // Alpha and Erase use nothing of the source but its alpha, and act on the premultiplied
  // destination. A source alpha of 0.8 keeps 0.8 of it in Alpha and 0.2 in Erase.
  if (mode == ComplexBlend::Alpha) return {d.r * s.a, d.g * s.a, d.b * s.a, s.a * d.a};
  if (mode == ComplexBlend::Erase) return {d.r * (1 - s.a), d.g * (1 - s.a), d.b * (1 - s.a), (1 - s.a) * d.a};
  if (mode == ComplexBlend::Multiply && d.a == 0) return s;
  std::array<float, 3> out{};
  for (int i = 0; i < 3; ++i) {
    float b = 0;
    switch (mode) {
      case ComplexBlend::Multiply: b = S[i] * D[i]; break;
      case ComplexBlend::Lighten: b = std::max(S[i], D[i]); break;
      case ComplexBlend::Darken: b = std::min(S[i], D[i]); break;
      case ComplexBlend::Difference: b = std::abs(D[i] - S[i]); break;
      case ComplexBlend::Invert: b = 1 - D[i]; break;
      // Overlay chooses its branch by the destination and HardLight by the source; the two
      // formulas are the same. For S 0.2 and D 0.7, Overlay gives 1 - 2 × 0.3 × 0.8 = 0.52 and
      // HardLight gives 2 × 0.2 × 0.7 = 0.28.
      case ComplexBlend::Overlay: b = D[i] <= 0.5f ? 2 * S[i] * D[i] : 1 - 2 * (1 - D[i]) * (1 - S[i]); break;
      case ComplexBlend::HardLight: b = S[i] <= 0.5f ? 2 * S[i] * D[i] : 1 - 2 * (1 - D[i]) * (1 - S[i]); break;
      // Alpha and Erase have returned before the loop, so they do not come here with b at 0.
      default: break;
    }
    // The sum is the source where there is no destination, the destination where there is no
    // source, and b where both overlap. For Multiply with S 0.6, D 0.3 and alphas 0.8 and 0.5, b
    // is 0.18 and the channel is 0.48 × 0.5 + 0.15 × 0.2 + 0.4 × 0.18 = 0.342.
    out[i] = sc[i] * (1 - d.a) + dc[i] * (1 - s.a) + s.a * d.a * b;
  }
  return {out[0], out[1], out[2], s.a + d.a * (1 - s.a)};
}

class BlendTest : public ShaderTest {
protected:
  // Source and destination as one-texel textures; the target starts as `clear`.
  Rgba blend(ComplexBlend mode, std::array<std::uint8_t, 4> s, std::array<std::uint8_t, 4> d, Color4 clear) {
    ::gpu::Texture parent = texel_texture({d});
    ::gpu::Texture current = texel_texture({s});
    ::gpu::BindGroup group = OSTREL_GPU_OK(device().create_bind_group(
        {"blend",
         descriptors().bind_layouts.blend,
         {{0, view(parent)}, {1, view(current)}, {2, descriptors().bitmap_samplers.clamp_nearest()}}}));
    // The shader reads the destination from the parent texture, not from the target. The clear
    // colour is thus a separate input, and it shows through where the shader contributes nothing.
    return draw(1, clear,
                {{&OSTREL_GPU_OK(pipelines().complex_blend(mode))->stencilless(), {transforms(1, 1), group}}})[0];
  }
};

// The tests index this list with the numeric value of the mode, so its order and length have to
// follow ComplexBlend.
constexpr std::array<const char*, 9> kBlendNames = {"Multiply", "Lighten", "Darken",  "Difference", "Invert",
                                                    "Alpha",    "Erase",   "Overlay", "HardLight"};

TEST_F(BlendTest, EveryModeMatchesItsFormula) {
  // D is 0.3, 0.7, 0.5: both sides of 0.5 for Overlay; S 0.6, 0.2, 0.9 for HardLight.
  const auto s = bytes_of(premultiplied(0.6f, 0.2f, 0.9f, 0.8f));
  const auto d = bytes_of(premultiplied(0.3f, 0.7f, 0.5f, 0.5f));
  for (std::size_t i = 0; i < kComplexBlendCount; ++i) {
    const auto mode = static_cast<ComplexBlend>(i);
    // The CPU side starts from the rounded bytes, not from the exact fractions, so the rounding of
    // the inputs does not use up the tolerance of one step.
    expect_near(blend(mode, s, d, {0, 0, 0, 0}), blend_on_cpu(mode, from_bytes(s), from_bytes(d)), kBlendNames[i]);
  }
}

TEST_F(BlendTest, MultiplyOverATransparentDestinationShowsTheSource) {
  const auto s = bytes_of(premultiplied(0.6f, 0.2f, 0.9f, 0.8f));
  // Without a destination there is nothing to multiply with. A plain product would turn the pixel
  // black, while here the source has to come through with its own alpha.
  expect_near(blend(ComplexBlend::Multiply, s, {0, 0, 0, 0}, {0, 0, 0, 0}), from_bytes(s), "Multiply");
}

TEST_F(BlendTest, ATransparentSourceKeepsTheDestinationInEveryMode) {
  const Color4 kept{0.25f, 0.5f, 0.75f, 1.0f};
  for (std::size_t i = 0; i < kComplexBlendCount; ++i) {
    // The parent texel (10, 20, 30, 40) differs on purpose from the colour in the target. Getting
    // the target's colour back shows that the shader left it alone and did not write a copy of the
    // parent.
    const Rgba pixel = blend(static_cast<ComplexBlend>(i), {0, 0, 0, 0}, {10, 20, 30, 40}, kept);
    expect_near(pixel, kept, kBlendNames[i]);
  }
}

TEST_F(ShaderTest, StencilWritingStatesWriteNoColour) {
  struct Case {
    // Says whether the state should let the quad's colour reach the target.
    MaskState state;
    bool writes;
  };
  for (const Case c : {Case{MaskState::DrawMaskStencil, false}, Case{MaskState::ClearMaskStencil, false},
                       Case{MaskState::DrawMaskedContent, true}, Case{MaskState::NoMask, true}}) {
    // The stencil flag is set for all four states, NoMask included, because the pipelines chosen
    // by mask state are drawn with a stencil attachment.
    auto pixels = draw(1, {0, 0, 1, 1},
                       {{OSTREL_GPU_OK(OSTREL_GPU_OK(pipelines().color())->for_mask_state(c.state)),
                         {transforms(1, 1)},
                         &descriptors().quad.vertices_pos_color,
                         true}});
    // The quad's coloured vertices are white and the clear is blue, so each result says plainly
    // whether colour was written.
    EXPECT_EQ(pixels[0], (c.writes ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 255, 255})) << "mask state " << int(c.state);
  }
}

// The filter modules draw with layouts of their own (group 0 only).
class FilterShaderTest : public ShaderTest {
protected:
  ::gpu::RenderPipeline filter_pipeline(ShaderId id, const ::gpu::BindGroupLayout& layout) {
    ::gpu::PipelineLayout pipeline_layout = OSTREL_GPU_OK(device().create_pipeline_layout({"filter", {layout}}));
    ::gpu::RenderPipelineDescriptor d{.layout = pipeline_layout,
                                      .vertex = {.module = descriptors().shaders.module(id)},
                                      .fragment = ::gpu::FragmentState{.module = descriptors().shaders.module(id)}};
    // A vertex is 16 bytes: two pairs of floats, at offsets 0 and 8, for shader locations 0 and 1.
    // This has to match the quad's filter_vertices, which run_filter() binds.
    d.vertex.buffers.push_back({16,
                                ::gpu::VertexStepMode::Vertex,
                                {{::gpu::VertexFormat::Float32x2, 0, 0}, {::gpu::VertexFormat::Float32x2, 8, 1}}});
    // There is no blend state, so the shader's output replaces the target's pixel and can be
    // compared directly. The format has to be that of the target in run_filter().
    d.fragment->targets.push_back(
        ::gpu::ColorTargetState{TextureFormat::Rgba8Unorm, std::nullopt, ::gpu::ColorWrites::All});
    return OSTREL_GPU_OK(device().create_render_pipeline(d));
  }

  std::vector<Rgba> run_filter(std::uint32_t width, const ::gpu::RenderPipeline& pipeline,
                               const ::gpu::BindGroup& group) {
    ::gpu::Texture target = this->target(width, 1);
    ::gpu::CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    ::gpu::RenderPassDescriptor descriptor;
    descriptor.color_attachments.push_back(::gpu::RenderPassColorAttachment{
        view(target), std::nullopt, ::gpu::LoadOp::Clear, {0, 0, 0, 0}, ::gpu::StoreOp::Store});
    {
      ::gpu::RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(descriptor));
      pass.set_pipeline(pipeline);
      pass.set_bind_group(0, group);
      // Filters take their own vertex buffer with two attributes, but share the index buffer with
      // the ordinary quad.
      pass.set_vertex_buffer(0, descriptors().quad.filter_vertices);
      pass.set_index_buffer(descriptors().quad.indices, ::gpu::IndexFormat::Uint32);
      pass.draw_indexed(6);
      pass.end();
    }
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    return read_rgba(target);
  }

  ::gpu::BindGroupLayout layout(std::vector<::gpu::BindGroupLayoutEntry> entries) {
    return OSTREL_GPU_OK(device().create_bind_group_layout({"filter", std::move(entries)}));
  }
};

::gpu::BindGroupLayoutEntry texture_entry(std::uint32_t binding) {
  return {binding, ::gpu::ShaderStages::Fragment, ::gpu::TextureBindingLayout{}};
}
::gpu::BindGroupLayoutEntry sampler_entry(std::uint32_t binding) {
  return {binding, ::gpu::ShaderStages::Fragment, ::gpu::SamplerBindingLayout{}};
}
::gpu::BindGroupLayoutEntry uniform_entry(std::uint32_t binding) {
  // The block is visible to both stages, so the same entry serves a module whichever of its stages
  // reads the parameters.
  return {binding, ::gpu::ShaderStages::VertexFragment, ::gpu::BufferBindingLayout{}};
}

TEST_F(FilterShaderTest, AColourMatrixLeavesATransparentPixelWithoutColour) {
  // Binding numbers and kinds have to agree with the module's declarations, or the pipeline cannot
  // be created.
  auto group_layout = layout({texture_entry(0), sampler_entry(1), uniform_entry(2)});
  auto pipeline = filter_pipeline(ShaderId::color_matrix_filter, group_layout);
  // Identity colour rows; alpha gains 255, so the pixel shows what its colour became.
  const std::vector<float> matrix = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 255};
  ::gpu::Texture source = texel_texture({{0, 0, 0, 0}});
  ::gpu::BindGroup group = OSTREL_GPU_OK(
      device().create_bind_group({"colour matrix",
                                  group_layout,
                                  {{0, view(source)},
                                   {1, descriptors().bitmap_samplers.clamp_nearest()},
                                   {2, ::gpu::BufferBinding{uniform(matrix), 0, 80}}}}));
  // Alpha goes from 0 to full through the added 255, which would make any stray colour visible.
  // The matrix has four rows of five floats, 80 bytes in all.
  EXPECT_EQ(run_filter(1, pipeline, group)[0], (Rgba{0, 0, 0, 255}));
}

// Mirrors the filter's uniform block byte for byte: 16 for the colour, 8 for the two integers, 24
// for scales and sizes, 16 for offsets and view scales. Reordering fields would feed the shader
// wrong values without an error.
struct DisplacementArgs {
  float color[4] = {0, 0, 0, 0};
  std::uint32_t components = 0;
  std::uint32_t mode = 1;
  float scale_x = 0, scale_y = 0, source_width = 0, source_height = 0, map_width = 0, map_height = 0;
  float offset_x = 0, offset_y = 0, viewscale_x = 1, viewscale_y = 1;
};
// The bind group below binds exactly 64 bytes, so padding or a new field has to stop the build
// here.
static_assert(sizeof(DisplacementArgs) == 64);

TEST_F(FilterShaderTest, ADisplacementChannelCodeOutsideTheFourMovesNothing) {
  auto group_layout = layout(
      {texture_entry(0), texture_entry(1), sampler_entry(2), sampler_entry(3), uniform_entry(4)});
  auto pipeline = filter_pipeline(ShaderId::displacement_map_filter, group_layout);
  ::gpu::Texture source = texel_texture({{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}});
  // Full red and green everywhere: code 1 pushes x by (255 - 128) × 4 / 256, about two pixels.
  ::gpu::Texture map = texel_texture({{255, 255, 0, 255}, {255, 255, 0, 255}, {255, 255, 0, 255}, {255, 255, 0, 255}});
  auto run = [&](std::uint32_t x_code) {
    DisplacementArgs args;
    // The x code sits in the second byte and the y code in the lowest. For x code 1 the value is
    // 256 + 3 = 259. The y code stays 3, so the two runs differ in x alone.
    args.components = (x_code << 8) | 3;
    args.scale_x = args.scale_y = 4;
    args.source_width = args.map_width = 4;
    // One row is enough, since just the horizontal shift is under test.
    args.source_height = args.map_height = 1;
    ::gpu::BindGroup group = OSTREL_GPU_OK(
        device().create_bind_group({"displacement",
                                    group_layout,
                                    {{0, view(source)},
                                     {1, view(map)},
                                     {2, descriptors().bitmap_samplers.clamp_nearest()},
                                     {3, descriptors().bitmap_samplers.clamp_nearest()},
                                     {4, ::gpu::BufferBinding{uniform_of(args), 0, 64}}}}));
    return run_filter(4, pipeline, group);
  };
  const std::vector<Rgba> source_pixels = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  // The map is at full red and green here too, so a code 3 that was taken for one of those
  // channels would shift the row.
  EXPECT_EQ(run(3), source_pixels);
  // The shift is 127 × 4 / 256, about 1.98. The centre of pixel 0 at 0.5 moves to about 2.48,
  // which nearest sampling finds in texel 2, the blue one.
  EXPECT_EQ(run(1)[0], (Rgba{0, 0, 255, 255}));  // the control: red moves it
}

}  // namespace
}  // namespace render::gpu
