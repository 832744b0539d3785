// What translated programs compute, drawn on the headless device: a vertex
// and a fragment program draw one triangle over a 1 x 1 rgba32float target,
// with the vertex constants at binding 0, the fragment constants at binding 1
// and, when a case has one, a texture on fs0 (bindings 10 and 2).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gpu_test_support.hpp"
#include "render/shader_ir/compile.hpp"
#include "support/translate_support.hpp"

namespace render::agal {
namespace {

// The target is cleared to this, so a discarded pixel can be told from a drawn one. No case
// expects a draw to give -9 in all four components.
constexpr float kCleared = -9.0f;

// The constant lists may be short, since draw() pads them with zeros. data is the same at each
// corner, so a varying computed from it is constant across the triangle.
struct DrawCase {
  const char* name;
  const char* vertex;  // va0 is `data` (float3) at every vertex, va1 the corner (float2)
  const char* fragment;
  std::vector<float> vc, fc;  // vc0, vc1, ... and fc0, fc1, ...
  std::array<float, 4> expected;
  std::array<float, 3> data{};
};

// For cases that test only the fragment program: it places the triangle and writes no varying.
const char* const kPassPosition = "mov op, va1";

// draw() builds buffers, bindings and pipeline afresh on each call, so no case sees another's
// constants. expect_pixel() runs it and compares the one pixel.
class AgalDrawTest : public ::gpu::testing::GpuTest {
protected:
  // With the attribute locations the module reads, for the vertex layout.
  std::optional<shader_ir::CompiledModule> module_for(ShaderType type, const char* program, const char* label,
                                                      std::vector<std::uint32_t>* locations = nullptr) {
    auto module = testing::translate(type, program);
    if (!module) {
      ADD_FAILURE() << label << ": " << module.error().message();
      return std::nullopt;
    }
    // Only the vertex call asks for these. An argument bound to something other than a location
    // would make std::get throw.
    if (locations) {
      for (const shader_ir::Argument& a : module->entry_points.at(0).function.arguments) {
        locations->push_back(std::get<shader_ir::Location>(*a.binding).location);
      }
    }
    auto compiled = shader_ir::compile(device(), *module, label);
    if (!compiled) {
      ADD_FAILURE() << label << ": " << compiled.error().message;
      return std::nullopt;
    }
    return std::move(*compiled);
  }

  std::array<float, 4> draw(const DrawCase& c, std::optional<std::array<std::uint8_t, 4>> texel = std::nullopt) {
    using namespace ::gpu;
    std::vector<std::uint32_t> locations;
    auto vertex = module_for(ShaderType::Vertex, c.vertex, "AGAL vertex shader", &locations);
    auto fragment = module_for(ShaderType::Fragment, c.fragment, "AGAL fragment shader");
    // module_for() has already recorded the failure. The zero pixel returned here can add a
    // mismatch in expect_pixel() on top of it.
    if (!vertex || !fragment) return {};
    std::vector<float> vc = c.vc, fc = c.fc;
    // Padded to the full register count, so the bindings also cover registers a case does not
    // list. With four floats to a register, the added ones read as zero.
    vc.resize(kVertexConstants * 4);
    fc.resize(kFragmentConstants * 4);
    std::vector<float> vertices;
    // This one triangle covers the whole clip square: its long edge, x + y = 2, just touches the
    // corner (1, 1). The single pixel's centre at (0, 0) lies well inside.
    for (auto [x, y] : {std::pair{-1.0f, -1.0f}, {3.0f, -1.0f}, {-1.0f, 3.0f}}) {
      // Five floats make a vertex of 20 bytes, with data at byte 0 and the corner at byte 12. The
      // stride and offsets in buffer_layout below must follow any change here.
      vertices.insert(vertices.end(), {c.data[0], c.data[1], c.data[2], x, y});
    }
    Buffer vertex_buffer = OSTREL_GPU_OK(
        device().create_buffer_init({"vertices", ::gpu::testing::bytes_of(vertices), BufferUsage::Vertex}));
    Buffer vertex_constants = OSTREL_GPU_OK(
        device().create_buffer_init({"vc", ::gpu::testing::bytes_of(vc), BufferUsage::Uniform}));
    Buffer fragment_constants = OSTREL_GPU_OK(
        device().create_buffer_init({"fc", ::gpu::testing::bytes_of(fc), BufferUsage::Uniform}));
    std::vector<BindGroupLayoutEntry> layout_entries = {{0, ShaderStages::Vertex, BufferBindingLayout{}},
                                                        {1, ShaderStages::Fragment, BufferBindingLayout{}}};
    // Binding sizes are in bytes, hence four times the number of floats.
    std::vector<BindGroupEntry> entries = {{0, BufferBinding{vertex_constants, 0, vc.size() * 4}},
                                           {1, BufferBinding{fragment_constants, 0, fc.size() * 4}}};
    std::optional<Texture> texture;
    // A case whose program samples a texture must pass a texel; without one, the layout has no
    // texture or sampler for it.
    if (texel) {
      texture = OSTREL_GPU_OK(device().create_texture_with_data(queue(),
                                                                {"texel",
                                                                 {1, 1, 1},
                                                                 1,
                                                                 1,
                                                                 TextureDimension::D2,
                                                                 TextureFormat::Rgba8Unorm,
                                                                 TextureUsage::TextureBinding | TextureUsage::CopyDst,
                                                                 {}},
                                                                std::as_bytes(std::span<const std::uint8_t>(*texel))));
      // Layout entries and group entries are added in pairs, because a bind group has to match its
      // layout.
      layout_entries.push_back({10, ShaderStages::Fragment, TextureBindingLayout{}});
      layout_entries.push_back({2, ShaderStages::Fragment, SamplerBindingLayout{}});
      entries.push_back({10, OSTREL_GPU_OK(texture->create_view())});
      // A default sampler, whatever flags the program's tex carries. Those flags are not turned
      // into sampler settings here.
      entries.push_back({2, OSTREL_GPU_OK(device().create_sampler({}))});
    }
    BindGroupLayout group_layout = OSTREL_GPU_OK(device().create_bind_group_layout({"agal", layout_entries}));
    BindGroup group = OSTREL_GPU_OK(device().create_bind_group({"agal", group_layout, entries}));
    PipelineLayout layout = OSTREL_GPU_OK(device().create_pipeline_layout({"agal", {group_layout}}));
    VertexBufferLayout buffer_layout{20, VertexStepMode::Vertex, {}};
    // Only locations the vertex module reads are described. A program using just va1 gets one
    // attribute, and any location other than 0 is taken to be va1.
    for (std::uint32_t location : locations) {
      buffer_layout.attributes.push_back(location == 0 ? VertexAttribute{::gpu::VertexFormat::Float32x3, 0, 0}
                                                       : VertexAttribute{::gpu::VertexFormat::Float32x2, 12, 1});
    }
    RenderPipeline pipeline = OSTREL_GPU_OK(device().create_render_pipeline(
        {c.name,
         layout,
         {vertex->module, vertex->entry_point("main", ShaderStage::Vertex), {}, {buffer_layout}},
         {},
         {},
         {},
         FragmentState{fragment->module,
                       fragment->entry_point("main", ShaderStage::Fragment),
                       {},
                       {ColorTargetState{TextureFormat::Rgba32Float}}}}));
    // A float target stores results outside 0 to 1 unclamped, which cases expecting values such as
    // 10032 or -9 rely on.
    Texture out = target(1, 1, TextureFormat::Rgba32Float);
    CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    {
      // The inner scope destroys the pass before encoder.finish() is called below.
      RenderPass pass = OSTREL_GPU_OK(
          encoder.begin_render_pass({c.name,
                                     {RenderPassColorAttachment{OSTREL_GPU_OK(out.create_view()),
                                                                std::nullopt,
                                                                LoadOp::Clear,
                                                                {kCleared, kCleared, kCleared, kCleared}}},
                                     {}}));
      pass.set_pipeline(pipeline);
      pass.set_bind_group(0, group);
      pass.set_vertex_buffer(0, vertex_buffer);
      pass.draw(3);
    }
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    std::vector<std::byte> bytes = read_texture(out);
    std::array<float, 4> pixel{};
    // The one pixel is four 32-bit floats, 16 bytes.
    std::memcpy(pixel.data(), bytes.data(), 16);
    return pixel;
  }

  void expect_pixel(const DrawCase& c, std::optional<std::array<std::uint8_t, 4>> texel = std::nullopt) {
    const std::array<float, 4> pixel = draw(c, texel);
    for (int i = 0; i < 4; ++i) {
      // The tolerance is 1e-4 for expected values up to 1 and grows in proportion above that:
      // 10032 allows a difference of about 1.
      EXPECT_NEAR(pixel[i], c.expected[i], 1e-4f * std::max(1.0f, std::abs(c.expected[i])))
          << c.name << ", component " << i;
    }
  }
};

// va0 is (1, 2, 3) and its w is filled in as 1. The rows then give 1 + 10, 2 + 20, 3 + 30 and 1 +
// 2 + 3 + 1; with w at 0 they would give 1, 2, 3 and 6.
TEST_F(AgalDrawTest, M44OfAFloat3AttributeExtendsItWithOne) {
  expect_pixel({"m44",
                "m44 v0, va0, vc0\nmov op, va1",
                "mov oc, v0",
                {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 1, 1, 1, 1},
                {},
                {11, 22, 33, 7},
                {1, 2, 3}});
}

TEST_F(AgalDrawTest, WriteMasksPickComponentsByTheirRule) {
  const std::vector<float> fc = {5, 6, 7, 8, 1, 2, 3, 100, 4, 5, 6, 100, 3, 0, 4, 9};
  // A one-component mask takes the first component after the swizzle, so ft0.y gets fc0.x = 5,
  // while .xy takes x and y. dp3 gives 4 + 10 + 18 = 32 and dp4 adds 100 * 100. nrm divides (3, 0,
  // 4) by its length 5, ignoring the 9 in w. Components never written read as 0.
  const std::vector<DrawCase> cases = {
      {"one component takes the first", kPassPosition, "mov ft0.y, fc0\nmov oc, ft0", {}, fc, {0, 5, 0, 0}},
      {"two components take their own", kPassPosition, "mov ft0.xy, fc0\nmov oc, ft0", {}, fc, {5, 6, 0, 0}},
      {"swizzled single component", kPassPosition, "mov ft0.w, fc0.z\nmov oc, ft0", {}, fc, {0, 0, 0, 7}},
      {"a scalar fills the mask", kPassPosition, "dp3 ft0.xyz, fc1, fc2\nmov oc, ft0", {}, fc, {32, 32, 32, 0}},
      {"dp4 into everything", kPassPosition, "dp4 oc, fc1, fc2", {}, fc, {10032, 10032, 10032, 10032}},
      {"nrm normalises xyz", kPassPosition, "nrm ft0.xyz, fc3\nmov oc, ft0", {}, fc, {0.6f, 0, 0.8f, 0}},
      {"nrm leaves w", kPassPosition, "mov ft0, fc0\nnrm ft0, fc3\nmov oc, ft0", {}, fc, {0.6f, 0, 0.8f, 8}},
  };
  for (const DrawCase& c : cases) expect_pixel(c);
}

TEST_F(AgalDrawTest, OperationsComputeTheirTableRow) {
  // fc0 = (4, -2, 0.5, 9), fc1 = (2, -2, 3, -1), fc2.. rows of a matrix.
  const std::vector<float> fc = {4, -2, 0.5f, 9, 2, -2, 3, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The equal y values separate sge from a strict comparison and slt from a loose one. sqt, rsq,
  // pow and log read only fc0.x, avoiding the negative y. For m33 the first row gives 2 - 4 + 9 =
  // 7, and m34 adds -1 * 4 to reach 3. crs, m33 and m34 give three components, and w comes out as
  // 1.
  const std::vector<DrawCase> cases = {
      {"add", kPassPosition, "add oc, fc0, fc1", {}, fc, {6, -4, 3.5f, 8}},
      {"sub", kPassPosition, "sub oc, fc0, fc1", {}, fc, {2, 0, -2.5f, 10}},
      {"mul", kPassPosition, "mul oc, fc0, fc1", {}, fc, {8, 4, 1.5f, -9}},
      {"div", kPassPosition, "div oc, fc0, fc1", {}, fc, {2, 1, 0.5f / 3, -9}},
      {"rcp", kPassPosition, "rcp oc, fc1", {}, fc, {0.5f, -0.5f, 1.0f / 3, -1}},
      {"min", kPassPosition, "min oc, fc0, fc1", {}, fc, {2, -2, 0.5f, -1}},
      {"max", kPassPosition, "max oc, fc0, fc1", {}, fc, {4, -2, 3, 9}},
      {"frc", kPassPosition, "frc oc, fc0", {}, fc, {0, 0, 0.5f, 0}},
      {"sqt", kPassPosition, "sqt oc, fc0.x", {}, fc, {2, 2, 2, 2}},
      {"rsq", kPassPosition, "rsq oc, fc0.x", {}, fc, {0.5f, 0.5f, 0.5f, 0.5f}},
      {"pow", kPassPosition, "pow oc, fc0.x, fc1.x", {}, fc, {16, 16, 16, 16}},
      {"log", kPassPosition, "log oc, fc0.x", {}, fc, {2, 2, 2, 2}},
      {"exp", kPassPosition, "exp oc, fc1", {}, fc, {4, 0.25f, 8, 0.5f}},
      {"abs", kPassPosition, "abs oc, fc1", {}, fc, {2, 2, 3, 1}},
      {"neg", kPassPosition, "neg oc, fc1", {}, fc, {-2, 2, -3, 1}},
      {"sat", kPassPosition, "sat oc, fc0", {}, fc, {1, 0, 0.5f, 1}},
      {"crs", kPassPosition, "crs oc, fc2, fc3", {}, fc, {-4, 8, -4, 1}},
      {"m33", kPassPosition, "m33 oc, fc1, fc2", {}, fc, {7, 19, 31, 1}},
      {"m34", kPassPosition, "m34 oc, fc1, fc2", {}, fc, {3, 11, 19, 1}},
      {"sge", kPassPosition, "sge oc, fc0, fc1", {}, fc, {1, 1, 0, 1}},
      {"slt", kPassPosition, "slt oc, fc0, fc1", {}, fc, {0, 0, 1, 0}},
      {"seq", kPassPosition, "seq oc, fc0, fc1", {}, fc, {0, 1, 0, 0}},
      {"sne", kPassPosition, "sne oc, fc0, fc1", {}, fc, {1, 0, 1, 1}},
      {"swizzle", kPassPosition, "mov oc, fc0.wzyx", {}, fc, {9, 0.5f, -2, 4}},
      {"ddx of a constant", kPassPosition, "ddx oc, fc0", {}, fc, {0, 0, 0, 0}},
  };
  for (const DrawCase& c : cases) expect_pixel(c);
}

TEST_F(AgalDrawTest, KilDiscardsOnTheSelectedComponent) {
  const char* program = "kil fc0.x\nmov oc, fc1";
  expect_pixel({"negative x discards",
                kPassPosition,
                program,
                {},
                {-1, 5, 5, 5, 1, 2, 3, 4},
                {kCleared, kCleared, kCleared, kCleared}});
  // x is exactly 0 here, the boundary: only values below zero discard. The negative y, z and w
  // have no effect.
  expect_pixel({"positive x draws", kPassPosition, program, {}, {0, -5, -5, -5, 1, 2, 3, 4}, {1, 2, 3, 4}});
  // The mirror case: y is positive and the rest negative, so looking at any other component would
  // discard the pixel.
  expect_pixel(
      {"only y is looked at", kPassPosition, "kil fc0.y\nmov oc, fc1", {}, {-1, 1, -1, -1, 1, 2, 3, 4}, {1, 2, 3, 4}});
}

TEST_F(AgalDrawTest, IfElseChoosesItsBranch) {
  // ft0 starts as fc3, which is zero, and each branch writes its own component. A 7 in x means the
  // first branch ran, a 7 in y the else branch, and both would show if neither was skipped.
  const char* program = "mov ft0, fc3\nife fc0, fc1\nmov ft0.x, fc2\nels\nmov ft0.y, fc2\neif\nmov oc, ft0";
  expect_pixel({"equal", kPassPosition, program, {}, {1, 2, 3, 4, 1, 2, 3, 4, 7, 7, 7, 7, 0, 0, 0, 0}, {7, 0, 0, 0}});
  // Only w differs, 4 against 5, and the else branch runs: ife needs all four components equal.
  expect_pixel({"one component differs",
                kPassPosition,
                program,
                {},
                {1, 2, 3, 4, 1, 2, 3, 5, 7, 7, 7, 7, 0, 0, 0, 0},
                {0, 7, 0, 0}});
  // Both conditions hold, 2 > 1 and 1 < 2, so the inner mov runs. It also covers an if without els
  // and an output written inside a block.
  expect_pixel({"nested",
                kPassPosition,
                "ifg fc0, fc1\nifl fc1, fc0\nmov oc, fc2\neif\neif",
                {},
                {2, 2, 2, 2, 1, 1, 1, 1, 3, 4, 5, 6},
                {3, 4, 5, 6}});
}

TEST_F(AgalDrawTest, VaryingsReachTheFragmentProgramByLocation) {
  // The fragment program subtracts v0 from v2, so matching by order of writing instead of by
  // number would swap them and give -9 instead of 9 in x.
  expect_pixel({"written 2 then 0",
                "mov v2, vc0\nmov v0, vc1\nmov op, va1",
                "sub oc, v2, v0",
                {10, 20, 30, 40, 1, 2, 3, 4},
                {},
                {9, 18, 27, 36}});
}

TEST_F(AgalDrawTest, IndirectConstantsAddTheOffsetAndClamp) {
  std::vector<float> vc(kVertexConstants * 4);
  // Register n holds n, n + 0.25, n + 0.5 and n + 0.75, so a result shows which register was read
  // and that its components kept their order.
  for (std::size_t i = 0; i < vc.size(); ++i) vc[i] = static_cast<float>(i / 4) + 0.25f * static_cast<float>(i % 4);
  const char* program = "mov vt0, vc[va0.x+4]\nmov v0, vt0\nmov op, va1";
  // The index is 2 + 4 = 6. The position comes from va1, so changing data below moves the index
  // and not the triangle.
  DrawCase c{"vc[va0.x+4]", program, "mov oc, v0", vc, {}, {6, 6.25f, 6.5f, 6.75f}, {2, 0, 0}};
  expect_pixel(c);
  // 500 + 4 = 504 is clamped to register 127.
  c.data = {500, 0, 0};  // past the end: the last register
  c.expected = {127, 127.25f, 127.5f, 127.75f};
  expect_pixel(c);
  // -10 + 4 = -6 is clamped to register 0. The offset is added before the clamp; clamping first
  // would read register 4.
  c.data = {-10, 0, 0};  // before the start: the first
  c.expected = {0, 0.25f, 0.5f, 0.75f};
  expect_pixel(c);
  // vt0.y is 0.25, which with the offset selects register 4, and m44 reads registers 4 to 7 as its
  // rows. va0 is (1, 1, 1, 1), so row n sums to 4n + 1.5: 17.5 for register 4 and 29.5 for
  // register 7.
  expect_pixel({"through a temporary, rows stepping the offset",
                "mov vt0, vc0\nm44 v0, va0, vc[vt0.y+4]\nmov op, va1",
                "mov oc, v0",
                vc,
                {},
                {17.5f, 21.5f, 25.5f, 29.5f},
                {1, 1, 1}});
}

TEST_F(AgalDrawTest, TexSamplesTextureZeroWithSamplerZero) {
  // The texel reads back as (1, 0, 0.4, 1), since 102 / 255 = 0.4, and doubling by fc0 gives the
  // expected pixel. With one texel, sampled at its centre, the filter makes no difference.
  expect_pixel({"tex",
                "mov v0, vc0\nmov op, va1",
                "tex ft0, v0, fs0 <2d,nearest,clamp>\nmul oc, ft0, fc0",
                {0.5f, 0.5f, 0, 0},
                {2, 2, 2, 2},
                {2, 0, 0.8f, 2}},
               std::array<std::uint8_t, 4>{255, 0, 102, 255});
}

// Compiled but not drawn, because draw() can only bind a 2D texture on fs0.
TEST_F(AgalDrawTest, ACubeTextureCompiles) {
  auto module = testing::translate(ShaderType::Fragment, "tex ft0, v0, fs1 <cube,linear,mipnone,clamp>\nmov oc, ft0");
  ASSERT_TRUE(module) << module.error().message();
  auto compiled = shader_ir::compile(device(), *module, "AGAL fragment shader");
  EXPECT_TRUE(compiled) << compiled.error().message;
}

}  // namespace
}  // namespace render::agal
