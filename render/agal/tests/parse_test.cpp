// Reading programs: the header checks in their order, token framing, the
// field layouts, the register checks with their token and operand numbers,
// and malformed field values.
#include <gtest/gtest.h>

#include "agal_assembler.hpp"
#include "render/agal/disassemble.hpp"
#include "render/agal/parse.hpp"

namespace render::agal {
namespace {

using testing::assemble;
using testing::Token;

// Expects the parse to fail and returns its error. The disassembly is streamed just when the
// expectation fails, so *parsed is not read on an error. After an unexpected success a default
// error is returned, and the caller's own checks can still run.
AgalError parse_error(const std::vector<std::uint8_t>& bytes) {
  auto parsed = parse_agal(bytes);
  EXPECT_FALSE(parsed) << disassemble(*parsed);
  return parsed ? AgalError{} : parsed.error();
}

TEST(AgalParseTest, AHeaderWithoutTokensIsAnEmptyVertexProgram) {
  // The seven header bytes are 0xA0, the version as four little-endian bytes, 0xA1 and the shader
  // type, where 0 means vertex.
  auto parsed = parse_agal(std::vector<std::uint8_t>{0xA0, 0x01, 0x00, 0x00, 0x00, 0xA1, 0x00});
  ASSERT_TRUE(parsed) << parsed.error().message();
  EXPECT_TRUE(parsed->operations.empty());
  EXPECT_EQ(parsed->version, 1u);
  EXPECT_EQ(parsed->shader_type, ShaderType::Vertex);

  auto fragment = parse_agal(testing::header(ShaderType::Fragment, 2));
  ASSERT_TRUE(fragment);
  EXPECT_EQ(fragment->version, 2u);
  EXPECT_EQ(fragment->shader_type, ShaderType::Fragment);
}

TEST(AgalParseTest, HeaderFaultsAreReportedInTheirOrder) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    AgalErrorKind kind;
  };
  // Rows with a single fault show which kind it gives; rows with several show which check comes
  // first. The length is judged before any content, so six bytes, one short of a header, are a
  // ReadError.
  const std::vector<Case> cases = {
      {{}, AgalErrorKind::EmptyProgram},
      {{0xA0}, AgalErrorKind::ReadError},
      {{0x00, 0x01, 0x00, 0x00, 0x00, 0xA1}, AgalErrorKind::ReadError},  // short wins over the magic
      {{0xA0, 0x03, 0x00, 0x00, 0x00, 0xA1, 0x00}, AgalErrorKind::InvalidVersion},
      {{0xA0, 0x00, 0x00, 0x00, 0x00, 0xA1, 0x00}, AgalErrorKind::InvalidVersion},
      {{0xA0, 0x01, 0x00, 0x00, 0x01, 0xA1, 0x00}, AgalErrorKind::InvalidVersion},  // the high byte counts
      {{0xA0, 0x01, 0x00, 0x00, 0x00, 0xA2, 0x00}, AgalErrorKind::InvalidHeader},
      {{0xA0, 0x01, 0x00, 0x00, 0x00, 0xA1, 0x02}, AgalErrorKind::InvalidShaderType},
      {{0xA1, 0x03, 0x00, 0x00, 0x00, 0xA2, 0x02}, AgalErrorKind::InvalidHeader},   // magic first
      {{0xA0, 0x03, 0x00, 0x00, 0x00, 0xA2, 0x02}, AgalErrorKind::InvalidVersion},  // then the version
      {{0xA0, 0x01, 0x00, 0x00, 0x00, 0xA2, 0x02}, AgalErrorKind::InvalidHeader},   // then the type identifier
  };
  for (const Case& c : cases) {
    // The leading :: is needed, because plain testing names the assembler helpers' namespace here,
    // not GoogleTest's.
    EXPECT_EQ(parse_error(c.bytes).kind, c.kind) << ::testing::PrintToString(c.bytes);
  }
}

TEST(AgalParseTest, TokensAreTwentyFourBytes) {
  std::vector<std::uint8_t> bytes = testing::header(ShaderType::Vertex);
  // Ten bytes after the header are less than one token, and must not be taken for an empty
  // program.
  bytes.resize(bytes.size() + 10);
  EXPECT_EQ(parse_error(bytes).kind, AgalErrorKind::ReadError);

  std::vector<std::uint8_t> two = assemble(ShaderType::Vertex, "mov vt0, va0\nmov op, vt0");
  ASSERT_EQ(two.size(), 7u + 48u);
  auto parsed = parse_agal(two);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->operations.size(), 2u);
  // Leaves one whole token and 23 bytes of a second; the complete first token does not save the
  // program.
  two.pop_back();
  EXPECT_EQ(parse_error(two).kind, AgalErrorKind::ReadError);
}

TEST(AgalParseTest, AnInvalidOpcodeNamesItsValueTokenAndProgram) {
  std::vector<std::uint8_t> bytes = assemble(ShaderType::Fragment, "mov ft0, fc0\nmov ft1, fc1");
  // The bad opcode follows two valid operations, so its token number is 3, counted from 1.
  testing::append(bytes, Token{43, 0, 0, 0});
  const AgalError error = parse_error(bytes);
  EXPECT_EQ(error.kind, AgalErrorKind::InvalidOpcode);
  EXPECT_EQ(error.value, 43u);
  EXPECT_EQ(error.token, 3u);
  EXPECT_EQ(error.shader_type, ShaderType::Fragment);
  EXPECT_EQ(error.message(), "InvalidOpcode { value: 43, token: 3, shader_type: Fragment }");

  // Takes values from the gaps between valid opcodes and from above them. The largest one shows
  // that all 32 bits are compared and reported, not just a low byte.
  for (std::uint32_t opcode : {34u, 35u, 36u, 37u, 38u, 43u, 46u, 255u, 0xFFFFFFFFu}) {
    std::vector<std::uint8_t> one = testing::header(ShaderType::Vertex);
    // The other fields are valid in a vertex program, type 2 being a temporary and type 0 an
    // attribute, so the opcode is the one fault.
    testing::append(one, Token{opcode, 0x02000000, 0, 0});
    const AgalError e = parse_error(one);
    EXPECT_EQ(e.kind, AgalErrorKind::InvalidOpcode) << opcode;
    EXPECT_EQ(e.value, opcode);
  }
}

TEST(AgalParseTest, RegisterChecksNameTheTokenAndOperand) {
  struct Case {
    ShaderType type;
    const char* program;  // the fault is in its last line
    AgalErrorKind kind;
    std::uint8_t operand;
  };
  const ShaderType V = ShaderType::Vertex, F = ShaderType::Fragment;
  // Operand 0 is the destination, 1 and 2 are the sources. An ife has no destination, yet its
  // first source still counts as operand 1.
  const std::vector<Case> cases = {
      {V, "mov vt0, va0\nmov va0, vt0", AgalErrorKind::WriteAttributeRegister, 0},
      {V, "mov vc1, vt0", AgalErrorKind::WriteConstantRegister, 0},
      {F, "mov fs0, ft0", AgalErrorKind::WriteSamplerRegister, 0},
      {F, "mov fd0, ft0", AgalErrorKind::WriteFragmentRegister, 0},
      {V, "mov vt0, va0\nadd vt0, vt1, op", AgalErrorKind::ReadOutputRegister, 2},
      {F, "mul ft0, oc, ft1", AgalErrorKind::ReadOutputRegister, 1},
      {F, "mov ft0, fs0", AgalErrorKind::SamplerRegisterAsSource, 1},
      {V, "add vt0, vt0, vs1", AgalErrorKind::SamplerRegisterAsSource, 2},
      {F, "mov ft0, fd0", AgalErrorKind::FragmentRegisterAsSource, 1},
      {V, "mov vt0, vt[vt1.x+0]", AgalErrorKind::IndirectOnlyIntoConstants, 1},
      {V, "add vt0, vt1, va[vt1.y+2]", AgalErrorKind::IndirectOnlyIntoConstants, 2},
      {F, "mov ft0, fc[ft1.x+1]", AgalErrorKind::IndirectNotAllowed, 1},
      {F, "mov ft0, ft[ft1.x+1]", AgalErrorKind::IndirectNotAllowed, 1},
      {F, "tex ft0, fs1, fs0", AgalErrorKind::SamplerRegisterAsSource, 1},
      {V, "ife op, vt0", AgalErrorKind::ReadOutputRegister, 1},
      {F, "kil oc.x", AgalErrorKind::ReadOutputRegister, 1},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> bytes = assemble(c.type, c.program);
    const AgalError error = parse_error(bytes);
    EXPECT_EQ(error.kind, c.kind) << c.program << ": " << error.message();
    // With the fault in the last line, its token number equals the number of tokens: two lines
    // make 7 + 48 bytes, and (55 - 7) / 24 = 2.
    EXPECT_EQ(error.token, (bytes.size() - kHeaderSize) / kTokenSize) << c.program;
    EXPECT_EQ(error.operand, c.operand) << c.program;
    EXPECT_EQ(error.shader_type, c.type) << c.program;
  }
}

TEST(AgalParseTest, ChecksFollowWhatEachOpcodeReads) {
  // An output register cannot be read and an attribute cannot be written, so these two fields
  // provoke an error wherever they are checked. A program that parses in spite of them shows that
  // the field was skipped.
  const SourceField output{0, 0, kIdentitySwizzle, RegisterType::Output};
  const std::uint64_t bad_source = testing::encode_source(output);
  const std::uint32_t attribute_dest = testing::encode_dest({0, kMaskAll, RegisterType::Attribute});
  auto one = [](ShaderType type, Token token) {
    std::vector<std::uint8_t> bytes = testing::header(type);
    testing::append(bytes, token);
    return bytes;
  };
  // A one-source operation still has its second field checked...
  const std::uint32_t temp_dest = testing::encode_dest({0, kMaskAll, RegisterType::Temporary});
  // Opcode 0 is mov. The constant 0x0000000200000000 has type 2 in its bits 32 to 35, a plain
  // temporary 0, so the second source is the one bad field.
  const AgalError mov = parse_error(one(ShaderType::Vertex, {0, temp_dest, 0x0000000200000000, bad_source}));
  EXPECT_EQ(mov.kind, AgalErrorKind::ReadOutputRegister);
  EXPECT_EQ(mov.operand, 2);
  // ...but kil checks source 1 only, els and eif nothing, and the
  // conditionals have no destination.
  EXPECT_TRUE(parse_agal(one(ShaderType::Fragment, {39, attribute_dest, 0x0000000200000000, bad_source})));
  // Opcodes 32 and 33 are els and eif; both pass with an unwritable destination and two unreadable
  // sources.
  EXPECT_TRUE(parse_agal(one(ShaderType::Fragment, {32, attribute_dest, bad_source, bad_source})));
  EXPECT_TRUE(parse_agal(one(ShaderType::Fragment, {33, attribute_dest, bad_source, bad_source})));
  // Opcode 28 is ife. Its sources are valid here because they are checked; the unwritable
  // destination goes unnoticed.
  EXPECT_TRUE(parse_agal(one(ShaderType::Vertex, {28, attribute_dest, 0x0000000200000000, 0x0000000200000000})));
  // Indirect constants are fine in vertex programs, from any index register.
  EXPECT_TRUE(parse_agal(assemble(ShaderType::Vertex, "mov op, vc[va0.w+4]; mov vt0, vc[vt3.x+255].zyx")));
}

// Sets the fields to distinct values and also sets bits that belong to no field, so a mask that is
// too wide or a wrong shift changes the result.
TEST(AgalParseTest, FieldsAreReadFromTheirBits) {
  std::vector<std::uint8_t> bytes = testing::header(ShaderType::Vertex);
  // Destination vt5.yw with the ignored bits 20-23 and 28-31 set.
  const std::uint32_t dest = 0xF2F00005 | (0xAu << 16);
  // Source 1: vc[vt7.w+9].wzyx; ignored bits 36-39, 44-47, 50-62 set.
  const std::uint64_t source1 = 0x07 | 9ull << 16 | 0x1Bull << 24 | 1ull << 32 | 2ull << 40 | 3ull << 48 | 1ull << 63 |
                                0xFull << 36 | 0xFull << 44 | 0x1FFFull << 50;
  // Source 2: va3, swizzle xxxx.
  const std::uint64_t source2 = 0x03 | 0x00ull << 24;
  testing::append(bytes, Token{1, dest, source1, source2});
  auto parsed = parse_agal(bytes);
  ASSERT_TRUE(parsed) << parsed.error().message();
  const Operation& op = parsed->operations.at(0);
  EXPECT_EQ(op.opcode, Opcode::Add);
  // The mask 0xA is binary 1010, which selects y and w.
  EXPECT_EQ(op.dest, (DestField{5, kMaskY | kMaskW, RegisterType::Temporary}));
  // The swizzle holds two bits per component, lowest pair first: 0x1B is 00 01 10 11, read from
  // the right as 3, 2, 1, 0, which is wzyx.
  EXPECT_EQ(op.source1,
            (SourceField{7, 9, 0x1B, RegisterType::Constant, RegisterType::Temporary, 3, Addressing::Indirect}));
  EXPECT_EQ(std::get<SourceField>(op.source2), (SourceField{3, 0, 0x00, RegisterType::Attribute}));
  // The swizzle xxxx is printed in its short form, .x.
  EXPECT_EQ(disassemble(op, ShaderType::Vertex), "add vt5.yw, vc[vt7.w+9].wzyx, va3.x");

  // Sampler: fs6, bias -2, cube, ignore-sampler, repeat_u_clamp_v, miplinear, anisotropic16x.
  std::vector<std::uint8_t> fragment = testing::header(ShaderType::Fragment);
  // The bias is a signed byte, so 0xFE is -2. Bits 36 to 39 and bit 51 are set as well and must
  // not affect the fields.
  const std::uint64_t sampler = 6 | 0xFEull << 16 | 5ull << 32 | 1ull << 44 | 1ull << 50 | 3ull << 52 | 2ull << 56 |
                                5ull << 60 | 0xFull << 36 | 1ull << 51;
  testing::append(fragment, Token{40, 0x02000000 | kMaskAll << 16, 0x0000000400000000, sampler});
  auto tex = parse_agal(fragment);
  ASSERT_TRUE(tex) << tex.error().message();
  EXPECT_EQ(std::get<SamplerField>(tex->operations[0].source2), (SamplerField{Filter::Anisotropic16x,
                                                                              Mipmap::Linear,
                                                                              Wrapping::RepeatUClampV,
                                                                              Dimension::Cube,
                                                                              {true},
                                                                              -2,
                                                                              6,
                                                                              RegisterType::Sampler}));
}

// Goes from text to bytes to operations and back. The comparison is exact, so the programs have to
// be spelled as disassemble() prints them, with the same option order and a newline after each
// line.
TEST(AgalParseTest, AssemblyTextSurvivesParsingAndDisassembly) {
  const char* vertex =
      "m44 op, va0, vc0\n"
      "mov v0, va1.yzxw\n"
      "m33 vt1.xyz, va2, vc[va0.y+12]\n"
      "dp3 vt2.x, vt1, vt1.zxy\n"
      "ife vt2.x, vc4\n"
      "els\n"
      "eif\n"
      "sge v3.w, vt2, vc5.w\n";
  auto v = parse_agal(assemble(ShaderType::Vertex, vertex));
  ASSERT_TRUE(v) << v.error().message();
  EXPECT_EQ(disassemble(*v), vertex);
  const char* fragment =
      "tex ft0, v0, fs1 <cube,linear,mipnearest,repeat>\n"
      "tex ft1, v1.xy, fs7 <2d,anisotropic4x,mipnone,clamp_u_repeat_v,ignoresampler,lod=-3>\n"
      "kil ft0.w\n"
      "mov oc, ft0\n";
  auto f = parse_agal(assemble(ShaderType::Fragment, fragment));
  ASSERT_TRUE(f) << f.error().message();
  EXPECT_EQ(disassemble(*f), fragment);
}

TEST(AgalParseTest, MalformedFieldValuesAreRefused) {
  struct Case {
    const char* what;
    Token token;
  };
  // Temporary 0 with the full write mask: type 2 in bits 24 to 27 and mask 0xF in bits 16 to 19.
  const std::uint32_t temp = 0x020F0000;
  // Type 5 in bits 32 to 35 is the sampler type; the rows below add one bad value to it in another
  // field.
  const std::uint64_t fs0 = 5ull << 32;
  // Each row has one value outside its range. The index type is refused although the operand is
  // not marked indirect, and kil's second source although its register is not checked: field
  // values are judged even where nothing uses them.
  const std::vector<Case> cases = {
      {"destination type 7", {0, 0x070F0000, 0, 0}},
      {"source 1 type 8", {0, temp, 8ull << 32, 0}},
      {"source 2 type 15", {1, temp, 0, 15ull << 32}},
      {"index type 7", {1, temp, 1ull << 32 | 7ull << 40, 0}},
      {"source 2 of kil type 7", {39, 0, 0, 7ull << 32}},
      {"dimension 2", {40, temp, 4ull << 32, fs0 | 2ull << 44}},
      {"wrapping 4", {40, temp, 4ull << 32, fs0 | 4ull << 52}},
      {"mipmap 3", {40, temp, 4ull << 32, fs0 | 3ull << 56}},
      {"filter 6", {40, temp, 4ull << 32, fs0 | 6ull << 60}},
      {"sampler fs8", {40, temp, 4ull << 32, fs0 | 8}},
      {"sampler type 9", {40, temp, 4ull << 32, 9ull << 32}},
  };
  for (const Case& c : cases) {
    // A valid operation comes first, so the malformed one must be reported as token 2.
    std::vector<std::uint8_t> bytes = assemble(ShaderType::Fragment, "mov ft0, fc0");
    testing::append(bytes, c.token);
    const AgalError error = parse_error(bytes);
    EXPECT_EQ(error.kind, AgalErrorKind::MalformedField) << c.what;
    EXPECT_EQ(error.token, 2u) << c.what;
    EXPECT_FALSE(error.detail.empty()) << c.what;
  }
}

TEST(AgalParseTest, ProgramsAreLimitedTo4096Tokens) {
  std::vector<std::uint8_t> bytes = testing::header(ShaderType::Vertex);
  // The parser does not ask whether vt0 was written before it is read, so one repeated line is
  // enough to fill a program.
  const Token mov = testing::assemble_line("mov vt0, vt0");
  for (std::size_t i = 0; i < kMaxTokens; ++i) testing::append(bytes, mov);
  auto longest = parse_agal(bytes);
  ASSERT_TRUE(longest);
  EXPECT_EQ(longest->operations.size(), kMaxTokens);
  // The limit is inclusive: 4096 tokens parse, and one more fails under its own number, 4097.
  testing::append(bytes, mov);
  const AgalError error = parse_error(bytes);
  EXPECT_EQ(error.kind, AgalErrorKind::MalformedField);
  EXPECT_EQ(error.token, 4097u);
}

}  // namespace
}  // namespace render::agal
