// The back end's text for every expression and statement kind goes through
// shaderc; names that are words of the language stay out of its way.
#include <gtest/gtest.h>

#include "gpu_test_support.hpp"
#include "render/shader_ir/compile.hpp"
#include "render/shader_ir/debug_form.hpp"
#include "render/shader_ir/glsl.hpp"
#include "support/fragment_builder.hpp"

namespace render::shader_ir {
namespace {

using testing::FragmentBuilder;

// Takes its device from GpuTest, since compile() needs one, and adds a check that shows the module
// when the text is refused.
class GlslCompileTest : public ::gpu::testing::GpuTest {
protected:
  // A failure is recorded without ending the test. The message carries the debug form beside the
  // compile error, so the expression at fault can be found without running the test again.
  void expect_compiles(const Module& module) {
    auto compiled = compile(device(), module, "shader ir test");
    EXPECT_TRUE(compiled) << (compiled ? "" : compiled.error().message) << "\n" << debug_form(module);
  }
};

// One module holding every kind of expression and statement.
Module every_kind() {
  FragmentBuilder f;
  Module& m = f.module;
  const TypeHandle vec3 = m.add_type(types::vec(3));
  const TypeHandle ivec2 = m.add_type(types::vector(ScalarKind::I32, 2));
  const TypeHandle bvec2 = m.add_type(types::vector(ScalarKind::Bool, 2));
  const TypeHandle mat3 = m.add_type(types::matrix(3));
  // The array has 28 elements, so the constant index 27 used below is the last one in range.
  const TypeHandle constants_type = m.add_type(types::array(f.vec4, 28, 16));
  // The member order gives the indices used below: 0 is the matrix, 2 the count, which serves as
  // an index known only at run time.
  const TypeHandle params_type = m.add_type(types::structure(
      "Params", {{"matrix", mat3, std::nullopt}, {"offset", f.vec4, std::nullopt}, {"count", f.i32, std::nullopt}}));
  const TypeHandle pair_type = m.add_type(
      types::structure("Pair", {{"a", f.f32, std::nullopt}, {"b", ivec2, std::nullopt}}));
  const TypeHandle image = m.add_type(types::image(ImageDim::D2));
  const TypeHandle cube = m.add_type(types::image(ImageDim::Cube));
  const TypeHandle sampler = m.add_type(types::sampler());
  // The order of the add_global() calls sets the handle numbers that end up in the written names:
  // constants is g0, params g1, texture g2, textureCube g3 and sampler g4. The test looks for
  // _g2_texture and _g4_sampler, so a global put in front of them would break it.
  const GlobalHandle constants = m.add_global(
      {"constants", AddressSpace::Uniform, ResourceBinding{0, 0}, constants_type});
  const GlobalHandle params = m.add_global({"params", AddressSpace::Uniform, ResourceBinding{0, 1}, params_type});
  const GlobalHandle texture = m.add_global({"texture", AddressSpace::Handle, ResourceBinding{0, 2}, image});
  const GlobalHandle cube_texture = m.add_global({"textureCube", AddressSpace::Handle, ResourceBinding{0, 3}, cube});
  const GlobalHandle smp = m.add_global({"sampler", AddressSpace::Handle, ResourceBinding{0, 4}, sampler});
  const GlobalHandle state = m.add_global({"state", AddressSpace::Private, std::nullopt, f.vec4});

  // A function named "main" that samples through opaque arguments, and one without a result.
  Function wrapper{.name = "main",
                   .arguments = {{"texture", image, {}}, {"sampler", sampler, {}}, {"uv", f.vec2, {}}},
                   .result = FunctionResult{f.vec4, std::nullopt}};
  {
    FunctionBuilder b(wrapper);
    b.ret(b.push_expression(
        ImageSample{b.add(FunctionArgument{0}), b.add(FunctionArgument{1}), b.add(FunctionArgument{2})}));
    b.finish();
  }
  // This has to be the first function added: the test expects its name to be written as _f0_main.
  const FunctionHandle wrap = m.add_function(std::move(wrapper));
  Function touch{.name = "void", .arguments = {{"v", f.vec4, {}}}};
  {
    FunctionBuilder b(touch);
    b.store(b.add(GlobalVariable{state}), b.add(FunctionArgument{0}));
    // There is no ret() here, because the function has no result and its body may simply end after
    // the store.
    b.finish();
  }
  const FunctionHandle touch_state = m.add_function(std::move(touch));

  // The order of these three arguments is what FunctionArgument 0, 1 and 2 refer to further down.
  f.function.arguments.push_back({"position", f.vec4, BuiltIn::FragmentPosition});
  f.function.arguments.push_back({"uv", f.vec2, Location{0, Interpolation::Linear, Sampling::Centroid}});
  // GLSL demands flat interpolation for an integer input of a fragment shader.
  f.function.arguments.push_back({"id", f.i32, Location{1, Interpolation::Flat, std::nullopt}});
  auto& b = f.b();
  // Arguments, globals, locals and literals go in through add(); what is computed from them goes
  // through push(), which keeps the order of evaluation. Many results below are read by nothing,
  // as it is enough that each one is written out and compiled.
  auto push = [&](Expression e) { return b.push_expression(std::move(e)); };
  const ExprHandle one = f.lit(1.0f), two = f.lit(2.0f), i3 = f.lit(std::int32_t{-3}), u5 = b.add(literal(5u));
  const ExprHandle yes = b.add(literal(true));
  const ExprHandle position = b.add(FunctionArgument{0}), uv = b.add(FunctionArgument{1}),
                   id = b.add(FunctionArgument{2});
  const ExprHandle v3 = push(Compose{vec3, {one, two, one}});
  // The parts of a Compose may be vectors: the three components of v3 and one scalar fill the four
  // of a vec4.
  const ExprHandle v4 = push(Compose{f.vec4, {v3, two}});
  // A matrix is composed from its columns, here three times the same vec3.
  const ExprHandle m3 = push(Compose{mat3, {v3, v3, v3}});
  const ExprHandle iv = push(Splat{2, i3});
  const ExprHandle uv2 = push(Splat{2, u5});
  const ExprHandle bv = push(Compose{bvec2, {yes, b.add(literal(false))}});
  const ExprHandle pair = push(Compose{pair_type, {one, iv}});
  push(AccessIndex{pair, 1});
  // Only the first three lanes count, as the size is 3: the result is position.zyx and the last 0
  // is filler.
  push(Swizzle{3, position, {2, 1, 0, 0}});
  push(AccessIndex{m3, 2});  // column
  // An AccessIndex on a global gives a place, which needs a Load before its value can be used. On
  // a plain value, such as pair or m3 above, it gives the component directly.
  const ExprHandle element = push(Load{push(AccessIndex{b.add(GlobalVariable{constants}), 27})});
  const ExprHandle member = push(Load{push(AccessIndex{b.add(GlobalVariable{params}), 0})});
  const ExprHandle count = push(Load{push(AccessIndex{b.add(GlobalVariable{params}), 2})});
  // Here the index comes from a uniform, so the element cannot be picked while the text is
  // written.
  const ExprHandle dynamic = push(Load{push(Access{b.add(GlobalVariable{constants}), count})});
  // Index 7 lies past the four components of v4, and the module must still validate and compile.
  push(Access{v4, b.add(literal(7u))});
  push(Access{iv, id});
  // The products need a matrix operand on the left, on the right and on both sides, since the
  // operand types decide what the multiplication means.
  push(Binary{BinaryOp::Multiply, member, v3});
  push(Binary{BinaryOp::Multiply, v3, member});
  push(Binary{BinaryOp::Multiply, member, member});
  push(Binary{BinaryOp::Add, member, member});
  push(Unary{UnaryOp::Negate, member});
  push(Compose{pair_type, {two, push(ZeroValue{ivec2})}});
  // Every binary operator on the operands it takes.
  const std::vector<ExprHandle> numbers = {two, v3, i3, iv, u5, uv2};
  // Eleven operators on six operands make 66 expressions. The operands are a scalar and a vector
  // each of float, signed and unsigned kind, because the text for a remainder or a comparison may
  // differ between them.
  for (BinaryOp op :
       {BinaryOp::Add, BinaryOp::Subtract, BinaryOp::Multiply, BinaryOp::Divide, BinaryOp::Remainder, BinaryOp::Less,
        BinaryOp::LessEqual, BinaryOp::Greater, BinaryOp::GreaterEqual, BinaryOp::Equal, BinaryOp::NotEqual}) {
    for (ExprHandle x : numbers) push(Binary{op, x, x});
  }
  // Booleans are handled apart from the loop above, as they have equality and the logical
  // operators but no arithmetic or ordering.
  push(Binary{BinaryOp::Equal, bv, bv});
  push(Binary{BinaryOp::NotEqual, yes, yes});
  push(Binary{BinaryOp::LogicalAnd, yes, yes});
  push(Binary{BinaryOp::LogicalOr, yes, yes});
  push(Unary{UnaryOp::Negate, iv});
  push(Unary{UnaryOp::LogicalNot, bv});
  push(Unary{UnaryOp::LogicalNot, yes});
  push(Unary{UnaryOp::BitwiseNot, uv2});
  push(Unary{UnaryOp::BitwiseNot, i3});
  // One scalar condition picks between two whole vectors.
  push(Select{yes, v4, dynamic});
  push(Relational{RelationalFunction::Any, bv});
  push(Relational{RelationalFunction::All, bv});
  // Every math function of the table, on operands its rule takes.
  for (std::uint8_t i = 0; is_known(static_cast<MathFunction>(i)); ++i) {
    // The walk stops at the first value that is_known() refuses, so a function added at the end of
    // the table is covered without a change here, while a gap in the numbering would hide those
    // after it.
    const auto fun = static_cast<MathFunction>(i);
    const MathInfo& info = math_info(fun);
    // A float vector suits the rules not named below. A new rule that takes something else needs
    // its own line here, or validation of the whole module fails.
    ExprHandle arg = v3;
    if (info.rule == MathRule::NumericSame) arg = iv;
    if (info.rule == MathRule::Transpose) arg = m3;
    // Three operands are given whatever number the function takes, so one line serves them all.
    push(Math{fun, {arg, arg, arg}});
    // Functions that also take unsigned operands get a second expression, because arg is signed
    // under this rule.
    if (info.rule == MathRule::NumericSame && info.unsigned_ok) push(Math{fun, {uv2, uv2, uv2}});
    if (info.rule == MathRule::FloatSame || info.rule == MathRule::FloatToScalar) push(Math{fun, {two, two, two}});
  }
  // Four sources by four kinds make sixteen conversions, the ones to a vector's own kind among
  // them.
  for (ExprHandle from : {uv, iv, uv2, bv}) {
    for (ScalarKind kind : {ScalarKind::F32, ScalarKind::I32, ScalarKind::U32, ScalarKind::Bool}) push(As{from, kind});
  }
  const ExprHandle size = push(ImageSize{b.add(GlobalVariable{texture})});
  push(ImageSample{b.add(GlobalVariable{cube_texture}), b.add(GlobalVariable{smp}), v3});
  // The image size, turned into floats, stands in for a coordinate. Nothing is drawn in this test,
  // so only its type matters.
  const ExprHandle sampled = *b.call(
      wrap, {b.add(GlobalVariable{texture}), b.add(GlobalVariable{smp}), push(As{size, ScalarKind::F32})}, true);
  // The function has no result, so false is passed and the returned value is left alone.
  b.call(touch_state, {sampled}, false);
  // A block, an if with both branches, stores of a whole local and of one component, kill.
  const LocalHandle colour = b.add_local({"colour", f.vec4, push(Compose{f.vec4, {one, one, two, two}})});
  // This local has no initialiser, and its name is a reserved word of GLSL.
  const LocalHandle plain = b.add_local({"output", f.vec4, std::nullopt});
  b.open_block();
  b.store(b.add(LocalVariable{colour}), element);
  b.push_statement({BlockStatement{*b.close_block()}});
  // This is the place of component 1 and not its value, so it is stored to without a Load. It is
  // made before the branches are opened, and the else branch uses it.
  const ExprHandle lane = push(AccessIndex{b.add(LocalVariable{plain}), 1});
  const ExprHandle dark = push(Binary{BinaryOp::Less, push(AccessIndex{sampled, 3}), f.lit(0.5f)});
  // Each branch is closed before the next one is opened, otherwise the second would nest in the
  // first. Both must be complete before the If that takes them is pushed.
  b.open_block();
  b.kill();
  Block accept = *b.close_block();
  b.open_block();
  b.store(lane, two);
  Block reject = *b.close_block();
  b.push_statement({If{dark, std::move(accept), std::move(reject)}});
  b.ret(push(Load{b.add(LocalVariable{colour})}));
  return f.finish();
}

TEST_F(GlslCompileTest, EveryExpressionAndStatementKindCompiles) {
  const Module module = every_kind();
  // The information that validation returns is needed again by write_glsl(), so the test stops
  // here if there is none to dereference.
  auto info = validate(module);
  ASSERT_TRUE(info) << info.error().message();
  expect_compiles(module);
  // The text is written once more on its own, as expect_compiles() keeps nothing of it.
  const std::string source = write_glsl(module, *info).source;
  // Names of the module that are words of the language are mangled.
  EXPECT_NE(source.find("uniform sampler _g4_sampler;"), std::string::npos) << source;
  // The opening bracket is part of the search, so that the name is found where the function is
  // declared or called.
  EXPECT_NE(source.find("_f0_main("), std::string::npos) << source;
  EXPECT_NE(source.find("uniform texture2D _g2_texture;"), std::string::npos) << source;
}

// A vertex entry point over the filter's vertex layout, its outputs a struct
// with the clip position, and a fragment entry point of the same module.
Module vertex_and_fragment() {
  Module m;
  const TypeHandle f32 = m.add_type(types::f32());
  const TypeHandle vec2 = m.add_type(types::vec(2));
  const TypeHandle vec4 = m.add_type(types::vec(4));
  const TypeHandle i32 = m.add_type(types::i32());
  const TypeHandle in = m.add_type(
      types::structure("VertexInput", {{"position", vec2, Location{0}}, {"uv", vec2, Location{1}}}));
  // The members carry the bindings, so the result as a whole has none. Locations 0 and 1, with the
  // flat integer, match the arguments of the fragment entry point below.
  const TypeHandle out = m.add_type(
      types::structure("VertexOutput", {{"position", vec4, BuiltIn::ClipPosition},
                                        {"uv", vec2, Location{0}},
                                        {"id", i32, Location{1, Interpolation::Flat, {}}}}));
  // Both entry points are called main, and only the stage tells them apart.
  EntryPoint vertex{"main", Stage::Vertex, false, {}};
  vertex.function.arguments.push_back({"input", in, std::nullopt});
  vertex.function.result = FunctionResult{out, std::nullopt};
  {
    FunctionBuilder b(vertex.function);
    const ExprHandle input = b.add(FunctionArgument{0});
    const ExprHandle p = b.push_expression(AccessIndex{input, 0});
    // The vec2 position with 0 and 1 added makes the four components of the clip position.
    const ExprHandle clip = b.push_expression(Compose{vec4, {p, b.add(literal(0.0f)), b.add(literal(1.0f))}});
    // The parts follow the member order of the output struct: clip position, uv, then the constant
    // id 4.
    b.ret(b.push_expression(
        Compose{out, {clip, b.push_expression(AccessIndex{input, 1}), b.add(literal(std::int32_t{4}))}}));
    b.finish();
  }
  // The builder filled vertex.function in place and has finished, so the entry point can now be
  // moved into the module.
  m.entry_points.push_back(std::move(vertex));
  EntryPoint fragment{"main", Stage::Fragment, true, {}};
  fragment.function.arguments.push_back({"uv", vec2, Location{0}});
  fragment.function.arguments.push_back({"id", i32, Location{1, Interpolation::Flat, {}}});
  fragment.function.result = FunctionResult{vec4, Location{0}};
  {
    FunctionBuilder b(fragment.function);
    const ExprHandle uv = b.add(FunctionArgument{0});
    // The integer is converted because a vec4 of floats cannot take it directly.
    const ExprHandle x = b.push_expression(As{b.add(FunctionArgument{1}), ScalarKind::F32});
    b.ret(b.push_expression(Compose{vec4, {uv, x, b.add(literal(1.0f))}}));
    b.finish();
  }
  m.entry_points.push_back(std::move(fragment));
  (void)f32;
  return m;
}

TEST_F(GlslCompileTest, VertexAndFragmentEntryPointsOfOneModuleCompile) {
  const Module module = vertex_and_fragment();
  auto compiled = compile(device(), module, "two stages");
  ASSERT_TRUE(compiled) << compiled.error().message;
  // The compiled module holds both stages, so the two functions called main must come out under
  // two different names. A pipeline has to ask entry_point() for the name and cannot assume it is
  // main.
  EXPECT_FALSE(compiled->entry_point("main", ::gpu::ShaderStage::Vertex).empty());
  EXPECT_NE(compiled->entry_point("main", ::gpu::ShaderStage::Vertex),
            compiled->entry_point("main", ::gpu::ShaderStage::Fragment));
}

TEST_F(GlslCompileTest, AnInvalidModuleFailsAsAValidationError) {
  FragmentBuilder f;
  // The entry point is declared to return a vec4, and a splat of size 3 gives it a vec3.
  f.b().ret(f.push(Splat{3, f.lit(1.0f)}));
  auto compiled = compile(device(), f.finish(), "invalid");
  ASSERT_FALSE(compiled);
  // The kind shows that the module was refused by validation and not by the GLSL compiler later
  // on.
  EXPECT_EQ(compiled.error().kind, CompileErrorKind::Validation);
  EXPECT_NE(compiled.error().message.find("returns vec3<f32>"), std::string::npos) << compiled.error().message;
}

}  // namespace
}  // namespace render::shader_ir
