// The modules' shape: parameter slots and buffer sizes, bindings, the
// prologue and epilogue, and every failure; each module that translates is
// validated and compiled on the headless device.
#include "render/pixel_bender_gpu/translate.hpp"

#include <gtest/gtest.h>

#include "assembler.hpp"
#include "render/pixel_bender/parser.hpp"
#include "render/shader_ir/debug_form.hpp"
#include "render/shader_ir/validator.hpp"
#include "shader_drawing.hpp"

namespace render::pixel_bender {
namespace {

using testing::Assembler;
using testing::f;
using testing::i;
using testing::parsed;
using T = PixelBenderTypeOpcode;
using Ch = PixelBenderRegChannel;

// The pointer refers into m.globals, so it is good only while the module lives and its list is
// unchanged. Returns null when no global has the name.
const shader_ir::Global* global_named(const shader_ir::Module& m, std::string_view name) {
  for (const auto& g : m.globals) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

// The number of elements, which is the number of slots and not bytes. A missing global gives 0,
// which no expectation here accepts; a global that is not an array makes std::get throw.
std::uint32_t array_size(const shader_ir::Module& m, std::string_view name) {
  const shader_ir::Global* g = global_named(m, name);
  if (!g) return 0;
  return std::get<shader_ir::Array>(m.types[g->type].inner).size;
}

class PixelBenderTranslateTest : public testing::ShaderDrawingTest {};

TEST_F(PixelBenderTranslateTest, NoInputsStillDeclareOneSlotOfEach) {
  auto t = translate_pixel_bender(parsed(Assembler().output(T::TFloat4, f(1))));
  ASSERT_TRUE(t) << t.error().message;
  // One slot is four 4-byte values, 16 bytes. Both buffers keep this minimum because draw binds
  // both whether or not the shader has parameters.
  EXPECT_EQ(t->float_parameters_size, 16u);
  EXPECT_EQ(t->int_parameters_size, 16u);
  EXPECT_EQ(array_size(t->fragment, "shader_float_parameters"), 1u);
  EXPECT_EQ(array_size(t->fragment, "shader_int_parameters"), 1u);
  ASSERT_EQ(t->fragment.entry_points.size(), 1u);
  EXPECT_EQ(t->fragment.entry_points[0].name, "main");
  ASSERT_EQ(t->vertex.entry_points.size(), 1u);
  // draw looks up the entry points by these same two names, so a rename has to reach it too.
  EXPECT_EQ(t->vertex.entry_points[0].name, "filter__vertex_entry_point");
  EXPECT_TRUE(compiles(*t));
}

TEST_F(PixelBenderTranslateTest, ParametersTakeSlotsByType) {
  Assembler a;
  a.input(T::TFloat3, f(2, "xyz"), "a").input(T::TFloat3x3, f(4, ""), "m").input(T::TInt2, i(1, "xy"), "n");
  a.input(T::TBool, i(2, "x"), "b").input(T::TFloat, f(3, "x"), "c").input(T::TString, f(9, "x"), "s");
  // Neither the string nor _OutCoord takes a slot; with either one counted, the float buffer would
  // be larger than the five slots, 5 × 16 = 80 bytes, expected below. Slots follow declaration
  // order and not register numbers: c in register 3 comes after m in register 4.
  a.input(T::TFloat2, f(0, "xy"), "_OutCoord").output(T::TFloat4, f(1));
  auto t = translate_pixel_bender(parsed(a));
  ASSERT_TRUE(t) << t.error().message;
  EXPECT_EQ(t->float_parameters_size, 80u);  // float3 in 0, float3x3 in 1-3, float in 4
  EXPECT_EQ(t->int_parameters_size, 32u);    // int2 in 0, bool in 1
  EXPECT_EQ(array_size(t->fragment, "shader_float_parameters"), 5u);
  EXPECT_TRUE(compiles(*t));
}

TEST_F(PixelBenderTranslateTest, TexturesBindAtSixPlusTheirIndexInDeclarationOrder) {
  // Index 1 is declared before index 0 so that declaration order and index order differ. The
  // globals then have to appear as texture1 at 6 + 1 = 7, followed by texture0 at 6.
  auto t = translate_pixel_bender(parsed(Assembler().texture(1, 4, "b").texture(0, 4, "a").output(T::TFloat4, f(1))));
  ASSERT_TRUE(t) << t.error().message;
  std::vector<std::pair<std::string, std::uint32_t>> textures, all;
  for (const auto& g : t->fragment.globals) {
    // Reads the binding of each global without a check, so this holds only while all the fragment
    // module's globals are bound resources.
    all.emplace_back(g.name, g.binding->binding);
    if (g.name.starts_with("texture")) textures.emplace_back(g.name, g.binding->binding);
  }
  EXPECT_EQ(textures, (std::vector<std::pair<std::string, std::uint32_t>>{{"texture1", 7}, {"texture0", 6}}));
  EXPECT_EQ(all.front(), (std::pair<std::string, std::uint32_t>{"sampler0", 0}));
  EXPECT_EQ(global_named(t->fragment, "zeroed_out_of_range_mode")->binding->binding, 5u);
  EXPECT_TRUE(compiles(*t));
}

TEST_F(PixelBenderTranslateTest, RegistersAreMadeOnFirstUseByKind) {
  Assembler a;
  a.output(T::TFloat4, f(1)).op(Opcode::IntToFloat, f(1), i(1)).op(Opcode::Mov, f(3, "x"), f(1, "x"));
  auto t = translate_pixel_bender(parsed(a));
  ASSERT_TRUE(t) << t.error().message;
  std::vector<std::string> locals;
  for (const auto& l : t->fragment.entry_points[0].function.locals) locals.push_back(l.name);
  // The int and float registers numbered 1 are separate locals. The int one comes first although
  // the output names f1 earlier, because declaring an output makes no local and an operation's
  // source is made before its destination. The later Mov reuses float register 1 and adds only
  // register 3.
  EXPECT_EQ(locals, (std::vector<std::string>{"temp_vec4f_local", "local_int_reg_1", "local_float_reg_1",
                                              "local_float_reg_3"}));
  EXPECT_TRUE(compiles(*t));
}

TEST_F(PixelBenderTranslateTest, FailuresNameTheirCause) {
  // message is the beginning of the expected error, not the whole of it, since some errors go on
  // with a dump of the register or operation.
  struct Case {
    const char* name;
    PixelBenderShader shader;
    std::string message;
  };
  // Takes the assembler by value, so the output is added to a copy and the caller's program stays
  // as it was. The declaration lands after the operations.
  auto with_output = [](Assembler a) { return parsed(a.output(T::TFloat4, f(1))); };
  std::vector<Case> cases = {
      {"no output", parsed(Assembler().input(T::TFloat, f(0, "x"), "p")), "Missing destination register!"},
      {"matrix output", parsed(Assembler().output(T::TFloat2x2, f(4, ""))),
       "Invalid destination register type: TFloat2x2"},
      {"int output", parsed(Assembler().output(T::TInt4, i(1))), "Invalid destination register type: TInt4"},
      {"open if", with_output(Assembler().if_(i(0, "x"))), "Unfinished if statement: "},
      {"stray endif", with_output(Assembler().end_if()), "Eif opcode without matching 'if': Normal("},
      {"two elses", with_output(Assembler().if_(i(0, "x")).else_().else_().end_if()),
       "Multiple' els' opcodes for single 'if' opcode"},
      {"stray else", with_output(Assembler().else_()), "Else opcode without matching 'if'"},
      {"exp2", with_output(Assembler().op(Opcode::Exp2, f(1), f(2))), "Unimplemented opcode Exp2"},
      {"bool all", with_output(Assembler().op(Opcode::BoolAll, i(1), i(2))), "Unimplemented opcode BoolAll"},
      {"sample without texture", with_output(Assembler().sample(Opcode::SampleNearest, f(1), f(0, "xy"), 0)),
       "Sampling texture 0, which no texture parameter declares"},
      {"int matrix", with_output(Assembler().raw({0x1D, 1, 0x80, 0x04, 2, 0x80, 0, 0})),
       "Unexpected matrix element type"},
      {"same texture twice", with_output(Assembler().texture(0, 4, "a").texture(0, 4, "b")),
       "Two texture parameters with index 0"},
      {"empty destination", with_output(Assembler().raw({0x1D, 1, 0, 0x03, 2, 0, 0, 0})),
       "Register without channels: "},
  };
  // A matrix channel inside a vector channel list reaches the translator only
  // from a hand-built shader.
  PixelBenderShader mixed = with_output(Assembler());
  mixed.operations.push_back(
      op::Normal{Opcode::Mov, {1, {Ch::R, Ch::M2x2}, PixelBenderRegKind::Float}, {2, {Ch::R}, {}}});
  cases.push_back({"matrix channel in dst", mixed, "Unexpected to matrix channel for dst PixelBenderReg { index: 1"});
  PixelBenderShader mixed_src = with_output(Assembler());
  mixed_src.operations.push_back(op::Normal{Opcode::Mov, {1, {Ch::R}, {}}, {2, {Ch::R, Ch::M3x3}, {}}});
  cases.push_back({"matrix channel in src", mixed_src, "Unexpected source register channel: M3x3"});
  PixelBenderShader scalar_if = with_output(Assembler());
  scalar_if.operations.push_back(op::If{{0, {Ch::R, Ch::G}, PixelBenderRegKind::Int}});
  cases.push_back(
      {"vector if", scalar_if, "If condition must be a scalar: PixelBenderReg { index: 0, channels: [R, G]"});
  PixelBenderShader vector_select = with_output(Assembler());
  // The condition is the int register with an empty channel list. Together with the two-channel If
  // above, this covers both ways of not being scalar.
  vector_select.operations.push_back(
      op::Select{{2, {Ch::R}, {}}, {3, {Ch::R}, {}}, {0, {}, PixelBenderRegKind::Int}, {1, {Ch::R}, {}}});
  cases.push_back({"select without channel", vector_select, "'Select' condition must be a scalar: "});
  PixelBenderShader matrix_pointer = with_output(Assembler());
  matrix_pointer.operations.push_back(op::LoadFloat{{1, {Ch::M2x2, Ch::R}, {}}, 1.0f});
  cases.push_back({"matrix pointer", matrix_pointer, "register_pointer cannot be used with matrix channel "});
  PixelBenderShader too_many = with_output(Assembler());
  // One operation past the limit, 16384 + 1 = 16385. The elements are default-made, and the
  // expected message is about their count, so the size check has to come before any look at their
  // contents.
  too_many.operations.resize(kMaxOperations + 1);
  cases.push_back({"too many operations", too_many, "Too many operations: 16385 (at most 16384)"});
  Assembler deep;
  // The loop runs kMaxIfNesting + 1 times, 64 for a limit of 63. The blocks are never closed
  // either, yet the depth must be reported and not the unfinished If.
  for (std::size_t k = 0; k <= kMaxIfNesting; ++k) deep.if_(i(0, "x"));
  cases.push_back({"deep ifs", with_output(deep), "If blocks nested deeper than 63"});

  for (const Case& c : cases) {
    auto t = translate_pixel_bender(c.shader);
    ASSERT_FALSE(t) << c.name;
    // Prints the actual message on a mismatch. This check lets the loop go on, while a shader that
    // translates after all ends the test at the assertion above.
    EXPECT_TRUE(t.error().message.starts_with(c.message)) << c.name << ": " << t.error().message;
  }
}

TEST_F(PixelBenderTranslateTest, TheDeepestIfsWithASampleInsideCompile) {
  Assembler a;
  a.texture(0, 4, "src").input(T::TFloat2, f(0, "xy"), "_OutCoord").output(T::TFloat4, f(1));
  // Exactly the permitted depth, one If fewer than the case that must fail. i0.x is never set,
  // which is fine because the module is compiled and not drawn.
  for (std::size_t k = 0; k < kMaxIfNesting; ++k) a.if_(i(0, "x"));
  a.sample(Opcode::SampleNearest, f(1), f(0, "xy"), 0);
  for (std::size_t k = 0; k < kMaxIfNesting; ++k) a.end_if();
  auto t = translate_pixel_bender(parsed(a));
  ASSERT_TRUE(t) << t.error().message;
  EXPECT_TRUE(compiles(*t));
}

// As many operations as the translator takes, of the four-channel
// arithmetic that fills common kernels: register 2 holds 2^-14 in each
// channel and register 1 adds it up once per remaining operation, so the
// pixel shows how many of them ran.
TEST_F(PixelBenderTranslateTest, AKernelAtTheOperationLimitValidatesAndRuns) {
  Assembler a;
  a.output(T::TFloat4, f(1));
  for (const char* channel : {"x", "y", "z", "w"}) a.load_float(f(2, channel), 1.0f / 16384);
  // The four loads above count towards the limit, which leaves 16384 - 4 = 16380 additions.
  const std::size_t adds = kMaxOperations - 4;
  for (std::size_t k = 0; k < adds; ++k) a.op(Opcode::Add, f(1), f(2));
  const PixelBenderShader shader = parsed(a);
  // Makes sure the parser produced one operation per instruction; otherwise the kernel would not
  // sit at the limit and the test would prove less.
  ASSERT_EQ(shader.operations.size(), kMaxOperations);
  auto t = translate_pixel_bender(shader);
  ASSERT_TRUE(t) << t.error().message;
  // Validated on its own before drawing, so a rejected module shows the validator's message.
  const auto checked = shader_ir::validate(t->fragment);
  ASSERT_TRUE(checked) << checked.error().message();
  const auto pixels = draw(*t, {});
  ASSERT_EQ(pixels.size(), 1u);
  const float sum = static_cast<float>(adds) / 16384;
  // Exact comparison is right here: 2^-14 and its multiples up to 16380 × 2^-14 = 0.999755859375
  // are exact in a float, so no addition rounds. One skipped addition would already change the
  // result.
  EXPECT_EQ(pixels[0], (testing::Pixel{sum, sum, sum, sum}));
}

// Copies of a 4 x 4 matrix make about three times the expressions of the
// arithmetic above: 7,000 of them still validate, while a kernel of them at
// the operation bound fails its translation, never its validation.
TEST_F(PixelBenderTranslateTest, KernelsNeedingMoreExpressionsThanTheValidatorTakesFailTheirTranslation) {
  const auto matrix_copies = [](std::size_t n) {
    Assembler a;
    a.output(T::TFloat4, f(1));
    for (std::size_t k = 0; k < n; ++k) a.matrix_op(Opcode::Mov, f(4, ""), f(8), 4);
    return parsed(a);
  };
  auto fits = translate_pixel_bender(matrix_copies(7000));
  ASSERT_TRUE(fits) << fits.error().message;
  // Shows that the accepted kernel is close to the bound, above 393216 of 524288 expressions. That
  // is roughly 56 or more per copy, so if copies become cheaper the 7,000 has to grow to keep the
  // test meaningful.
  EXPECT_GT(fits->fragment.entry_points[0].function.expressions.size(), kMaxExpressions * 3 / 4);
  const auto checked = shader_ir::validate(fits->fragment);
  EXPECT_TRUE(checked) << checked.error().message();

  // kMaxOperations copies still pass the operation count, so the error has to come from the
  // expression bound. At the rate above they would need over 900,000 expressions.
  auto over = translate_pixel_bender(matrix_copies(kMaxOperations));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "Too many expressions: more than 524288");
}

}  // namespace
}  // namespace render::pixel_bender
