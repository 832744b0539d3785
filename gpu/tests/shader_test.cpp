// Shader modules: compile errors as values, entry points and override constants.
#include <gtest/gtest.h>

#include "full_screen_shader.hpp"
#include "gpu_test_support.hpp"

namespace gpu::testing {
namespace {

// Adds nothing to the fixture; the name groups these tests while the device, the helpers and the
// check on validation messages come from GpuTest.
class ShaderTest : public GpuTest {};

TEST_F(ShaderTest, CompileErrorCarriesTheCompilerMessage) {
  auto module = device().create_shader_module({"broken",
                                               R"(
#version 450
#ifdef OSTREL_VERTEX
void main_vertex() { gl_Position = vec4(undefined_name, 1.0); }
#endif
)",
                                               {{ShaderStage::Vertex, "main_vertex"}}});
  // The vertex stage uses a name that was not declared, so creation has to hand back an error
  // value, not a module.
  ASSERT_FALSE(module);
  EXPECT_EQ(module.error().kind, ErrorKind::ShaderCompile);
  EXPECT_NE(module.error().message.find("undefined_name"), std::string::npos) << module.error().message;
  // The module's label must be in the message too, so that a failure can be traced to the shader
  // that caused it.
  EXPECT_NE(module.error().message.find("broken"), std::string::npos) << module.error().message;
}

TEST_F(ShaderTest, MissingEntryPointIsACompileError) {
  // The source compiles and does have a fragment stage, but its function is main_fragment; the
  // requested name alone causes the error.
  auto module = device().create_shader_module({"no fragment", kSolidShader, {{ShaderStage::Fragment, "absent"}}});
  ASSERT_FALSE(module);
  EXPECT_EQ(module.error().kind, ErrorKind::ShaderCompile);
}

TEST_F(ShaderTest, EntryPointsAreListed) {
  ShaderModule module = shader(kSolidShader);
  EXPECT_TRUE(module.has_entry_point(ShaderStage::Vertex, "main_vertex"));
  EXPECT_TRUE(module.has_entry_point(ShaderStage::Fragment, "main_fragment"));
  // Stage and name have to match together: main_vertex exists, but not as a fragment entry point.
  EXPECT_FALSE(module.has_entry_point(ShaderStage::Fragment, "main_vertex"));
}

TEST_F(ShaderTest, OverrideConstantsChangeTheResult) {
  // A boolean override like the bitmap shader's late saturation, by name and by id.
  const std::string source = full_screen_shader("layout(constant_id = 7) const bool late_saturate = false;\n", R"(
void main_fragment() {
  color = vec4(0.0, 0.0, 0.0, 1.0);
  if (late_saturate) color = vec4(1.0);
}
)");
  ShaderModule module = shader(source);
  PipelineLayout layout = OSTREL_GPU_OK(device().create_pipeline_layout({}));
  // Builds a pipeline with the given constants, draws one frame and returns its first pixel. A
  // refused pipeline gives nullopt, so the caller can expect refusal as a result like the others.
  auto draw_with = [&](OverrideConstants constants) -> std::optional<Rgba> {
    auto pipeline = device().create_render_pipeline(
        {"override",
         layout,
         {module, "main_vertex", {}, {}},
         {},
         {},
         {},
         FragmentState{module, "main_fragment", constants, {ColorTargetState{TextureFormat::Rgba8Unorm}}}});
    if (!pipeline) return std::nullopt;
    Texture texture = target(4, 4);
    TextureView view = OSTREL_GPU_OK(texture.create_view());
    CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    {
      // The clear leaves alpha 0 while both shader branches write alpha 255, so a draw that did
      // not happen cannot pass for the black result.
      RenderPass pass = OSTREL_GPU_OK(encoder.begin_render_pass(
          {"override", {RenderPassColorAttachment{view, std::nullopt, LoadOp::Clear, Color::transparent()}}, {}}));
      pass.set_pipeline(*pipeline);
      pass.draw(3);
    }
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    return read_rgba(texture)[0];
  };
  EXPECT_EQ(draw_with({}), (Rgba{0, 0, 0, 255}));
  // Constants are passed as numbers even for a bool, with 1.0 meaning true. The key may be the
  // GLSL name or, as in the next check, the constant_id written as text.
  EXPECT_EQ(draw_with({{"late_saturate", 1.0}}), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(draw_with({{"7", 1.0}}), (Rgba{255, 255, 255, 255}));
  // A key that matches no constant makes pipeline creation fail; it is not silently ignored.
  EXPECT_EQ(draw_with({{"unknown", 1.0}}), std::nullopt);
}

}  // namespace
}  // namespace gpu::testing
