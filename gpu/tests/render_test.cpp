// Drawing offscreen on the software driver and reading the pixels back.
#include <gtest/gtest.h>

#include "gpu_test_support.hpp"

namespace gpu::testing {
namespace {

// Draws small scenes offscreen and compares chosen pixels of the result with exact colours.
// RenderTest adds to the GPU fixture a one-colour pipeline and a vertex buffer of clip-space
// positions. The drawing tests share one path: create targets and pipelines, record a pass into a
// command encoder, finish and submit it, then read the target back. Passes that draw sit in an
// inner block, so that the RenderPass is destroyed before the encoder records anything else or is
// finished. Pixels are stored row by row from the top, so clip y = 1 lies at row 0 and pixel (x,
// y) at y * width + x.
class RenderTest : public GpuTest {
protected:
  // Builds a pipeline whose colour is fixed at creation: red, green and blue go to the fragment
  // stage as named constants, so a second colour needs a second pipeline. The alpha of the colour
  // is not passed on. The layout has no bind groups, and each vertex is 8 bytes, two floats at
  // offset 0. Format and sample count have to match the attachments of the pass in which the
  // pipeline is used.
  RenderPipeline solid_pipeline(Color color, TextureFormat format = TextureFormat::Rgba8Unorm,
                                std::uint32_t samples = 1, std::optional<DepthStencilState> depth_stencil = {},
                                ColorWrites writes = ColorWrites::All, std::optional<BlendState> blend = std::nullopt,
                                PrimitiveTopology topology = PrimitiveTopology::TriangleList) {
    ShaderModule module = shader(kSolidShader);
    PipelineLayout layout = OSTREL_GPU_OK(device().create_pipeline_layout({"empty", {}}));
    RenderPipelineDescriptor descriptor{
        "solid",
        layout,
        {module, "main_vertex", {}, {{8, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}}}}},
        {topology},
        depth_stencil,
        {samples},
        FragmentState{module,
                      "main_fragment",
                      {{"red", color.r}, {"green", color.g}, {"blue", color.b}},
                      {ColorTargetState{format, blend, writes}}}};
    return OSTREL_GPU_OK(device().create_render_pipeline(descriptor));
  }

  // Takes x, y pairs, so six floats make the three vertices of one triangle.
  Buffer vertices(const std::vector<float>& data) {
    return OSTREL_GPU_OK(device().create_buffer_init({"vertices", bytes_of(data), BufferUsage::Vertex}));
  }
};

TEST_F(RenderTest, TriangleHasClipSpaceYUp) {
  Texture texture = target(64, 64);
  TextureView view = OSTREL_GPU_OK(texture.create_view());
  RenderPipeline pipeline = solid_pipeline({1, 0, 0, 1});
  // The lower-left half of the target: clip y = -1 is the bottom row.
  Buffer triangle = vertices({-1, -1, 1, -1, -1, 1});

  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  {
    RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
        {"triangle", {RenderPassColorAttachment{view, std::nullopt, LoadOp::Clear, {0, 0, 1, 1}}}, std::nullopt}));
    pass.set_pipeline(pipeline);
    pass.set_vertex_buffer(0, triangle);
    pass.draw(3);
  }
  OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
  std::vector<Rgba> pixels = read_rgba(texture);
  auto at = [&](int x, int y) { return pixels[y * 64 + x]; };
  // The slanted edge is the line x + y = 0 in clip space. The centre of pixel (4, 60) is at about
  // (-0.86, -0.89), a sum below 0 and so inside; that of (60, 4) sums to 1.75 and is outside.
  EXPECT_EQ(at(4, 60), (Rgba{255, 0, 0, 255}));   // bottom left: inside
  EXPECT_EQ(at(60, 4), (Rgba{0, 0, 255, 255}));   // top right: the clear colour
  EXPECT_EQ(at(10, 40), (Rgba{255, 0, 0, 255}));  // below the diagonal from the top left corner
  // This pixel also catches a flipped y axis: its centre is at about (0.27, 0.67), outside, but
  // with y negated the sum would be -0.41 and the pixel red.
  EXPECT_EQ(at(40, 10), (Rgba{0, 0, 255, 255}));
}

TEST_F(RenderTest, IndexedDrawsWith16And32BitIndices) {
  Texture texture = target(64, 64);
  TextureView view = OSTREL_GPU_OK(texture.create_view());
  RenderPipeline pipeline = solid_pipeline({0, 1, 0, 1});
  // Vertices 0 to 3 are the corners of the left half and 4 to 7 those of the right half, both
  // starting at the bottom left and running counter-clockwise. The index lists split each half
  // into two triangles.
  Buffer corners = vertices({-1, -1, 0, -1, 0, 1, -1, 1, 0, -1, 1, -1, 1, 1, 0, 1});
  std::vector<std::uint16_t> left{0, 1, 2, 0, 2, 3};
  std::vector<std::uint32_t> right{4, 5, 6, 4, 6, 7};
  Buffer left_indices = OSTREL_GPU_OK(device().create_buffer_init({"left", bytes_of(left), BufferUsage::Index}));
  Buffer right_indices = OSTREL_GPU_OK(device().create_buffer_init({"right", bytes_of(right), BufferUsage::Index}));

  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  {
    RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
        {"indexed", {RenderPassColorAttachment{view, std::nullopt, LoadOp::Clear, Color::transparent()}}, {}}));
    pass.set_pipeline(pipeline);
    pass.set_vertex_buffer(0, corners);
    pass.set_index_buffer(left_indices, IndexFormat::Uint16);
    pass.draw_indexed(6);
    // The format has to change along with the buffer. Read as 16-bit values on a little-endian
    // machine, the second list would begin 4, 0, 5, 0 and give other triangles.
    pass.set_index_buffer(right_indices, IndexFormat::Uint32);
    // The rectangle is in pixels from the top left corner. It applies to draws recorded after it,
    // so the left half keeps its full height.
    pass.set_scissor_rect(32, 0, 32, 32);  // only the top right quarter of the right half
    pass.draw_indexed(6);
  }
  OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
  std::vector<Rgba> pixels = read_rgba(texture);
  auto at = [&](int x, int y) { return pixels[y * 64 + x]; };
  // The first two points lie in the upper and lower part of the left half, which shows that both
  // of its triangles were drawn.
  EXPECT_EQ(at(10, 10), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(at(10, 50), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(at(50, 10), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(at(50, 50), (Rgba{0, 0, 0, 0}));  // cut by the scissor
}

TEST_F(RenderTest, StencilIncrementAndDecrementMask) {
  Texture color = target(64, 64);
  TextureView color_view = OSTREL_GPU_OK(color.create_view());
  Texture stencil = OSTREL_GPU_OK(device().create_texture({"stencil",
                                                           {64, 64, 1},
                                                           1,
                                                           1,
                                                           TextureDimension::D2,
                                                           TextureFormat::Stencil8,
                                                           TextureUsage::RenderAttachment,
                                                           {}}));
  TextureView stencil_view = OSTREL_GPU_OK(stencil.create_view());

  // Both faces get the same state, so winding plays no part, and the depth test passes without
  // writing. That leaves the stencil comparison to decide which pixels are drawn, and the pass
  // operation to change the stored value. Both masks are 0xFF, so all eight bits are compared and
  // written.
  auto state = [](CompareFunction compare, StencilOperation pass) {
    StencilFaceState face{compare, StencilOperation::Keep, StencilOperation::Keep, pass};
    return DepthStencilState{TextureFormat::Stencil8, false, CompareFunction::Always, {face, face, 0xFF, 0xFF}, {}};
  };
  // The four states of a mask: draw the mask, draw masked content, clear the mask.
  RenderPipeline draw_mask = solid_pipeline({1, 1, 1, 1}, TextureFormat::Rgba8Unorm, 1,
                                            state(CompareFunction::Equal, StencilOperation::IncrementClamp),
                                            ColorWrites::None);
  RenderPipeline green = solid_pipeline({0, 1, 0, 1}, TextureFormat::Rgba8Unorm, 1,
                                        state(CompareFunction::Equal, StencilOperation::Keep));
  RenderPipeline blue = solid_pipeline({0, 0, 1, 1}, TextureFormat::Rgba8Unorm, 1,
                                       state(CompareFunction::Equal, StencilOperation::Keep));
  // Like draw_mask, this writes no colour; it changes the stencil value alone.
  RenderPipeline clear_mask = solid_pipeline({1, 1, 1, 1}, TextureFormat::Rgba8Unorm, 1,
                                             state(CompareFunction::Equal, StencilOperation::DecrementClamp),
                                             ColorWrites::None);
  Buffer left_half = vertices(quad(-1, -1, 0, 1));
  // The arguments of quad are two opposite corners in clip space, so y from 0 to 1 is the upper
  // half of the target.
  Buffer top_left = vertices(quad(-1, 0, 0, 1));
  Buffer everything = vertices(quad(-1, -1, 1, 1));

  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  {
    RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
        {"masks",
         {RenderPassColorAttachment{color_view, std::nullopt, LoadOp::Clear, Color::black()}},
         RenderPassDepthStencilAttachment{stencil_view, std::nullopt, StencilOperations{LoadOp::Clear, 0}}}));
    // With reference 0 and Equal, the mask is raised where the stencil is still 0. A pixel already
    // at 1 would fail the test, so it cannot be raised twice by the same draw.
    pass.set_stencil_reference(0);
    pass.set_pipeline(draw_mask);
    pass.set_vertex_buffer(0, left_half);
    pass.draw(6);  // stencil 1 on the left half
    // The reference belongs to the pass and not to the pipeline, so 1 stays in force for the three
    // draws that follow.
    pass.set_stencil_reference(1);
    pass.set_pipeline(green);
    pass.set_vertex_buffer(0, everything);
    pass.draw(6);  // green only where the mask is
    // Order matters here: green must be drawn before this step takes the top left quarter from 1
    // back to 0, and blue after it.
    pass.set_pipeline(clear_mask);
    pass.set_vertex_buffer(0, top_left);
    pass.draw(6);  // the top left quarter leaves the mask
    pass.set_pipeline(blue);
    pass.set_vertex_buffer(0, everything);
    pass.draw(6);  // blue only in the bottom left quarter
  }
  OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
  std::vector<Rgba> pixels = read_rgba(color);
  auto at = [&](int x, int y) { return pixels[y * 64 + x]; };
  // Traced by quarter: the top left goes 0, 1, turns green, goes back to 0 and refuses blue. The
  // bottom left goes 0, 1, turns green and then blue. The right half stays at 0, fails both
  // comparisons with 1 and keeps the black clear colour.
  EXPECT_EQ(at(10, 10), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(at(10, 50), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(at(50, 10), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(at(50, 50), (Rgba{0, 0, 0, 255}));
}

TEST_F(RenderTest, FourTimesMultisamplingResolves) {
  ASSERT_TRUE(adapter().texture_format_features(TextureFormat::Rgba8Unorm).sample_count_supported(4));
  Texture msaa = target(64, 64, TextureFormat::Rgba8Unorm, 4);
  Texture resolved = target(64, 64);
  TextureView msaa_view = OSTREL_GPU_OK(msaa.create_view());
  TextureView resolved_view = OSTREL_GPU_OK(resolved.create_view());
  // The pipeline's sample count equals that of msaa, the texture it draws to; the resolve target
  // has one sample per pixel.
  RenderPipeline pipeline = solid_pipeline({1, 0, 0, 1}, TextureFormat::Rgba8Unorm, 4);
  Buffer triangle = vertices({-1, -1, 1, -1, 1, 1});

  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  {
    // The resolve takes place as the pass ends, so the samples themselves can be discarded:
    // nothing reads msaa afterwards.
    RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
        {"msaa",
         {RenderPassColorAttachment{msaa_view, resolved_view, LoadOp::Clear, Color::black(), StoreOp::Discard}},
         {}}));
    pass.set_pipeline(pipeline);
    pass.set_vertex_buffer(0, triangle);
    pass.draw(3);
  }
  OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
  std::vector<Rgba> pixels = read_rgba(resolved);
  auto at = [&](int x, int y) { return pixels[y * 64 + x]; };
  EXPECT_EQ(at(60, 60), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(at(4, 4), (Rgba{0, 0, 0, 255}));
  int partial = 0;
  // Walks the slanted edge from the bottom left to the top right corner, one pixel per column. The
  // edge cuts through these pixels, so some of their four samples are red and some black; two of
  // four would give a red of about 128. With one sample per pixel each value would be either 0 or
  // 255, and partial would stay 0.
  for (int i = 0; i < 64; ++i) {
    std::uint8_t red = at(i, 63 - i).r;
    if (red > 0 && red < 255) ++partial;
  }
  EXPECT_GT(partial, 32) << "pixels on the edge should be partly covered";
}

// Samples copied between two multisampled textures resolve to what the source
// resolves to, edges included; the rest of the destination keeps its own.
TEST_F(RenderTest, MultisampledCopiesKeepEverySample) {
  // Both textures need RenderAttachment besides their copy usage, because each is filled by a
  // render pass: the source by a draw, the destination by its clear.
  auto multisampled = [&](TextureUsage usage) {
    return OSTREL_GPU_OK(device().create_texture({"samples", {64, 64, 1}, 1, 4, TextureDimension::D2,
                                                  TextureFormat::Rgba8Unorm, TextureUsage::RenderAttachment | usage,
                                                  {}}));
  };
  Texture source = multisampled(TextureUsage::CopySrc);
  Texture destination = multisampled(TextureUsage::CopyDst);
  Texture resolved = target(64, 64);
  TextureView source_view = OSTREL_GPU_OK(source.create_view());
  TextureView destination_view = OSTREL_GPU_OK(destination.create_view());
  TextureView resolved_view = OSTREL_GPU_OK(resolved.create_view());
  RenderPipeline pipeline = solid_pipeline({1, 0, 0, 1}, TextureFormat::Rgba8Unorm, 4);
  // The triangle fills the lower right of the target, so its slanted edge crosses the left half,
  // which is the part to be copied.
  Buffer triangle = vertices({-1, -1, 1, -1, 1, 1});

  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  {
    RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
        {"source", {RenderPassColorAttachment{source_view, {}, LoadOp::Clear, Color::black(), StoreOp::Store}}, {}}));
    pass.set_pipeline(pipeline);
    pass.set_vertex_buffer(0, triangle);
    pass.draw(3);
  }
  // This pass draws nothing; it exists for its blue clear. The returned object is not kept, so the
  // pass is over by the end of the statement, and the copy, which has to be recorded outside a
  // render pass, can follow.
  OSTREL_GPU_OK(encoder.begin_render_pass(
      {"destination",
       {RenderPassColorAttachment{destination_view, {}, LoadOp::Clear, {0, 0, 1, 1}, StoreOp::Store}},
       {}}));
  // The left half, then an empty pass that only resolves.
  OSTREL_GPU_OK(encoder.copy_texture_to_texture({source, 0, {0, 0, 0}}, {destination, 0, {0, 0, 0}}, {32, 64, 1}));
  // LoadOp::Load keeps the samples that the copy has just put there, and the black given with it
  // is not used. Clearing instead would wipe both the copied half and the blue half before the
  // resolve.
  OSTREL_GPU_OK(encoder.begin_render_pass(
      {"resolve",
       {RenderPassColorAttachment{destination_view, resolved_view, LoadOp::Load, Color::black(), StoreOp::Store}},
       {}}));
  OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
  std::vector<Rgba> pixels = read_rgba(resolved);
  auto at = [&](int x, int y) { return pixels[y * 64 + x]; };
  int partial = 0;
  // Only columns 0 to 31 were copied, so 32 edge pixels are examined and the threshold is half
  // that of the plain resolve test. Had the copy spread one value over all four samples of a
  // pixel, none would come out partly covered.
  for (int i = 0; i < 32; ++i) {
    const std::uint8_t red = at(i, 63 - i).r;
    if (red > 0 && red < 255) ++partial;
  }
  EXPECT_GT(partial, 16) << "edge pixels keep their partly covered samples";
  // In column 30 the edge lies at row 33, so row 60 is inside the triangle.
  EXPECT_EQ(at(30, 60), (Rgba{255, 0, 0, 255}));
  // Black here is the source's background; blue would mean that the copy had left this pixel
  // alone.
  EXPECT_EQ(at(4, 4), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(at(60, 60), (Rgba{0, 0, 255, 255})) << "outside the copy";

  // A region past either side, a copy onto itself and a change of count are refused.
  CommandEncoder refused = OSTREL_GPU_OK(device().create_command_encoder());
  // The source region would end at 40 + 32 = 72, past the width of 64.
  EXPECT_FALSE(refused.copy_texture_to_texture({source, 0, {40, 0, 0}}, {destination, 0, {0, 0, 0}}, {32, 8, 1}));
  // The destination region would end at row 60 + 8 = 68, past the height of 64.
  EXPECT_FALSE(refused.copy_texture_to_texture({source, 0, {0, 0, 0}}, {destination, 0, {0, 60, 0}}, {8, 8, 1}));
  // The texture has a single layer, so a z origin of 1 is already outside.
  EXPECT_FALSE(refused.copy_texture_to_texture({source, 0, {0, 0, 0}}, {destination, 0, {0, 0, 1}}, {8, 8, 1}));
  Texture both = multisampled(TextureUsage::CopySrc | TextureUsage::CopyDst);
  // The two regions do not overlap, columns 0 to 7 and 32 to 39; having the same texture on both
  // sides is enough for the refusal. The texture has both copy usages, so a missing usage cannot
  // be the cause.
  EXPECT_FALSE(refused.copy_texture_to_texture({both, 0, {0, 0, 0}}, {both, 0, {32, 0, 0}}, {8, 8, 1}));
  Texture single = OSTREL_GPU_OK(device().create_texture(
      {"single", {64, 64, 1}, 1, 1, TextureDimension::D2, TextureFormat::Rgba8Unorm, TextureUsage::CopyDst, {}}));
  // Four samples per pixel cannot go into a texture with one, though format, size and usages fit.
  EXPECT_FALSE(refused.copy_texture_to_texture({source, 0, {0, 0, 0}}, {single, 0, {0, 0, 0}}, {8, 8, 1}));
}

TEST_F(RenderTest, DynamicUniformOffsetsSelectPerDrawData) {
  // One source serves both stages, with a macro choosing the entry point that gets compiled. The
  // uniform block is declared outside the conditional parts because the vertex stage reads offset
  // and the fragment stage reads color. Its two vec4 take 32 bytes.
  const char* source = R"(
#version 450
layout(set = 0, binding = 0) uniform Draw { vec4 color; vec4 offset; } draw_data;
#ifdef OSTREL_VERTEX
layout(location = 0) in vec2 position;
void main_vertex() { gl_Position = vec4(position + draw_data.offset.xy, 0.0, 1.0); }
#endif
#ifdef OSTREL_FRAGMENT
layout(location = 0) out vec4 color;
void main_fragment() { color = draw_data.color; }
#endif
)";
  ShaderModule module = shader(source);
  // The binding is declared with a dynamic offset and a size of 32 bytes, and is visible to both
  // stages.
  BindGroupLayout group_layout = OSTREL_GPU_OK(device().create_bind_group_layout(
      {"draw", {{0, ShaderStages::VertexFragment, BufferBindingLayout{BufferBindingType::Uniform, true, 32}}}}));
  PipelineLayout layout = OSTREL_GPU_OK(device().create_pipeline_layout({"draw", {group_layout}}));
  RenderPipeline pipeline = OSTREL_GPU_OK(device().create_render_pipeline(
      {"dynamic",
       layout,
       {module, "main_vertex", {}, {{8, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}}}}},
       {},
       {},
       {},
       FragmentState{module, "main_fragment", {}, {ColorTargetState{TextureFormat::Rgba8Unorm}}}}));

  // A dynamic offset must be a multiple of the device's alignment, and a record needs 32 bytes, so
  // the larger of the two is the distance between records. With an alignment of 256 the second
  // record starts at byte 256, which is float 64.
  const std::uint64_t stride = std::max<std::uint64_t>(device().limits().min_uniform_buffer_offset_alignment, 32);
  // The vector holds two whole strides, counted in floats, and the gaps stay zero. The 32 bytes
  // read at the second offset therefore lie inside the buffer.
  std::vector<float> records(stride / 4 * 2, 0.0f);
  const float first[8] = {1, 0, 0, 1, -1, 0, 0, 0};  // red, moved left
  const float second[8] = {0, 1, 0, 1, 0, 0, 0, 0};  // green, in place
  std::copy(first, first + 8, records.begin());
  std::copy(second, second + 8, records.begin() + stride / 4);
  Buffer uniforms = OSTREL_GPU_OK(device().create_buffer_init({"records", bytes_of(records), BufferUsage::Uniform}));
  // The group binds a window of 32 bytes at offset 0, and the dynamic offset given with each draw
  // slides it along the buffer. One group is thus enough for both records.
  BindGroup group = OSTREL_GPU_OK(
      device().create_bind_group({"draw", group_layout, {{0, BufferBinding{uniforms, 0, 32}}}}));
  Buffer right_half = vertices(quad(0, -1, 1, 1));

  Texture texture = target(64, 64);
  TextureView view = OSTREL_GPU_OK(texture.create_view());
  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  {
    RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
        {"dynamic", {RenderPassColorAttachment{view, std::nullopt, LoadOp::Clear, Color::black()}}, {}}));
    // The group is set before the pipeline, which the abstraction allows.
    const std::uint32_t offsets[2] = {0, static_cast<std::uint32_t>(stride)};
    pass.set_bind_group(0, group, std::span(offsets, 1));
    pass.set_pipeline(pipeline);
    pass.set_vertex_buffer(0, right_half);
    pass.draw(6);
    // Pipeline, vertices and group stay the same; the new offset alone turns the draw green and
    // leaves it in place. The first draw took x from 0..1 to -1..0 by its offset of -1.
    pass.set_bind_group(0, group, std::span(offsets + 1, 1));
    pass.draw(6);
  }
  OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
  std::vector<Rgba> pixels = read_rgba(texture);
  EXPECT_EQ(pixels[32 * 64 + 10], (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixels[32 * 64 + 50], (Rgba{0, 255, 0, 255}));
}

TEST_F(RenderTest, BlendStatesAndWriteMasks) {
  // Blend state and write mask are part of the pipeline, so each case builds its own pipeline and
  // draws to a fresh target.
  struct Case {
    const char* name;
    BlendState blend;
    ColorWrites writes;
    Rgba expected;  // over a (128, 128, 128, 255) destination, drawing (1, 0, 0, 1)
  };
  // With a source alpha of 1 this gives 1 * 1 + 1 * (1 - 1) = 1, so alpha stays at 255 in every
  // case that uses it.
  const BlendComponent keep_alpha{BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendOperation::Add};
  // The destination is about 0.5 in each colour channel. Add gives a red of 1 + 0.5, clamped to
  // 255, and leaves green at 0 + 128. ReverseSubtract gives 0.5 - 1, clamped to 0. Screen gives 1
  // + 0.5 * (1 - 1) = 1 for red and 0 + 0.5 * (1 - 0) for green, which is 128 again. In the last
  // case the mask keeps green and blue at their cleared values.
  const std::vector<Case> cases = {
      {"premultiplied over", BlendState::premultiplied_alpha_blending(), ColorWrites::All, {255, 0, 0, 255}},
      {"add",
       {{BlendFactor::One, BlendFactor::One, BlendOperation::Add}, keep_alpha},
       ColorWrites::All,
       {255, 128, 128, 255}},
      {"subtract (destination minus source)",
       {{BlendFactor::One, BlendFactor::One, BlendOperation::ReverseSubtract}, keep_alpha},
       ColorWrites::All,
       {0, 128, 128, 255}},
      {"screen",
       {{BlendFactor::One, BlendFactor::OneMinusSrc, BlendOperation::Add}, keep_alpha},
       ColorWrites::All,
       {255, 128, 128, 255}},
      {"replace writing red only", BlendState::replace(), ColorWrites::Red, {255, 128, 128, 255}},
  };
  Buffer everything = vertices(quad(-1, -1, 1, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture texture = target(8, 8);
    TextureView view = OSTREL_GPU_OK(texture.create_view());
    RenderPipeline pipeline = solid_pipeline({1, 0, 0, 1}, TextureFormat::Rgba8Unorm, 1, std::nullopt, c.writes,
                                             c.blend);
    CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    {
      // Dividing by 255 makes the clear land exactly on 128 in an 8-bit channel, so the results
      // can be compared without a tolerance.
      RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
          {"blend",
           {RenderPassColorAttachment{view, std::nullopt, LoadOp::Clear, {128.0 / 255, 128.0 / 255, 128.0 / 255, 1}}},
           {}}));
      pass.set_pipeline(pipeline);
      pass.set_vertex_buffer(0, everything);
      pass.draw(6);
    }
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    EXPECT_EQ(read_rgba(texture)[4 * 8 + 4], c.expected);
  }
}

TEST_F(RenderTest, LineStripDrawsOnePixelLines) {
  Texture texture = target(16, 16);
  TextureView view = OSTREL_GPU_OK(texture.create_view());
  RenderPipeline pipeline = solid_pipeline({1, 1, 1, 1}, TextureFormat::Rgba8Unorm, 1, std::nullopt, ColorWrites::All,
                                           std::nullopt, PrimitiveTopology::LineStrip);
  // A horizontal line through the middle of row 8 (clip y between rows 7 and 8 would be ambiguous).
  float y = 1.0f - (8.5f / 16.0f) * 2.0f;
  // The height comes to 1 - 2 * 8.5 / 16 = -0.0625, the centre of row 8, and the line runs from
  // the left edge of the target to the right.
  Buffer line = vertices({-1, y, 1, y});
  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  {
    RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
        {"line", {RenderPassColorAttachment{view, std::nullopt, LoadOp::Clear, Color::black()}}, {}}));
    pass.set_pipeline(pipeline);
    pass.set_vertex_buffer(0, line);
    pass.draw(2);
  }
  OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
  std::vector<Rgba> pixels = read_rgba(texture);
  int lit = 0;
  for (const Rgba& pixel : pixels) lit += pixel.r == 255;
  EXPECT_EQ(pixels[8 * 16 + 5], (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(pixels[4 * 16 + 5], (Rgba{0, 0, 0, 255}));
  // A full row has 16 pixels. One fewer is accepted because line rasterization may leave out the
  // pixel at an end point, and more than 16 would mean a line thicker than one pixel.
  EXPECT_GE(lit, 15);
  EXPECT_LE(lit, 16);
}

TEST_F(RenderTest, CullingFollowsTheWinding) {
  ShaderModule module = shader(kSolidShader);
  PipelineLayout layout = OSTREL_GPU_OK(device().create_pipeline_layout({}));
  // Both triangles cover the same lower left half and differ only in the order of their corners,
  // so a difference in the result comes from culling.
  Buffer counter_clockwise = vertices({-1, -1, 1, -1, -1, 1});
  Buffer clockwise = vertices({-1, -1, -1, 1, 1, -1});
  struct Case {
    CullMode cull;
    FrontFace front;
    bool clockwise;
    bool drawn;
  };
  // A triangle is front-facing when its winding matches the front field. In the third case a
  // clockwise triangle with Ccw as the front is a back face and is culled; in the fifth, Cw as the
  // front turns the same triangle into a front face, and it is drawn.
  const Case cases[] = {{CullMode::None, FrontFace::Ccw, true, true},
                        {CullMode::Back, FrontFace::Ccw, false, true},
                        {CullMode::Back, FrontFace::Ccw, true, false},
                        {CullMode::Front, FrontFace::Ccw, false, false},
                        {CullMode::Back, FrontFace::Cw, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cull " << int(c.cull) << " front " << int(c.front) << " clockwise "
                                      << c.clockwise);
    RenderPipeline pipeline = OSTREL_GPU_OK(device().create_render_pipeline(
        {"cull",
         layout,
         {module, "main_vertex", {}, {{8, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}}}}},
         {PrimitiveTopology::TriangleList, std::nullopt, c.front, c.cull},
         {},
         {},
         FragmentState{module, "main_fragment", {}, {ColorTargetState{TextureFormat::Rgba8Unorm}}}}));
    Texture texture = target(8, 8);
    TextureView view = OSTREL_GPU_OK(texture.create_view());
    CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    {
      RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
          {"cull", {RenderPassColorAttachment{view, std::nullopt, LoadOp::Clear, Color::black()}}, {}}));
      pass.set_pipeline(pipeline);
      pass.set_vertex_buffer(0, c.clockwise ? clockwise : counter_clockwise);
      pass.draw(3);
    }
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    // This is the bottom left pixel, which both triangles cover. The clear colour has no red, so
    // the red channel tells drawn from culled. No constants are passed here, so the 255 rests on
    // the default red in the shader.
    EXPECT_EQ(read_rgba(texture)[7 * 8 + 0].r, c.drawn ? 255 : 0);
  }
}

TEST_F(RenderTest, DepthStencilTargetKeepsTheNearerSurface) {
  // The values in the source are defaults; each pipeline replaces depth in the vertex stage and
  // red in the fragment stage by name. Since green is 1 - red, a red of 0 gives pure green.
  const char* source = R"(
#version 450
layout(constant_id = 0) const float depth = 0.5;
layout(constant_id = 1) const float red = 1.0;
#ifdef OSTREL_VERTEX
layout(location = 0) in vec2 position;
void main_vertex() { gl_Position = vec4(position, depth, 1.0); }
#endif
#ifdef OSTREL_FRAGMENT
layout(location = 0) out vec4 color;
void main_fragment() { color = vec4(red, 1.0 - red, 0.0, 1.0); }
#endif
)";
  ShaderModule module = shader(source);
  PipelineLayout layout = OSTREL_GPU_OK(device().create_pipeline_layout({}));
  // Depth is written and compared with Less, so a fragment is kept only if it is nearer than what
  // the target already holds.
  auto pipeline = [&](double depth, double red) {
    return OSTREL_GPU_OK(device().create_render_pipeline(
        {"depth",
         layout,
         {module, "main_vertex", {{"depth", depth}}, {{8, VertexStepMode::Vertex, {{VertexFormat::Float32x2, 0, 0}}}}},
         {},
         DepthStencilState{TextureFormat::Depth24PlusStencil8, true, CompareFunction::Less, {}, {}},
         {},
         FragmentState{module, "main_fragment", {{"red", red}}, {ColorTargetState{TextureFormat::Rgba8Unorm}}}}));
  };
  RenderPipeline near_red = pipeline(0.25, 1.0);
  RenderPipeline far_green = pipeline(0.75, 0.0);
  Texture color = target(16, 16);
  TextureView color_view = OSTREL_GPU_OK(color.create_view());
  Texture depth = OSTREL_GPU_OK(device().create_texture({"depth",
                                                         {16, 16, 1},
                                                         1,
                                                         1,
                                                         TextureDimension::D2,
                                                         TextureFormat::Depth24PlusStencil8,
                                                         TextureUsage::RenderAttachment,
                                                         {}}));
  Buffer left = vertices(quad(-1, -1, 0, 1));
  Buffer everything = vertices(quad(-1, -1, 1, 1));
  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  {
    // Depth starts at 1.0, the farthest value, so the first surface at any pixel passes Less. The
    // format also has a stencil part, which gets its own clear.
    RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
        {"depth",
         {RenderPassColorAttachment{color_view, std::nullopt, LoadOp::Clear, Color::black()}},
         RenderPassDepthStencilAttachment{OSTREL_GPU_OK(depth.create_view()), DepthOperations{LoadOp::Clear, 1.0f},
                                          StencilOperations{LoadOp::Clear, 0}}}));
    // The nearer surface is drawn first on purpose: without a working depth test the later green
    // would cover the whole target.
    pass.set_pipeline(near_red);
    pass.set_vertex_buffer(0, left);
    pass.draw(6);
    pass.set_pipeline(far_green);
    pass.set_vertex_buffer(0, everything);
    pass.draw(6);  // hidden behind the red half
  }
  OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
  std::vector<Rgba> pixels = read_rgba(color);
  // On the left 0.75 is not less than the stored 0.25, so red stays. On the right 0.75 is less
  // than the cleared 1.0, so green is drawn.
  EXPECT_EQ(pixels[8 * 16 + 2], (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixels[8 * 16 + 12], (Rgba{0, 255, 0, 255}));
}

TEST_F(RenderTest, AttachmentsOfDifferentSizesAreRefused) {
  Texture small = target(8, 8);
  Texture large = target(16, 16);
  CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
  // The mismatch of 8 by 8 and 16 by 16 is reported when the pass is begun, before anything is
  // drawn, finished or submitted.
  auto pass = encoder.begin_render_pass({"mismatch",
                                         {RenderPassColorAttachment{OSTREL_GPU_OK(small.create_view())},
                                          RenderPassColorAttachment{OSTREL_GPU_OK(large.create_view())}},
                                         {}});
  ASSERT_FALSE(pass);
  EXPECT_EQ(pass.error().kind, ErrorKind::Validation);
}

}  // namespace
}  // namespace gpu::testing
