/*
 * Turns an assembled Pixel Bender program into pixels that a test can compare. A test gives its
 * Assembler to parsed, translates the shader itself and passes the result with a DrawInputs to
 * draw, or to compiles when building the modules is enough. The bind group, buffer sizes and
 * vertex layout are written out here by hand, so they must change together with what
 * translate_pixel_bender declares. Parse and compile errors are recorded on the running test while
 * the helper returns an empty value, so callers check the result before indexing it. Pipeline,
 * buffers and textures are made anew in each draw; only the fixture's device and queue are shared.
 */
#pragma once
// Draws a translated Pixel Bender shader on the headless device, the way the
// backend binds it: samplers 0 (nearest) and 1 (linear), the two parameter
// buffers, the zeroing mode and the textures at 6 + index; a full-target quad
// through the filter vertex module into an rgba32float target.
#include <array>
#include <vector>

#include "assembler.hpp"
#include "gpu_test_support.hpp"
#include "render/pixel_bender/parser.hpp"
#include "render/pixel_bender_gpu/translate.hpp"
#include "render/shader_ir/compile.hpp"

namespace render::pixel_bender::testing {

using Pixel = std::array<float, 4>;

// The assembled shader, parsed without validation (a parse error fails the test).
inline PixelBenderShader parsed(const Assembler& a) {
  auto s = parse_shader(a.bytes(), false);
  EXPECT_TRUE(s) << s.error().message();
  // EXPECT_TRUE does not leave the function, so a failed parse still needs a value to return. The
  // caller goes on with an empty shader and the failure stays recorded.
  return s ? *s : PixelBenderShader{};
}

// index is the shader's texture index and also the offset from kTextureBinding, so it must match a
// declared texture and differ between the textures of one draw. rgba needs width × height × 4
// bytes, 16 for a 2 × 2 texture.
struct TestTexture {
  std::uint8_t index = 0;
  std::uint32_t width = 1, height = 1;
  std::vector<std::uint8_t> rgba;  // rgba8unorm texels, rows top to bottom
};

// Parameters are laid out by slot, four elements each: slot n starts at element 4n, in floats and
// in ints alike. width and height are the size of the target, not of a texture.
struct DrawInputs {
  std::vector<float> floats;  // padded with zeros to the buffer's size
  std::vector<std::int32_t> ints;
  bool zeroing = false;
  std::vector<TestTexture> textures;
  std::uint32_t width = 1, height = 1;
};

class ShaderDrawingTest : public ::gpu::testing::GpuTest {
protected:
  // Compiles both modules on the device (an error fails the test).
  bool compiles(const TranslatedShader& t) {
    auto vertex = shader_ir::compile(device(), t.vertex, "pixel bender vertex");
    auto fragment = shader_ir::compile(device(), t.fragment, "pixel bender fragment");
    // Both modules are compiled before either is checked, so one run can report both errors.
    if (!vertex) ADD_FAILURE() << vertex.error().message;
    if (!fragment) ADD_FAILURE() << fragment.error().message;
    return vertex && fragment;
  }

  // The target's pixels, rows top to bottom; empty when something failed.
  std::vector<Pixel> draw(const TranslatedShader& t, const DrawInputs& in) {
    using namespace ::gpu;
    auto vertex = shader_ir::compile(device(), t.vertex, "pixel bender vertex");
    auto fragment = shader_ir::compile(device(), t.fragment, "pixel bender fragment");
    if (!vertex || !fragment) {
      ADD_FAILURE() << (vertex ? fragment.error().message : vertex.error().message);
      return {};
    }
    // The bind group entries below must supply these same binding numbers with matching kinds. A
    // binding added to the translated module needs a line in both lists.
    std::vector<BindGroupLayoutEntry> layout_entries = {
        {0, ShaderStages::Fragment, SamplerBindingLayout{}},
        {1, ShaderStages::Fragment, SamplerBindingLayout{}},
        {2, ShaderStages::Fragment, SamplerBindingLayout{}},
        {kFloatParametersBinding, ShaderStages::Fragment, BufferBindingLayout{}},
        {kIntParametersBinding, ShaderStages::Fragment, BufferBindingLayout{}},
        {kZeroedOutOfRangeBinding, ShaderStages::Fragment, BufferBindingLayout{}}};
    for (const TestTexture& tex : in.textures) {
      layout_entries.push_back({kTextureBinding + tex.index, ShaderStages::Fragment, TextureBindingLayout{}});
    }
    BindGroupLayout group_layout = OSTREL_GPU_OK(device().create_bind_group_layout({"pixel bender", layout_entries}));

    std::vector<float> floats = in.floats;
    // The translator gives sizes in bytes, hence the division: 80 bytes are 20 floats. Taking the
    // larger size keeps surplus inputs and fills missing ones with zeros, so a test without
    // parameters still binds a full slot.
    floats.resize(std::max<std::size_t>(floats.size(), t.float_parameters_size / 4));
    std::vector<std::int32_t> ints = in.ints;
    ints.resize(std::max<std::size_t>(ints.size(), t.int_parameters_size / 4));
    // Only the first float carries the flag; the other three fill the 16 bytes that are bound
    // below.
    const std::vector<float> mode = {in.zeroing ? 1.0f : 0.0f, 0, 0, 0};
    Buffer float_buffer = OSTREL_GPU_OK(
        device().create_buffer_init({"floats", ::gpu::testing::bytes_of(floats), BufferUsage::Uniform}));
    Buffer int_buffer = OSTREL_GPU_OK(
        device().create_buffer_init({"ints", ::gpu::testing::bytes_of(ints), BufferUsage::Uniform}));
    Buffer mode_buffer = OSTREL_GPU_OK(
        device().create_buffer_init({"mode", ::gpu::testing::bytes_of(mode), BufferUsage::Uniform}));
    ::gpu::Sampler nearest = OSTREL_GPU_OK(device().create_sampler({}));
    SamplerDescriptor linear_descriptor;
    linear_descriptor.mag_filter = linear_descriptor.min_filter = FilterMode::Linear;
    ::gpu::Sampler linear = OSTREL_GPU_OK(device().create_sampler(linear_descriptor));

    std::vector<BindGroupEntry> entries = {{0, nearest},
                                           {1, linear},
                                           {2, nearest},
                                           {kFloatParametersBinding, BufferBinding{float_buffer, 0, floats.size() * 4}},
                                           {kIntParametersBinding, BufferBinding{int_buffer, 0, ints.size() * 4}},
                                           {kZeroedOutOfRangeBinding, BufferBinding{mode_buffer, 0, 16}}};
    // Keeps the textures for the rest of the function, past the submission that samples them.
    std::vector<Texture> textures;
    for (const TestTexture& tex : in.textures) {
      textures.push_back(
          OSTREL_GPU_OK(device().create_texture_with_data(queue(),
                                                          {"texture",
                                                           {tex.width, tex.height, 1},
                                                           1,
                                                           1,
                                                           TextureDimension::D2,
                                                           TextureFormat::Rgba8Unorm,
                                                           TextureUsage::TextureBinding | TextureUsage::CopyDst,
                                                           {}},
                                                          std::as_bytes(std::span<const std::uint8_t>(tex.rgba)))));
      entries.push_back({kTextureBinding + tex.index, OSTREL_GPU_OK(textures.back().create_view())});
    }
    BindGroup group = OSTREL_GPU_OK(device().create_bind_group({"pixel bender", group_layout, entries}));
    PipelineLayout layout = OSTREL_GPU_OK(device().create_pipeline_layout({"pixel bender", {group_layout}}));
    RenderPipelineDescriptor d{
        .layout = layout,
        .vertex = {.module = vertex->module,
                   .entry_point = vertex->entry_point("filter__vertex_entry_point", ShaderStage::Vertex)},
        .fragment = FragmentState{.module = fragment->module,
                                  .entry_point = fragment->entry_point("main", ShaderStage::Fragment)}};
    // One vertex is four floats, 16 bytes: a pair at offset 0 for location 0 and a pair at offset
    // 8 for location 1.
    d.vertex.buffers.push_back(
        {16, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}, {VertexFormat::Float32x2, 8, 1}}});
    // No blend state, so the pixel is exactly what the shader returned. The float format also
    // keeps values outside 0 to 1, such as 31 or -3, which a unorm target would clamp.
    d.fragment->targets.push_back(ColorTargetState{TextureFormat::Rgba32Float, std::nullopt, ColorWrites::All});
    RenderPipeline pipeline = OSTREL_GPU_OK(device().create_render_pipeline(d));

    // The corners of the unit square, each written twice, once for each vertex attribute.
    const std::vector<float> quad = {0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 0, 1, 0, 1};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const std::vector<std::uint32_t> indices = {0, 1, 2, 0, 2, 3};
    Buffer vertices = OSTREL_GPU_OK(
        device().create_buffer_init({"quad", ::gpu::testing::bytes_of(quad), BufferUsage::Vertex}));
    Buffer index_buffer = OSTREL_GPU_OK(
        device().create_buffer_init({"indices", ::gpu::testing::bytes_of(indices), BufferUsage::Index}));
    Texture out = target(in.width, in.height, TextureFormat::Rgba32Float);
    CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    {
      // The enclosing scope ends the pass before encoder.finish() is called. The clear value of 9
      // makes a pixel that the quad missed stand out from a computed zero.
      RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
          {"pixel bender",
           {RenderPassColorAttachment{OSTREL_GPU_OK(out.create_view()), std::nullopt, LoadOp::Clear, {9, 9, 9, 9}}},
           {}}));
      pass.set_pipeline(pipeline);
      pass.set_bind_group(0, group);
      pass.set_vertex_buffer(0, vertices);
      pass.set_index_buffer(index_buffer, IndexFormat::Uint32);
      pass.draw_indexed(6);
    }
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    const std::vector<std::byte> bytes = read_texture(out);
    // A pixel is four floats, 16 bytes, so a target of width 2 and height 1 gives 32 bytes and two
    // pixels. The copy takes the rows as tightly packed.
    std::vector<Pixel> pixels(bytes.size() / 16);
    std::memcpy(pixels.data(), bytes.data(), pixels.size() * 16);
    return pixels;
  }
};

}  // namespace render::pixel_bender::testing
