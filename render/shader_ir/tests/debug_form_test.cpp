// The debug form of a small fragment module, against its golden text
// (OSTREL_UPDATE_GOLDENS=1 writes it afresh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "render/shader_ir/debug_form.hpp"
#include "render/shader_ir/limits.hpp"
#include "support/fragment_builder.hpp"
#include "base/testing/paths.hpp"

namespace render::shader_ir {
namespace {

// A texture sampled through a wrapper function, tinted by a uniform and
// discarded where it is transparent.
Module small_fragment_module() {
  testing::FragmentBuilder f;
  Module& m = f.module;
  const TypeHandle image = m.add_type(types::image(ImageDim::D2));
  const TypeHandle sampler = m.add_type(types::sampler());
  // The array has two elements, so the constant index 1 used on tint below reads the last one.
  const TypeHandle tints = m.add_type(types::array(f.vec4, 2, 16));
  const GlobalHandle texture = m.add_global({"texture0", AddressSpace::Handle, ResourceBinding{0, 6}, image});
  const GlobalHandle smp = m.add_global({"sampler0", AddressSpace::Handle, ResourceBinding{0, 0}, sampler});
  const GlobalHandle tint = m.add_global({"tint", AddressSpace::Uniform, ResourceBinding{0, 1}, tints});

  Function wrapper{.name = "sampler_wrapper",
                   .arguments = {{"image", image, std::nullopt},
                                 {"sampler", sampler, std::nullopt},
                                 {"coord", f.vec2, std::nullopt}},
                   .result = FunctionResult{f.vec4, std::nullopt}};
  {
    // The builder writes straight into wrapper, so finish() has to come before wrapper is moved
    // into the module.
    FunctionBuilder b(wrapper);
    // A braced list is evaluated left to right, so the three arguments get their handles in a
    // fixed order. Handles are printed in the golden text (e0, e1 and so on), and another order
    // would change it.
    ExprHandle args[3] = {b.add(FunctionArgument{0}), b.add(FunctionArgument{1}), b.add(FunctionArgument{2})};
    b.ret(b.push_expression(ImageSample{args[0], args[1], args[2]}));
    b.finish();
  }
  const FunctionHandle wrap = m.add_function(std::move(wrapper));

  f.function.arguments.push_back({"", f.vec2, Location{0, Interpolation::Perspective, Sampling::Center}});
  const LocalHandle colour = f.b().add_local({"colour", f.vec4, std::nullopt});
  ExprHandle uv = f.b().add(FunctionArgument{0});
  // The last argument is true because the wrapper has a result, which the dereference takes out of
  // the returned optional.
  ExprHandle sampled = *f.b().call(wrap, {f.b().add(GlobalVariable{texture}), f.b().add(GlobalVariable{smp}), uv},
                                   true);
  ExprHandle tint0 = f.push(AccessIndex{f.b().add(GlobalVariable{tint}), 1});
  ExprHandle tinted = f.push(Binary{BinaryOp::Multiply, sampled, f.push(Load{tint0})});
  ExprHandle alpha = f.push(AccessIndex{tinted, 3});
  ExprHandle clear = f.push(Binary{BinaryOp::LessEqual, alpha, f.lit(0.0f)});
  // Statements pushed between open_block() and close_block() land in the block that is handed
  // back, so the kill sits inside the If and not in the main body.
  f.b().open_block();
  f.b().kill();
  Block accept = *f.b().close_block();
  f.b().push_statement({If{clear, std::move(accept), {}}});
  ExprHandle local = f.b().add(LocalVariable{colour});
  f.b().store(local, tinted);
  f.b().ret(f.push(Load{local}));
  return f.finish();
}

std::string read_file(const std::string& path) {
  // A path that cannot be opened gives an empty string, so a missing golden file shows up as a
  // failed comparison.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DebugForm, ASmallFragmentModuleMatchesItsGoldenText) {
  const std::string text = debug_form(small_fragment_module());
  const std::string path = std::string(OSTREL_TEST_FOLDER) + "/golden/small_fragment_module.txt";
  // The unnamed stream closes at the end of this statement, so the new text is on disk before
  // read_file() opens the same path. The variable counts as set whatever its value, even an empty
  // one.
  if (std::getenv("OSTREL_UPDATE_GOLDENS")) std::ofstream(path) << text;
  EXPECT_EQ(text, read_file(path));
}

TEST(DebugForm, BadHandlesAndDeepBlocksPrintWithoutFollowingThem) {
  Module m;
  // The module has no types at all, so handle 7 points at nothing and has to print as t?7.
  m.add_global({"g", AddressSpace::Private, std::nullopt, TypeHandle{7}});
  Function f{.name = "f"};
  // This is the function's only expression, e0, and it loads from e9, which does not exist.
  f.add_expression(Load{ExprHandle{9}});
  Block inner;
  // Each turn wraps the block so far in one more, which ends ten levels or more past
  // kMaxBlockDepth. The moved-from inner is assigned again before its next use.
  for (std::size_t i = 0; i < kMaxBlockDepth + 10; ++i) {
    Block outer;
    outer.statements.push_back({BlockStatement{std::move(inner)}});
    inner = std::move(outer);
  }
  f.body = std::move(inner);
  m.add_function(std::move(f));
  const std::string text = debug_form(m);
  EXPECT_NE(text.find("g0 = private 'g': t?7"), std::string::npos) << text;
  EXPECT_NE(text.find("e0 = load e9"), std::string::npos) << text;
  EXPECT_NE(text.find("…"), std::string::npos) << text;
}

}  // namespace
}  // namespace render::shader_ir
