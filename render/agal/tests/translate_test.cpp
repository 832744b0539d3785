// The module a translation builds: globals and bindings, inputs and outputs,
// the lazily created registers, and every failure with its text. What the
// operations compute is drawn in translate_draw_test.cpp.
#include <gtest/gtest.h>

#include "render/agal/translate.hpp"
#include "support/translate_support.hpp"

namespace render::agal {
namespace {

using namespace shader_ir;
using testing::kPositionAndData;
using testing::translate;
using testing::valid_module;

constexpr ShaderType V = ShaderType::Vertex, F = ShaderType::Fragment;

// Scans in declaration order and returns a pointer into the module, so the module must outlive it.
// Null means that no global has the name, which one test uses to prove that an unused texture
// register declares nothing.
const Global* global_named(const Module& m, std::string_view name) {
  for (const Global& g : m.globals) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

// Follows the first entry point's result type into the module's type table. The function must have
// a result; a module without entry points, or a result that is not a struct, throws and fails the
// test. The reference points into the module, so callers keep the module in a named variable.
const Struct& result_struct(const Module& m) {
  return std::get<Struct>(m.types[m.entry_points.at(0).function.result->type].inner);
}

TEST(AgalTranslateTest, ConstantsAreAUniformArrayPerProgramKind) {
  for (ShaderType type : {V, F}) {
    // Each program reads the last register of its kind, so the array has to reach index 127 or 27.
    // One register further is among the failures below.
    const Module m = valid_module(type, type == V ? "mov op, vc127" : "mov oc, fc27");
    const Global* constants = global_named(m, "constant_registers");
    ASSERT_NE(constants, nullptr);
    EXPECT_EQ(constants->space, AddressSpace::Uniform);
    // The two kinds differ in the second number, so a vertex and a fragment program used together
    // do not claim the same binding.
    EXPECT_EQ(constants->binding, (ResourceBinding{0, type == V ? 0u : 1u}));
    const auto& array = std::get<Array>(m.types[constants->type].inner);
    EXPECT_EQ(array.size, type == V ? 128u : 28u);
    // One register is four 32-bit floats, hence 16 bytes from one element to the next.
    EXPECT_EQ(array.stride, 16u);
    ASSERT_EQ(m.entry_points.size(), 1u);
    EXPECT_EQ(m.entry_points[0].name, "main");
    EXPECT_EQ(m.entry_points[0].stage, type == V ? Stage::Vertex : Stage::Fragment);
  }
}

TEST(AgalTranslateTest, AttributesAreInputsTypedByTheirFormat) {
  // Indexed by attribute register: va0 has one component, va1 two, and so on. The last three slots
  // carry no data.
  const VertexAttributeFormats formats = {testing::kFloat1, testing::kFloat2, testing::kFloat3, testing::kFloat4,
                                          testing::kBytes4, kNoAttribute,     kNoAttribute,     kNoAttribute};
  // Reads the slots in the order 4, 2, 0, 1, 3, so an argument list sorted by slot would fail the
  // test.
  const Module m = valid_module(
      V, "mov vt0, va4\nadd vt0, vt0, va2\nadd vt0, vt0, va0\nadd vt0, vt0, va1\nadd op, vt0, va3", formats);
  const Function& main = m.entry_points.at(0).function;
  // In order of first use, each at its slot's location.
  const std::vector<std::pair<std::uint32_t, std::uint8_t>> expected = {{4, 4}, {2, 3}, {0, 1}, {1, 2}, {3, 4}};
  // Must stop the test on a mismatch, since the loop indexes the arguments by the expected count.
  ASSERT_EQ(main.arguments.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::get<Location>(*main.arguments[i].binding).location, expected[i].first);
    // The second number of a pair is the component count that the slot's format gives: va2 is
    // kFloat3, so its pair is {2, 3}. The four bytes of va4 also arrive as four components.
    const auto width = value_type_of(m.types, main.arguments[i].type)->width();
    EXPECT_EQ(width, expected[i].second) << "argument " << i;
  }
}

TEST(AgalTranslateTest, VaryingsAreOutputMembersInFirstUseOrder) {
  // The position is written last here and still comes out as member 0; v2 and v0 follow in the
  // order they are written, not by number.
  const Module vertex = valid_module(V, "mov v2, vc0\nmov v0, vc1\nmov op, va1");
  const Struct& out = result_struct(vertex);
  ASSERT_EQ(out.members.size(), 3u);
  EXPECT_EQ(std::get<BuiltIn>(*out.members[0].binding), BuiltIn::ClipPosition);
  EXPECT_EQ(std::get<Location>(*out.members[1].binding).location, 2u);
  EXPECT_EQ(std::get<Location>(*out.members[2].binding).location, 0u);

  // Reading v2 gives an input at location 2, the same number the vertex program's output got,
  // which is what joins the two stages.
  const Module fragment = valid_module(F, "mov oc, v2");
  const Function& main = fragment.entry_points.at(0).function;
  ASSERT_EQ(main.arguments.size(), 1u);
  EXPECT_EQ(std::get<Location>(*main.arguments[0].binding).location, 2u);
  const Struct& color = result_struct(fragment);
  ASSERT_EQ(color.members.size(), 1u);
  EXPECT_EQ(std::get<Location>(*color.members[0].binding).location, 0u);
}

TEST(AgalTranslateTest, ATextureAndItsSamplerAreMadeAtTheFirstTex) {
  // Both instructions sample register 1, so the second must find the globals the first one made.
  // The count of three at the end would show a duplicate.
  const Module m = valid_module(F,
                                "tex ft0, v0, fs1 <cube,linear,mipnone,clamp>\ntex ft1, v0, fs1 <cube>\nmov oc, ft0");
  const Global* texture = global_named(m, "texture1");
  const Global* sampler = global_named(m, "sampler1");
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(sampler, nullptr);
  EXPECT_EQ(texture->binding, (ResourceBinding{0, 11}));
  EXPECT_EQ(sampler->binding, (ResourceBinding{0, 3}));
  EXPECT_EQ(std::get<Image>(m.types[texture->type].inner).dim, ImageDim::Cube);
  EXPECT_EQ(global_named(m, "texture0"), nullptr);
  EXPECT_EQ(m.globals.size(), 3u);  // constants, texture1, sampler1
}

TEST(AgalTranslateTest, RegistersAreNamedByNumber) {
  // vt7 is used three times but gets one local, placed where it is first met. The whole list is
  // compared, so an extra local or a changed order fails too.
  const Module m = valid_module(V, "mov vt7, vc0\nmov vt2, vt7\nmov v3, vt2\nmov op, vt7");
  std::vector<std::string> names;
  for (const Local& l : m.entry_points.at(0).function.locals) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"dest_temp", "temporary7", "temporary2", "varying_3"}));
}

TEST(AgalTranslateTest, TheSameProgramGivesTheSameModule) {
  // Mixes an indirect constant index, a matrix product and a varying first written inside a
  // branch. Comparing the full debug text catches any order or numbering that differs between two
  // runs.
  const char* program = "m44 vt0, va0, vc[va1.x+4]\nife vt0, vc1\nmov v1, vt0\nels\nmov v1, vc2\neif\nmov op, vt0";
  const Module a = valid_module(V, program), b = valid_module(V, program);
  EXPECT_EQ(debug_form(a), debug_form(b));
}

TEST(AgalTranslateTest, AnUnboundAttributeIsMissingData) {
  // va0 passes and va5 is the slot reported, so the error names the attribute that lacks a format
  // and not simply the first one read.
  auto result = translate(V, "mov op, va0\nmov v0, va5");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, TranslationErrorKind::MissingVertexAttributeData);
  EXPECT_EQ(result.error().attribute, 5);
  EXPECT_EQ(result.error().message(), "MissingVertexAttributeData(va5)");
  EXPECT_EQ(TranslationError::from(AgalError{AgalErrorKind::InvalidHeader}).message(), "Agal(InvalidHeader)");
}

// One program and the failure it must give. The text is only a prefix, because some messages go on
// to print the fields of an operation or block.
struct FailureCase {
  ShaderType type;
  const char* program;
  TranslationErrorKind kind;
  const char* text;  // the start of the error's text
};

TEST(AgalTranslateTest, MalformedProgramsFailWithTheirText) {
  using K = TranslationErrorKind;
  // The range cases sit just past a limit, apart from ft65535. A matrix product reads four
  // registers in a row, so m44 from vc125 touches vc125 to vc128 and is refused for 128. The
  // varying cases run under the default limits; the last test in the file raises them.
  const std::vector<FailureCase> cases = {
      {F, "kil ft0.xy", K::Unimplemented,
       "Kil op with source swizzle involving multiple distinct components: SourceField {"},
      {F, "ife ft0, ft1\nels\nels\neif", K::Unimplemented, "Multiple' els' opcodes for single 'if' opcode"},
      {F, "els", K::Unimplemented, "Multiple' els' opcodes for single 'if' opcode"},
      {F, "ife ft0, ft1\nmov oc, ft0", K::Unimplemented, "Unfinished if statement: IfElse {"},
      {V, "ife vt0, vt1\nels\nmov op, vt0", K::Unimplemented, "Unfinished if statement: IfElse {"},
      {V, "ife vt0, vt1\neif\neif", K::Unimplemented, "Eif opcode without matching 'if': Normal"},
      {F, "tex ft0, v0, fc0", K::Unimplemented, "Invalid sample register type Constant"},
      {F, "mov v0, ft0", K::Unimplemented, "Unimplemented dest reg type: DestField { register_type: Varying"},
      {F, "mov oc, va0", K::Unimplemented, "Unimplemented source reg type Attribute"},
      {F, "tex ft0, v0, fs0 <2d>\ntex ft0, v0, fs0 <cube>", K::Unimplemented, "Texture 0 sampled both"},
      {V, "tex vt0, va0, fs0", K::Unimplemented, "Unimplemented opcode tex in a vertex program"},
      {V, "mov op, vc128", K::OutOfRange, "Constant register 128"},
      {F, "mov oc, fc28", K::OutOfRange, "Constant register 28"},
      {V, "m44 op, va0, vc125", K::OutOfRange, "Constant register 128"},
      {V, "mov vt64, vc0", K::OutOfRange, "Temporary register 64"},
      {F, "add oc, ft0, ft65535", K::OutOfRange, "Temporary register 65535"},
      {V, "mov v8, vc0", K::OutOfRange, "Varying register v8"},
      {F, "mov oc, v9", K::OutOfRange, "Varying register v9"},
      {V, "mov op, va8", K::OutOfRange, "Attribute register va8"},
  };
  for (const FailureCase& c : cases) {
    auto result = translate(c.type, c.program);
    // A program that translates has no error to read, so the test ends here and the cases after it
    // are not run.
    ASSERT_FALSE(result) << c.program;
    EXPECT_EQ(result.error().kind, c.kind) << c.program << ": " << result.error().message();
    EXPECT_TRUE(result.error().text.starts_with(c.text)) << c.program << ": " << result.error().text;
  }
}

// Operations whose fields the parser refuses, built by hand.
TEST(AgalTranslateTest, FieldsThatParsingRefusesStillFailCleanly) {
  // Hands a single operation straight to agal_to_ir, so nothing earlier can reject its fields.
  auto with = [](Operation op) {
    ParsedShader shader;
    shader.shader_type = ShaderType::Vertex;
    shader.operations.push_back(op);
    return agal_to_ir(shader, kPositionAndData);
  };
  // The destination is valid, so the cases that use it can fail only on their sources.
  const DestField temp{0, kMaskAll, RegisterType::Temporary};
  const SourceField output{0, 0, kIdentitySwizzle, RegisterType::Output};
  SourceField indirect_temp{0, 0, kIdentitySwizzle, RegisterType::Temporary};
  indirect_temp.addressing = Addressing::Indirect;
  const std::vector<std::pair<Operation, std::string>> cases = {
      {{Opcode::Mov, temp, output, SourceField{}}, "Unimplemented source reg type Output"},
      {{Opcode::Mov, temp, indirect_temp, SourceField{}}, "Unimplemented register type in indirect mode Temporary"},
      {{Opcode::Add, temp, SourceField{}, SamplerField{}}, "Expected SourceField"},
      {{Opcode::M44, temp, SourceField{}, SamplerField{}}, "Expected SourceField"},
      {{Opcode::Mov, {0, kMaskAll, RegisterType::Constant}, SourceField{}, SourceField{}},
       "Unimplemented dest reg type: DestField { register_type: Constant"},
  };
  for (const auto& [op, text] : cases) {
    auto result = with(op);
    ASSERT_FALSE(result) << text;
    EXPECT_TRUE(result.error().text.starts_with(text)) << result.error().text;
  }
  // The reverse of the SamplerField cases above: Tex gets a plain source where its sampler
  // belongs.
  ParsedShader fragment;
  fragment.shader_type = ShaderType::Fragment;
  fragment.operations.push_back(
      {Opcode::Tex, temp, SourceField{0, 0, kIdentitySwizzle, RegisterType::Varying}, SourceField{}});
  auto tex = agal_to_ir(fragment, kPositionAndData);
  ASSERT_FALSE(tex);
  EXPECT_EQ(tex.error().text, "Expected SamplerField");
}

TEST(AgalTranslateTest, IfBlocksNestUpTo64Deep) {
  // Opens every block before closing any. A depth of 2 gives ifl, add, ifl, add, eif, eif and then
  // the final mov.
  auto nested = [](int depth) {
    std::string program;
    for (int i = 0; i < depth; ++i) program += "ifl ft0, fc0\nadd ft0, ft0, fc1\n";
    for (int i = 0; i < depth; ++i) program += "eif\n";
    return program + "mov oc, ft0";
  };
  // Checks both sides of the limit: 64 levels must give a valid module, and 65 must be refused as
  // OutOfRange.
  valid_module(F, nested(64));
  auto deeper = translate(F, nested(65));
  ASSERT_FALSE(deeper);
  EXPECT_EQ(deeper.error().kind, TranslationErrorKind::OutOfRange);
}

TEST(AgalTranslateTest, TheLongestProgramsStayInsideTheExpressionLimit) {
  // 4096 of the widest operation: refused by its size, never an invalid module.
  std::string program;
  // With the closing mov this makes 4096 operations. Each m44 reads eight registers through
  // indirect indices, four for each operand.
  for (int i = 0; i < 4095; ++i) program += "m44 vt0, vc[va1.y+3], vc[va0.x+100]\n";
  program += "mov op, vt0";
  auto result = translate(V, program);
  // Either outcome passes, as long as a returned module validates and a refusal is OutOfRange.
  if (result) {
    EXPECT_TRUE(validate(*result));
  } else {
    EXPECT_EQ(result.error().kind, TranslationErrorKind::OutOfRange) << result.error().message();
  }
  // A long program of plain moves translates and validates.
  std::string moves;
  for (int i = 0; i < 4095; ++i) moves += "mov vt1, vt0\n";
  valid_module(V, moves + "mov op, vt1");
}

TEST(AgalTranslateTest, VaryingLocationsFollowTheDevice) {
  ::gpu::Limits limits;
  // A location holds four components, so 60 give 15 locations. 1024 would give 256, but the result
  // is capped at 32.
  limits.max_inter_stage_shader_components = 60;
  EXPECT_EQ(TranslationLimits::for_device(limits).varying_locations, 15u);
  limits.max_inter_stage_shader_components = 1024;
  EXPECT_EQ(TranslationLimits::for_device(limits).varying_locations, 32u);
  // Twelve locations admit v0 to v11, so this uses the highest one. The case table shows v8
  // refused under the defaults.
  auto eleven = translate(V, "mov v11, vc0\nmov op, va1", kPositionAndData, TranslationLimits{12});
  EXPECT_TRUE(eleven) << eleven.error().message();
}

}  // namespace
}  // namespace render::agal
