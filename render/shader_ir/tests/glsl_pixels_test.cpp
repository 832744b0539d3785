// The module's arithmetic as the GPU computes it: each case draws one
// rgba32float pixel on the headless device and reads it back. Inputs come
// from a uniform, so the driver cannot fold them away.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "full_screen_shader.hpp"
#include "gpu_test_support.hpp"
#include "render/shader_ir/compile.hpp"
#include "support/fragment_builder.hpp"

namespace render::shader_ir {
namespace {

using testing::FragmentBuilder;

// No case that writes the pixel expects 9 in any component, so a pixel still holding it was never
// drawn.
constexpr float kCleared = 9.0f;

// What a case's fragment body can read: the float and int inputs, a 3 × 2
// texture and a nearest sampler.
struct Inputs {
  // Only a reference is held, so an Inputs must not outlive the builder that draw() makes for the
  // case.
  FragmentBuilder& f;
  // draw() fills these by position, so their order has to match the order of the globals there.
  GlobalHandle floats, ints, texture, sampler;
  // Component i of the float or int inputs, loaded.
  ExprHandle input(std::uint32_t i) {
    // The whole vector is loaded afresh at each call and one component taken from it, so i must be
    // below 4.
    ExprHandle all = f.push(Load{f.b().add(GlobalVariable{floats})});
    return f.push(AccessIndex{all, i});
  }
  ExprHandle int_input(std::uint32_t i) {
    ExprHandle all = f.push(Load{f.b().add(GlobalVariable{ints})});
    return f.push(AccessIndex{all, i});
  }
  ExprHandle to_f32(ExprHandle x) { return f.push(As{x, ScalarKind::F32}); }
  // Puts a scalar in the first component and zeros in the rest, which is why such cases expect
  // {value, 0, 0, 0}.
  ExprHandle first(ExprHandle x) {
    ExprHandle zero = f.lit(0.0f);
    return f.vec4_of(x, zero, zero, zero);
  }
};

// The cases refer to these by index: 0 is NaN, 1 is 1e10, 2 and 3 are the halfway values for
// rounding. There must be exactly four, as they fill one vec4 of 16 bytes.
const std::vector<float> kFloatInputs = {std::numeric_limits<float>::quiet_NaN(), 1e10f, 2.5f, 3.5f};
// Also read by index: 0 is -7, 1 is 3, 2 is the zero divisor and 3 is INT_MIN.
const std::vector<std::int32_t> kIntInputs = {-7, 3, 0, std::numeric_limits<std::int32_t>::min()};

// One row of the table: the body builds the shader through Inputs, and expected is the pixel it
// should leave. The name also labels the compiled module and the failure messages.
struct PixelCase {
  const char* name;
  std::function<void(Inputs&)> body;  // ends with a return, or a kill
  std::array<float, 4> expected;
};

std::vector<PixelCase> cases() {
  return {
      {"-7 rem 3 in floats is -1",
       [](Inputs& in) {
         // The value is -7 despite the name. The remainder has to follow truncation: -7 / 3
         // truncates to -2, and -7 + 6 is -1. GLSL's own mod() rounds down to -3 and would give 2.
         ExprHandle seven = in.to_f32(in.int_input(0));
         ExprHandle three = in.to_f32(in.int_input(1));
         in.f.b().ret(in.first(in.f.push(Binary{BinaryOp::Remainder, seven, three})));
       },
       {-1, 0, 0, 0}},
      {"-7 rem 3 in integers is -1",
       [](Inputs& in) {
         // GLSL leaves % undefined when an operand is negative, so this case pins the sign: the
         // remainder takes that of the dividend.
         in.f.b().ret(in.first(in.to_f32(in.f.push(Binary{BinaryOp::Remainder, in.int_input(0), in.int_input(1)}))));
       },
       {-1, 0, 0, 0}},
      {"7 div 0 is 7 and 7 rem 0 is 0",
       [](Inputs& in) {
         // The 7 is made by negating the input -7, and the divisor is the input 0. GLSL does not
         // define integer division by zero; the module's rule acts as if the divisor were 1, so
         // the quotient is 7 and the remainder 0.
         ExprHandle seven = in.f.push(Unary{UnaryOp::Negate, in.int_input(0)});
         ExprHandle q = in.to_f32(in.f.push(Binary{BinaryOp::Divide, seven, in.int_input(2)}));
         ExprHandle r = in.to_f32(in.f.push(Binary{BinaryOp::Remainder, seven, in.int_input(2)}));
         ExprHandle zero = in.f.lit(0.0f);
         in.f.b().ret(in.f.vec4_of(q, r, zero, zero));
       },
       {7, 0, 0, 0}},
      {"INT_MIN div -1 is INT_MIN",
       [](Inputs& in) {
         ExprHandle minus_one = in.f.lit(std::int32_t{-1});
         // The true quotient, 2147483648, is one more than an i32 can hold.
         ExprHandle q = in.f.push(Binary{BinaryOp::Divide, in.int_input(3), minus_one});
         // INT_MIN + INT_MAX = -1, exact in floats.
         ExprHandle back = in.f.push(Binary{BinaryOp::Add, q, in.f.lit(std::int32_t{2147483647})});
         in.f.b().ret(in.first(in.to_f32(back)));
       },
       {-1, 0, 0, 0}},
      {"roundEven of 2.5 is 2 and of 3.5 is 4",
       [](Inputs& in) {
         // Halfway values tell the rounding modes apart: rounding halves up would turn 2.5 into 3,
         // while going to the even neighbour gives 2. For 3.5 both give 4.
         ExprHandle a = in.f.push(Math{MathFunction::RoundEven, {in.input(2)}});
         ExprHandle b = in.f.push(Math{MathFunction::RoundEven, {in.input(3)}});
         ExprHandle zero = in.f.lit(0.0f);
         in.f.b().ret(in.f.vec4_of(a, b, zero, zero));
       },
       {2, 4, 0, 0}},
      {"i32 of NaN is 0 and of 1e10 saturates",
       [](Inputs& in) {
         ExprHandle nan = in.to_f32(in.f.push(As{in.input(0), ScalarKind::I32}));
         // 1e10 is far above the largest i32, so the result must stop at 2147483647.
         ExprHandle big = in.f.push(As{in.input(1), ScalarKind::I32});
         // The subtraction is done in integers, 2147483647 - 2147483640 = 7. Near 2^31
         // neighbouring floats are 128 or more apart, so converting first would blur a result that
         // is off by a little.
         ExprHandle below = in.to_f32(in.f.push(Binary{BinaryOp::Subtract, big, in.f.lit(std::int32_t{2147483640})}));
         // -1e10 is below the range of a u32 and has to stop at 0.
         ExprHandle u = in.to_f32(in.f.push(As{in.f.push(Unary{UnaryOp::Negate, in.input(1)}), ScalarKind::U32}));
         ExprHandle zero = in.f.lit(0.0f);
         in.f.b().ret(in.f.vec4_of(nan, below, u, zero));
       },
       {0, 7, 0, 0}},
      {"atan2(1, 0) is pi / 2 and step(0.5, 0.4) is 0",
       [](Inputs& in) {
         // A 1 built from the uniform: -7 / 7 is -1, negated 1.
         ExprHandle one = in.to_f32(in.f.push(
             Unary{UnaryOp::Negate, in.f.push(Binary{BinaryOp::Divide, in.int_input(0), in.f.lit(std::int32_t{7})})}));
         ExprHandle zero = in.to_f32(in.int_input(2));
         // The operands are y and then x. The zero x makes the plain quotient y / x useless, so
         // the answer must come from a true two-argument arctangent.
         ExprHandle a = in.f.push(Math{MathFunction::Atan2, {one, zero}});
         // The edge comes first: 0.4 is below the edge 0.5, which gives 0. The next line swaps the
         // two and gives 1, so an exchange of the operands would show in both components.
         ExprHandle s = in.f.push(Math{MathFunction::Step, {in.f.lit(0.5f), in.f.lit(0.4f)}});
         ExprHandle t = in.f.push(Math{MathFunction::Step, {in.f.lit(0.4f), in.f.lit(0.5f)}});
         in.f.b().ret(in.f.vec4_of(a, s, t, zero));
       },
       {static_cast<float>(M_PI / 2), 0, 1, 0}},
      {"select of whole vectors",
       [](Inputs& in) {
         ExprHandle a = in.f.vec4_of(in.f.lit(1.0f), in.f.lit(2.0f), in.f.lit(3.0f), in.f.lit(4.0f));
         ExprHandle b = in.f.push(Splat{4, in.f.lit(5.0f)});
         // -7 < 3 is true, and fails is its negation, so that both outcomes of a select are seen.
         ExprHandle holds = in.f.push(Binary{BinaryOp::Less, in.int_input(0), in.int_input(1)});
         ExprHandle fails = in.f.push(Unary{UnaryOp::LogicalNot, holds});
         ExprHandle first = in.f.push(Select{holds, a, b});
         ExprHandle second = in.f.push(Select{fails, a, b});
         // Both selects are packed into one pixel: first is a = (1, 2, 3, 4) and second is b, all
         // 5, so a + 10 * 5 gives (51, 52, 53, 54). With the choices swapped it would be (15, 25,
         // 35, 45).
         in.f.b().ret(
             in.f.push(Binary{BinaryOp::Add, first,
                              in.f.push(Binary{BinaryOp::Multiply, second, in.f.push(Splat{4, in.f.lit(10.0f)})})}));
       },
       {51, 52, 53, 54}},
      {"a local without initialiser reads zero",
       [](Inputs& in) {
         // GLSL gives an uninitialised variable no defined value, so the zeros must come from the
         // module's own rule. The local is also named after a GLSL type.
         LocalHandle l = in.f.b().add_local({"sampler", in.f.vec4, std::nullopt});
         in.f.b().ret(in.f.push(Load{in.f.b().add(LocalVariable{l})}));
       },
       {0, 0, 0, 0}},
      {"the size of a 3 x 2 texture",
       [](Inputs& in) {
         // The size is converted to floats for the float target; component 0 is the width and 1
         // the height.
         ExprHandle size = in.f.push(
             As{in.f.push(ImageSize{in.f.b().add(GlobalVariable{in.texture})}), ScalarKind::F32});
         ExprHandle zero = in.f.lit(0.0f);
         in.f.b().ret(in.f.vec4_of(in.f.push(AccessIndex{size, 0}), in.f.push(AccessIndex{size, 1}), zero, zero));
       },
       {3, 2, 0, 0}},
      {"a sample through a function named main taking texture and sampler",
       [](Inputs& in) {
         Module& m = in.f.module;
         // The same two types that draw() gives its texture and sampler globals, which the call
         // below passes for these arguments.
         const TypeHandle image = m.add_type(types::image(ImageDim::D2));
         const TypeHandle sampler = m.add_type(types::sampler());
         // The function and its third argument are both called main, like the entry point, so the
         // written names must keep all three apart.
         Function wrapper{.name = "main",
                          .arguments = {{"texture", image, {}}, {"sampler", sampler, {}}, {"main", in.f.vec2, {}}},
                          .result = FunctionResult{in.f.vec4, std::nullopt}};
         // The wrapper gets a builder of its own while the entry function is still being built
         // through in.f.
         FunctionBuilder b(wrapper);
         b.ret(b.push_expression(
             ImageSample{b.add(FunctionArgument{0}), b.add(FunctionArgument{1}), b.add(FunctionArgument{2})}));
         b.finish();
         const FunctionHandle wrap = m.add_function(std::move(wrapper));
         // The centre of texel (2, 1): (2.5 / 3, 1.5 / 2).
         ExprHandle uv = in.f.push(Compose{in.f.vec2, {in.f.lit(2.5f / 3.0f), in.f.lit(0.75f)}});
         in.f.b().ret(*in.f.b().call(
             wrap, {in.f.b().add(GlobalVariable{in.texture}), in.f.b().add(GlobalVariable{in.sampler}), uv}, true));
       },
       {0, 0, 1, 1}},
      {"kill leaves the target alone",
       [](Inputs& in) {
         // True, as -7 < 3, but taken from the uniform so that the kill stays a real branch.
         ExprHandle yes = in.f.push(Binary{BinaryOp::Less, in.int_input(0), in.int_input(1)});
         in.f.b().open_block();
         in.f.b().kill();
         Block accept = *in.f.b().close_block();
         in.f.b().push_statement({If{yes, std::move(accept), {}}});
         // Reached only if the kill does not work; the pixel would then be all ones and not the
         // cleared value.
         in.f.b().ret(in.f.push(Splat{4, in.f.lit(1.0f)}));
       },
       {kCleared, kCleared, kCleared, kCleared}},
  };
}

class GlslPixelTest : public ::gpu::testing::GpuTest {
protected:
  // Builds the case's module, draws it over one cleared pixel and gives back the four floats found
  // there.
  std::array<float, 4> draw(const PixelCase& c) {
    FragmentBuilder f;
    const TypeHandle ivec4 = f.module.add_type(types::vector(ScalarKind::I32, 4));
    const TypeHandle image = f.module.add_type(types::image(ImageDim::D2));
    const TypeHandle sampler_type = f.module.add_type(types::sampler());
    // The binding numbers 0 to 3 must agree with the bind group layout and the bind group below.
    Inputs in{f, f.module.add_global({"inputs", AddressSpace::Uniform, ResourceBinding{0, 0}, f.vec4}),
              f.module.add_global({"int_inputs", AddressSpace::Uniform, ResourceBinding{0, 1}, ivec4}),
              f.module.add_global({"texture", AddressSpace::Handle, ResourceBinding{0, 2}, image}),
              f.module.add_global({"sampler", AddressSpace::Handle, ResourceBinding{0, 3}, sampler_type})};
    // The body may still add types and functions to the module, so it has to run before finish()
    // hands the module over.
    c.body(in);
    const Module module = f.finish();
    auto compiled = compile(device(), module, c.name);
    if (!compiled) {
      // The failure is recorded and zeros are returned, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": " << compiled.error().message;
      return {};
    }
    ::gpu::ShaderModule vertex = shader(
        ::gpu::testing::full_screen_shader("", "void main_fragment() { color = vec4(0.0); }"));
    using namespace ::gpu;
    // Only the fragment stage reads the inputs, so nothing is made visible to the vertex stage.
    BindGroupLayout group_layout = OSTREL_GPU_OK(
        device().create_bind_group_layout({"inputs",
                                           {{0, ShaderStages::Fragment, BufferBindingLayout{}},
                                            {1, ShaderStages::Fragment, BufferBindingLayout{}},
                                            {2, ShaderStages::Fragment, TextureBindingLayout{}},
                                            {3, ShaderStages::Fragment, SamplerBindingLayout{}}}}));
    Buffer floats = OSTREL_GPU_OK(
        device().create_buffer_init({"floats", ::gpu::testing::bytes_of(kFloatInputs), BufferUsage::Uniform}));
    Buffer ints = OSTREL_GPU_OK(
        device().create_buffer_init({"ints", ::gpu::testing::bytes_of(kIntInputs), BufferUsage::Uniform}));
    // Texel (x, y) is (x / 2, y, 1 - y, 1) in bytes of 255: (2, 1) is blue.
    std::vector<std::uint8_t> texels;
    // Rows are the outer loop, as the upload expects three texels of 4 bytes and then the next
    // row. The division is on integers: row 0 has red 0, 127 and 255 without blue, and row 1 has
    // blue 255 without red.
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x)
        texels.insert(texels.end(), {std::uint8_t(x * 255 / 2 * (1 - y)), 0, std::uint8_t(255 * y), 255});
    }
    // The texture needs CopyDst beside TextureBinding because its texels are uploaded through the
    // queue.
    Texture texture = OSTREL_GPU_OK(
        device().create_texture_with_data(queue(),
                                          {"texels",
                                           {3, 2, 1},
                                           1,
                                           1,
                                           TextureDimension::D2,
                                           TextureFormat::Rgba8Unorm,
                                           TextureUsage::TextureBinding | TextureUsage::CopyDst,
                                           {}},
                                          std::as_bytes(std::span<const std::uint8_t>(texels))));
    ::gpu::Sampler sampler = OSTREL_GPU_OK(device().create_sampler({}));
    // Each range of 16 bytes covers one whole vector of four 32-bit inputs.
    BindGroup group = OSTREL_GPU_OK(device().create_bind_group({"inputs",
                                                                group_layout,
                                                                {{0, BufferBinding{floats, 0, 16}},
                                                                 {1, BufferBinding{ints, 0, 16}},
                                                                 {2, OSTREL_GPU_OK(texture.create_view())},
                                                                 {3, sampler}}}));
    PipelineLayout layout = OSTREL_GPU_OK(device().create_pipeline_layout({"inputs", {group_layout}}));
    // The two stages come from different modules: the vertex stage from the full-screen helper,
    // whose own fragment function goes unused, and the fragment stage from the compiled case. The
    // latter's name is asked for, since the back end may rename main.
    RenderPipeline pipeline = OSTREL_GPU_OK(
        device().create_render_pipeline({c.name,
                                         layout,
                                         {vertex, "main_vertex", {}, {}},
                                         {},
                                         {},
                                         {},
                                         FragmentState{compiled->module,
                                                       compiled->entry_point("main", ShaderStage::Fragment),
                                                       {},
                                                       {ColorTargetState{TextureFormat::Rgba32Float}}}}));
    // A float target keeps values outside 0 to 1, such as -1 and 54, which a normalised format
    // would clamp.
    Texture out = target(1, 1, TextureFormat::Rgba32Float);
    CommandEncoder encoder = OSTREL_GPU_OK(device().create_command_encoder());
    {
      // Clearing to kCleared is what lets the kill case tell an untouched pixel from one written
      // as zero. The pass lives in its own scope so that it ends before encoder.finish().
      RenderPass pass = OSTREL_GPU_OK(
          encoder.begin_render_pass({c.name,
                                     {RenderPassColorAttachment{OSTREL_GPU_OK(out.create_view()),
                                                                std::nullopt,
                                                                LoadOp::Clear,
                                                                {kCleared, kCleared, kCleared, kCleared}}},
                                     {}}));
      pass.set_pipeline(pipeline);
      pass.set_bind_group(0, group);
      // Three vertices without a buffer: the helper's vertex stage makes one triangle that covers
      // the target.
      pass.draw(3);
    }
    OSTREL_GPU_OK(queue().submit(OSTREL_GPU_OK(encoder.finish())));
    std::vector<std::byte> bytes = read_texture(out);
    std::array<float, 4> pixel{};
    // One rgba32float texel is four floats of 4 bytes, so these 16 bytes are the whole pixel.
    std::memcpy(pixel.data(), bytes.data(), 16);
    return pixel;
  }
};

TEST_F(GlslPixelTest, TheModuleSemanticsHoldOnTheGpu) {
  // All cases run in one test, each with its own module and pipeline, so no state passes from one
  // to the next.
  for (const PixelCase& c : cases()) {
    const std::array<float, 4> pixel = draw(c);
    for (int i = 0; i < 4; ++i) {
      // The comparison does not stop the loop, and the message names the case and component. A NaN
      // in the pixel fails it too.
      EXPECT_NEAR(pixel[i], c.expected[i], 1e-5f) << c.name << ", component " << i;
    }
  }
}

}  // namespace
}  // namespace render::shader_ir
