// The validator refuses malformed modules with an error that names the
// function, statement and expression at fault, and accepts the sound ones.
#include <gtest/gtest.h>

#include <functional>

#include "render/shader_ir/limits.hpp"
#include "render/shader_ir/validator.hpp"
#include "support/fragment_builder.hpp"

namespace render::shader_ir {
namespace {

using testing::FragmentBuilder;

// Returns vec4(1) from a fragment entry point, with `body` run first.
Module fragment(const std::function<void(FragmentBuilder&)>& body) {
  // The body runs before the closing literal and splat are added, so its own expressions are
  // numbered from e0 and its statements from 0. The messages expected in the table below rely on
  // that numbering.
  FragmentBuilder f;
  body(f);
  ExprHandle one = f.lit(1.0f);
  f.b().ret(f.push(Splat{4, one}));
  return f.finish();
}

// One malformed module and the error it must produce. The module is built by a function, so each
// case is made afresh when the test reaches it.
struct Refusal {
  const char* name;
  std::function<Module()> make;
  ValidationErrorKind kind;
  std::vector<std::string> culprit;  // each must appear in the message
};

// Each case breaks one rule and keeps the rest sound, so that the expected kind is the error
// reported. Expression numbers count additions in order. Literals and local variable references
// take a number but no statement, whereas a pushed expression also adds the statement that
// evaluates it.
std::vector<Refusal> refusals() {
  return {
      {"use before emit",
       [] {
         return fragment([](FragmentBuilder& f) {
           ExprHandle one = f.lit(1.0f);
           // add only records the splat, where push would also evaluate it. No evaluating
           // statement exists, so the store is statement 0 and reads e1, which has no value yet.
           ExprHandle v = f.b().add(Splat{4, one});  // never evaluated
           LocalHandle l = f.b().add_local({"x", f.vec4, std::nullopt});
           f.b().store(f.b().add(LocalVariable{l}), v);
         });
       },
       ValidationErrorKind::NotEmitted,
       {"entry point 0 'main'", "statement 0: store e2 e1", "e1 = splat 4 e0"}},
      {"a value evaluated in a branch used after it",
       [] {
         return fragment([](FragmentBuilder& f) {
           ExprHandle yes = f.b().add(literal(true));
           f.b().open_block();
           // The literal is e1 and the splat e2, both made while the inner block is open. The
           // splat's evaluation therefore belongs to the accept block and its value ends with that
           // block.
           ExprHandle v = f.push(Splat{4, f.lit(2.0f)});
           Block accept = *f.b().close_block();
           f.b().push_statement({If{yes, std::move(accept), {}}});
           LocalHandle l = f.b().add_local({"x", f.vec4, std::nullopt});
           // The If is statement 0 and this store is statement 1 of the outer block. It reads e2
           // from outside the branch that evaluated it, which would be undefined whenever the
           // branch is not taken.
           f.b().store(f.b().add(LocalVariable{l}), v);
         });
       },
       ValidationErrorKind::NotEmitted,
       {"statement 1: store", "e2 = splat 4 e1"}},
      {"vec2 + vec3",
       [] {
         return fragment([](FragmentBuilder& f) {
           ExprHandle one = f.lit(1.0f);
           ExprHandle a = f.push(Splat{2, one});
           ExprHandle b = f.push(Splat{3, one});
           // With the literal as e0, the splats are e1 and e2 and the sum is e3. Both operands are
           // valid by themselves; the mismatch lies in their sizes.
           f.push(Binary{BinaryOp::Add, a, b});
         });
       },
       ValidationErrorKind::InvalidOperand,
       {"e3 = add e1 e2", "add of vec2<f32> and vec3<f32>"}},
      {"a vec3 stored into a vec4 pointer",
       [] {
         return fragment([](FragmentBuilder& f) {
           ExprHandle v = f.push(Splat{3, f.lit(1.0f)});
           LocalHandle l = f.b().add_local({"x", f.vec4, std::nullopt});
           // Evaluating the splat is statement 0, so the store is statement 1. The pointer is e2,
           // made after the value e1, hence the order "store e2 e1".
           f.b().store(f.b().add(LocalVariable{l}), v);
         });
       },
       ValidationErrorKind::InvalidStore,
       {"statement 1: store e2 e1", "e1 = splat 3 e0", "stores vec3<f32> through a pointer to vec4<f32>"}},
      {"an f32 if-condition",
       [] {
         return fragment([](FragmentBuilder& f) {
           // Abs of a float is a sound expression of type f32, so the fault surfaces at the If
           // that uses it and not at the expression.
           ExprHandle c = f.push(Math{MathFunction::Abs, {f.lit(1.0f)}});
           f.b().push_statement({If{c, {}, {}}});
         });
       },
       ValidationErrorKind::InvalidCondition,
       {"statement 1: if e1", "e1 = math abs e0", "the condition is f32"}},
      {"binding (0, 3) twice",
       [] {
         return fragment([](FragmentBuilder& f) {
           TypeHandle sampler = f.module.add_type(types::sampler());
           f.module.add_global({"a", AddressSpace::Handle, ResourceBinding{0, 3}, sampler});
           // The first use of group 0 binding 3 is accepted and the second is blamed, so the
           // message names g1 and not g0.
           f.module.add_global({"b", AddressSpace::Handle, ResourceBinding{0, 3}, sampler});
         });
       },
       ValidationErrorKind::DuplicateBinding,
       {"global g1 'b'", "group 0 binding 3"}},
      {"location 0 twice",
       [] {
         return fragment([](FragmentBuilder& f) {
           f.function.arguments.push_back({"a", f.vec2, Location{0}});
           // The two arguments differ in name and type, yet the clash is on the location number
           // alone. The later one, argument 1, is reported.
           f.function.arguments.push_back({"b", f.vec4, Location{0}});
         });
       },
       ValidationErrorKind::DuplicateLocation,
       {"entry point 0 'main'", "argument 1", "location 0"}},
      {"blocks nested 65 deep",
       [] {
         return fragment([](FragmentBuilder& f) {
           ExprHandle yes = f.b().add(literal(true));
           Block inner;
           // Starts from one empty block and wraps it 64 times, giving 65 blocks inside one
           // another. The function body itself is not counted, as the test that accepts 64 nested
           // blocks shows.
           for (std::size_t i = 0; i < kMaxBlockDepth; ++i) {  // inside a block: 65 deep
             Block outer;
             outer.statements.push_back({If{yes, std::move(inner), {}}});
             inner = std::move(outer);
           }
           // The finished nest enters the body as a plain block statement, so its outermost block
           // is the first level below the body.
           f.b().push_statement({BlockStatement{std::move(inner)}});
         });
       },
       ValidationErrorKind::NestingTooDeep,
       {"entry point 0 'main'", "more than 64"}},
      {"a uniform array with a stride other than std140's",
       [] {
         return fragment([](FragmentBuilder& f) {
           // A tightly packed f32 array has a stride of 4, but std140 rounds the stride of an
           // array up to 16 bytes, so this type cannot lie in the uniform address space.
           TypeHandle array = f.module.add_type(types::array(f.f32, 4, 4));
           f.module.add_global({"packed", AddressSpace::Uniform, ResourceBinding{0, 0}, array});
         });
       },
       ValidationErrorKind::InvalidLayout,
       {"global g0 'packed'", "std140"}},
      {"a clip position read by a fragment entry point",
       [] {
         return fragment([](FragmentBuilder& f) {
           f.function.arguments.push_back({"p", f.vec4, BuiltIn::ClipPosition});
         });
       },
       ValidationErrorKind::InvalidBuiltIn,
       {"argument 0", "clip position"}},
      {"a return of the wrong type",
       [] {
         FragmentBuilder f;
         // Built without fragment(), which would add a return of its own. Evaluating the splat is
         // statement 0, so the return is statement 1.
         f.b().ret(f.push(Splat{2, f.lit(1.0f)}));
         return f.finish();
       },
       ValidationErrorKind::InvalidReturn,
       {"statement 1: return e1", "returns vec2<f32>; the result is vec4<f32>"}},
      {"an operand after its user",
       [] { return fragment([](FragmentBuilder& f) {
              // This is the first expression, e0, so no operand could come before it. Operands
              // must have lower handles than their user, which lets a single forward pass see each
              // operand first.
              f.b().push_expression(Splat{4, ExprHandle{5}});
            }); },
       ValidationErrorKind::InvalidHandle,
       {"e0 = splat 4 e5", "does not come before"}},
      {"a call to a later function",
       [] {
         Module m;
         Function a;
         a.name = "a";
         // Function f1 does exist by the time the module is returned, so the refusal is about
         // order. Calls that reach only earlier functions cannot form a cycle, which rules out
         // recursion.
         a.body.statements.push_back({Call{FunctionHandle{1}, {}, std::nullopt}});
         m.add_function(std::move(a));
         m.add_function(Function{.name = "b"});
         return m;
       },
       ValidationErrorKind::InvalidCall,
       {"function f0 'a'", "f1 is not a function before this one"}},
      {"kill in a vertex entry point",
       [] {
         Module m;
         EntryPoint ep{"v", Stage::Vertex, false, {}};
         // Kill discards a fragment, so it has no meaning in the vertex stage. The body holds
         // nothing else that could be refused first.
         ep.function.body.statements.push_back({Kill{}});
         m.entry_points.push_back(std::move(ep));
         return m;
       },
       ValidationErrorKind::StageMismatch,
       {"entry point 0 'v'"}},
  };
}

TEST(Validator, RefusesMalformedModulesNamingTheCulprit) {
  for (const Refusal& r : refusals()) {
    auto result = validate(r.make());
    // The assertion ends the whole test if a module is accepted, because the lines below read an
    // error that would not exist. The EXPECT checks let the remaining cases run.
    ASSERT_FALSE(result) << r.name;
    EXPECT_EQ(result.error().kind, r.kind) << r.name << ": " << result.error().message();
    const std::string message = result.error().message();
    for (const std::string& part : r.culprit) {
      // Only fragments of the message are compared, so its other wording can change without
      // breaking the table.
      EXPECT_NE(message.find(part), std::string::npos) << r.name << ": '" << part << "' not in " << message;
    }
  }
}

TEST(Validator, AcceptsBlocksNested64Deep) {
  Module m = fragment([](FragmentBuilder& f) {
    ExprHandle yes = f.b().add(literal(true));
    // Opens 64 blocks below the function body, exactly the limit. Together with the refused case
    // of 65 this pins the boundary from both sides.
    for (std::size_t i = 0; i < kMaxBlockDepth; ++i) f.b().open_block();
    // The innermost block evaluates and uses its own value.
    ExprHandle v = f.push(Splat{4, f.lit(3.0f)});
    LocalHandle l = f.b().add_local({"x", f.vec4, std::nullopt});
    // The store stands in the same block as the evaluation of v, so the value is still in scope
    // despite the depth.
    f.b().store(f.b().add(LocalVariable{l}), v);
    for (std::size_t i = 0; i < kMaxBlockDepth; ++i) {
      Block inner = *f.b().close_block();
      // Each round closes the innermost block and places it as an If in the one around it, working
      // outwards. The condition was made in the body before the nest and, being a literal, can be
      // used at any depth.
      f.b().push_statement({If{yes, std::move(inner), {}}});
    }
  });
  auto result = validate(m);
  EXPECT_TRUE(result) << result.error().message();
}

TEST(Validator, RefusesMoreExpressionsThanTheLimit) {
  Module m = fragment([](FragmentBuilder& f) {
    // The loop alone adds as many literals as the limit names; the literal and splat that
    // fragment() appends take the count past it.
    for (std::size_t i = 0; i < kMaxExpressions; ++i) f.lit(0.0f);
  });
  auto result = validate(m);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ValidationErrorKind::TooManyExpressions);
}

TEST(Validator, InfersTheTypesOfMatrixProducts) {
  FragmentBuilder f;
  const TypeHandle mat4 = f.module.add_type(types::matrix(4));
  // A zero value is added without being evaluated by a statement, as literals are, and can be used
  // as an operand straight away.
  ExprHandle m = f.b().add(ZeroValue{mat4});
  ExprHandle v = f.push(Splat{4, f.lit(1.0f)});
  ExprHandle mv = f.push(Binary{BinaryOp::Multiply, m, v});
  ExprHandle vm = f.push(Binary{BinaryOp::Multiply, v, m});
  ExprHandle mm = f.push(Binary{BinaryOp::Multiply, m, m});
  ExprHandle col = f.push(AccessIndex{mm, 2});
  // The sum needs matching operands, so it also checks that matrix times vector and vector times
  // matrix both come out as vec4.
  ExprHandle sum = f.push(Binary{BinaryOp::Add, mv, vm});
  f.b().ret(f.push(Binary{BinaryOp::Add, sum, col}));
  auto info = validate(f.finish());
  ASSERT_TRUE(info) << info.error().message();
  // The inferred types are indexed by expression handle, so the handles kept while building can
  // look up their own results.
  const auto& types = info->entry_points[0].types;
  EXPECT_EQ(types[mv.index].value, ValueType::vector(ScalarKind::F32, 4));
  EXPECT_EQ(types[mm.index].value, ValueType::matrix(4, 4));
  EXPECT_EQ(types[col.index].value, ValueType::vector(ScalarKind::F32, 4));
}

TEST(Validator, ACallResultExistsOnlyAfterItsCall) {
  Module m;
  const TypeHandle f32 = m.add_type(types::f32());
  const TypeHandle vec4 = m.add_type(types::vec(4));
  Function one{.name = "one", .result = FunctionResult{f32, std::nullopt}};
  // The callee returns an f32 literal and is added to the module before the entry point, so the
  // call itself is valid.
  one.body.statements.push_back({Return{one.add_expression(literal(1.0f))}});
  const FunctionHandle callee = m.add_function(std::move(one));
  EntryPoint ep{"main", Stage::Fragment, false, {}};
  ep.function.result = FunctionResult{vec4, Location{0}};
  FunctionBuilder b(ep.function);
  ExprHandle early = b.add(CallResult{callee});
  // Evaluates the splat as statement 0, while the call that gives its operand a value is statement
  // 1. The types fit and the call is sound, so the order is the one thing left to refuse.
  ExprHandle splat = b.push_expression(Splat{4, early});  // before the call
  b.push_statement({Call{callee, {}, early}});
  b.ret(splat);
  // The builder works on ep.function, so it is finished before ep is moved into the module.
  b.finish();
  m.entry_points.push_back(std::move(ep));
  auto result = validate(m);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ValidationErrorKind::NotEmitted) << result.error().message();
}

}  // namespace
}  // namespace render::shader_ir
