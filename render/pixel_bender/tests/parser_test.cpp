/*
 * Writes small bytecode streams with the Assembler, or byte by byte through raw, and compares what
 * parse_shader returns with the expected shader or error. Streams that should parse mostly go
 * through parse_ok and failing ones through parse_error; on the wrong outcome both record a test
 * failure and return a default value, so the caller can go on. Validation is off unless a test
 * asks for it, which lets a stream hold a single record without declaring an output parameter.
 */
#include "render/pixel_bender/parser.hpp"

#include <gtest/gtest.h>

#include "assembler.hpp"

namespace render::pixel_bender {
namespace {

using testing::Assembler;
using testing::f;
using testing::i;
using Kind = PixelBenderParserErrorKind;
using Ch = PixelBenderRegChannel;
using T = PixelBenderTypeOpcode;

PixelBenderShader parse_ok(const Assembler& a, bool validate = false) {
  auto parsed = parse_shader(a.bytes(), validate);
  // The streamed message is evaluated only when the expectation fails, so error() is read only if
  // there is an error; parse_error relies on the same for *parsed.
  EXPECT_TRUE(parsed) << parsed.error().message();
  return parsed ? *parsed : PixelBenderShader{};
}

PixelBenderParserError parse_error(const Assembler& a, bool validate = false) {
  auto parsed = parse_shader(a.bytes(), validate);
  EXPECT_FALSE(parsed) << debug_form(*parsed);
  return parsed ? PixelBenderParserError{} : parsed.error();
}

PixelBenderReg reg(std::uint32_t index, std::vector<Ch> channels, PixelBenderRegKind kind = PixelBenderRegKind::Float) {
  return {index, std::move(channels), kind};
}

// Zero bytes end the parse before a first record without a read error, so the only complaint left
// is validation's demand for an output.
TEST(PixelBenderParser, EmptyDataNeedsAnOutputOnlyWhenValidating) {
  const std::vector<std::uint8_t> none;
  auto checked = parse_shader(none, true);
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().message(), "Missing output parameter");
  auto unchecked = parse_shader(none, false);
  ASSERT_TRUE(unchecked);
  EXPECT_EQ(*unchecked, PixelBenderShader{});
}

TEST(PixelBenderParser, ReadsAWholeShader) {
  Assembler a;
  a.name("Invert").version(1).meta_int("namespaceVersion", 2);
  a.texture(0, 4, "src").input(T::TFloat2, f(0, "xy"), "_OutCoord").meta_float("minValue", 1.0f);
  a.output(T::TFloat4, f(1), "dst");
  // The source "wzy" packs to swizzle 0xE4 (3, 2, 1 and an unused 0) with size bits 2, meaning
  // three channels, so the parser must yield A, B, G and drop the fourth pair.
  a.sample(Opcode::SampleNearest, f(1), f(0, "xy"), 0).op(Opcode::Add, f(1, "xyz"), f(2, "wzy"));
  const PixelBenderShader s = parse_ok(a, true);
  EXPECT_EQ(s.name, "Invert");
  EXPECT_EQ(s.version, 1);
  ASSERT_EQ(s.metadata.size(), 1u);
  EXPECT_EQ(s.metadata[0].key, "namespaceVersion");
  // The braces hold the type, then its floats, its ints and its text; a value fills only the one
  // that suits its type, and bools land among the ints.
  EXPECT_EQ(s.metadata[0].value, (PixelBenderType{T::TInt, {}, {2}, {}}));
  ASSERT_EQ(s.params.size(), 3u);
  EXPECT_EQ(std::get<PixelBenderTextureParam>(s.params[0]), (PixelBenderTextureParam{0, 4, "src"}));
  const auto& coord = std::get<PixelBenderNormalParam>(s.params[1]);
  EXPECT_EQ(coord.reg, reg(0, {Ch::R, Ch::G}));
  ASSERT_EQ(coord.metadata.size(), 1u);
  EXPECT_EQ(coord.metadata[0].value, (PixelBenderType{T::TFloat, {1.0f}, {}, {}}));
  EXPECT_EQ(std::get<PixelBenderNormalParam>(s.params[2]).qualifier, PixelBenderParamQualifier::Output);
  ASSERT_EQ(s.operations.size(), 2u);
  EXPECT_EQ(std::get<op::SampleNearest>(s.operations[0]),
            (op::SampleNearest{reg(1, {Ch::R, Ch::G, Ch::B, Ch::A}), reg(0, {Ch::R, Ch::G}), 0}));
  EXPECT_EQ(std::get<op::Normal>(s.operations[1]),
            (op::Normal{Opcode::Add, reg(1, {Ch::R, Ch::G, Ch::B}), reg(2, {Ch::A, Ch::B, Ch::G})}));
}

TEST(PixelBenderParser, ANopIsSevenBytesAndMustBeZero) {
  Assembler a;
  // The version record proves the length: if the parser took eight bytes for the nop, it would
  // swallow the version's opcode and the 7 would be lost.
  a.nop().version(7);
  const PixelBenderShader s = parse_ok(a);
  EXPECT_EQ(s.version, 7);
  ASSERT_EQ(s.operations.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<op::Nop>(s.operations[0]));
  EXPECT_EQ(parse_error(Assembler().nop(1)).kind, Kind::NonZeroNop);
  EXPECT_EQ(parse_error(Assembler().nop(0, 1)).kind, Kind::NonZeroNop);
}

// What matters is whether the missing bytes carry a field. A normal instruction ends in a byte the
// parser ignores, so losing it is fine, but a sample keeps its texture index there and a load the
// end of its value. Else and endif parse from the opcode byte alone, with 7 of their 8 bytes gone.
TEST(PixelBenderParser, IgnoredTailBytesMayBeCutButFieldsMayNot) {
  struct Case {
    const char* name;
    Assembler a;
    std::size_t cut;
    bool ok;
  };
  std::vector<Case> cases;
  // The chained calls return an lvalue reference to the temporary, so std::move is needed to move
  // it into the case instead of copying; the temporary lives until the end of the statement.
  cases.push_back({"normal", std::move(Assembler().op(Opcode::Mov, f(1), f(2))), 1, true});
  cases.push_back({"if", std::move(Assembler().if_(i(0, "x"))), 1, true});
  cases.push_back({"select", std::move(Assembler().select(f(1, "x"), i(0, "x"), f(2, "x"), f(3, "x"))), 1, true});
  cases.push_back({"else", std::move(Assembler().else_()), 7, true});
  cases.push_back({"endif", std::move(Assembler().end_if()), 7, true});
  cases.push_back({"sample", std::move(Assembler().sample(Opcode::SampleLinear, f(1), f(0, "xy"), 0)), 1, false});
  cases.push_back({"load float", std::move(Assembler().load_float(f(1, "x"), 1.0f)), 1, false});
  cases.push_back({"load int", std::move(Assembler().load_int(i(1, "x"), 1)), 1, false});
  cases.push_back({"normal without its swizzle", std::move(Assembler().op(Opcode::Mov, f(1), f(2))), 2, false});
  cases.push_back({"version", std::move(Assembler().version(3)), 1, false});
  cases.push_back({"name", std::move(Assembler().name("abc")), 1, false});
  cases.push_back({"texture name without its zero", std::move(Assembler().texture(0, 4, "src")), 1, false});
  // cut(2) removes the 16-bit value first, so the loop's cut of one byte then takes the zero that
  // ends the key.
  cases.push_back({"metadata key without its zero", std::move(Assembler().meta_int("k", 1).cut(2)), 1, false});
  for (Case& c : cases) {
    c.a.cut(c.cut);
    auto parsed = parse_shader(c.a.bytes(), false);
    EXPECT_EQ(parsed.has_value(), c.ok) << c.name;
    if (!parsed) {
      EXPECT_EQ(parsed.error().message(), "IO error: failed to fill whole buffer") << c.name;
    }
  }
}

TEST(PixelBenderParser, LoadsReadBigEndianFloatsAndLittleEndianInts) {
  Assembler a;
  // The channel mask sits in the high nibble with x as its top bit, so 0x80 is R and 0x40 below is
  // G.
  a.raw({0x32, 0x01, 0x00, 0x80, 0x3F, 0x80, 0x00, 0x00});  // f1.x = 1.0
  // The register word is stored low byte first, so 02 80 is 0x8002: index 2 with bit 15 marking an
  // int. That bit also decides how the four value bytes are read.
  a.raw({0x32, 0x02, 0x80, 0x40, 0x01, 0x00, 0x00, 0x00});  // i2.y = 1
  const PixelBenderShader s = parse_ok(a);
  ASSERT_EQ(s.operations.size(), 2u);
  EXPECT_EQ(std::get<op::LoadFloat>(s.operations[0]), (op::LoadFloat{reg(1, {Ch::R}), 1.0f}));
  EXPECT_EQ(std::get<op::LoadInt>(s.operations[1]), (op::LoadInt{reg(2, {Ch::G}, PixelBenderRegKind::Int), 1}));
  // Mask byte 0x81 still selects R, but a load has no use for the low nibble and must refuse any
  // bit set there.
  EXPECT_EQ(parse_error(Assembler().raw({0x32, 0x01, 0x00, 0x81, 0, 0, 0, 0})).kind, Kind::NonZeroMaskLowNibble);
}

TEST(PixelBenderParser, MetadataValuesByType) {
  Assembler a;
  const std::uint8_t one_float[] = {0x3F, 0x80, 0x00, 0x00};
  const std::uint8_t one_int[] = {0x01, 0x00};
  // Ints and bools take 16 bits each, low byte first, and are signed: 01 00 is 1 and FF FF is -1,
  // kept as it is rather than reduced to a truth value.
  const std::uint8_t two_bools[] = {0x01, 0x00, 0xFF, 0xFF};
  // The array carries its own zero because meta copies value bytes as given. Byte 0xE9 is one
  // Latin-1 character, which comes back as the two UTF-8 bytes C3 A9.
  const std::uint8_t text[] = {'h', 0xE9, 0};
  a.meta(false, 1, "f", one_float)
      .meta(true, 8, "i", one_int)
      .meta(false, 14, "b", two_bools)
      .meta(true, 12, "s", text);
  const PixelBenderShader s = parse_ok(a);
  ASSERT_EQ(s.metadata.size(), 4u);
  EXPECT_EQ(s.metadata[0], (PixelBenderMetadata{"f", {T::TFloat, {1.0f}, {}, {}}, false}));
  EXPECT_EQ(s.metadata[1], (PixelBenderMetadata{"i", {T::TInt, {}, {1}, {}}, true}));
  EXPECT_EQ(s.metadata[2], (PixelBenderMetadata{"b", {T::TBool2, {}, {1, -1}, {}}, false}));
  EXPECT_EQ(s.metadata[3], (PixelBenderMetadata{"s", {T::TString, {}, {}, "h\xC3\xA9"}, true}));
  const auto bad = parse_error(Assembler().meta(false, 17, "k", one_float));
  EXPECT_EQ(bad.message(), "Unexpected meta type 17");
}

// Metadata goes to the latest parameter read, or to the shader while there is none. The Mov
// between "dst" and its metadata shows that an operation does not end that attachment.
TEST(PixelBenderParser, MetadataAttachToTheParameterBeforeThem) {
  Assembler a;
  a.meta_int("shader", 1).input(T::TFloat, f(0, "x"), "first").meta_int("first", 2);
  a.output(T::TFloat4, f(1), "dst").op(Opcode::Mov, f(1), f(0)).meta_int("dst", 3);
  const PixelBenderShader s = parse_ok(a);
  ASSERT_EQ(s.metadata.size(), 1u);
  EXPECT_EQ(s.metadata[0].key, "shader");
  const auto& first = std::get<PixelBenderNormalParam>(s.params[0]);
  const auto& dst = std::get<PixelBenderNormalParam>(s.params[1]);
  ASSERT_EQ(first.metadata.size(), 1u);
  EXPECT_EQ(first.metadata[0].key, "first");
  ASSERT_EQ(dst.metadata.size(), 1u);
  EXPECT_EQ(dst.metadata[0].key, "dst");
}

TEST(PixelBenderParser, MetadataAfterATextureFail) {
  const auto bad = parse_error(Assembler().texture(0, 4, "src").meta_int("k", 1));
  EXPECT_EQ(bad.message(),
            "Tried to apply metadata to texture parameter Texture { index: 0, channels: 4, name: \"src\" }");
  // A texture may be followed by another texture or a normal parameter; only metadata directly
  // behind it is an error.
  parse_ok(Assembler().texture(0, 4, "src").texture(1, 3, "other").input(T::TFloat, f(0, "x"), "p"));
}

TEST(PixelBenderParser, OnlyQualifierTwoIsAnOutput) {
  // Qualifiers 0 and 3 are accepted and read as inputs, not refused. The cast to int below makes a
  // failure print a number instead of a character.
  for (std::uint8_t q : {0, 1, 2, 3}) {
    const PixelBenderShader s = parse_ok(Assembler().param(q, T::TFloat, f(0, "x"), "p"));
    EXPECT_EQ(std::get<PixelBenderNormalParam>(s.params[0]).qualifier,
              q == 2 ? PixelBenderParamQualifier::Output : PixelBenderParamQualifier::Input)
        << int(q);
  }
}

TEST(PixelBenderParser, StringsAreLatin1ButTheNameIsUtf8) {
  const PixelBenderShader s = parse_ok(Assembler().input(T::TFloat, f(0, "x"), "caf\xE9").name("caf\xC3\xA9"));
  EXPECT_EQ(std::get<PixelBenderNormalParam>(s.params[0]).name, "caf\xC3\xA9");
  EXPECT_EQ(s.name, "caf\xC3\xA9");
  // In order: a lead byte with nothing after it, an overlong zero, a surrogate (U+D800), a value
  // above U+10FFFF, and a three-byte sequence cut after two. A decoder that checks only the shape
  // of the bytes would let the middle three through.
  for (const char* bad : {"caf\xE9", "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"}) {
    EXPECT_EQ(parse_error(Assembler().name(bad)).kind, Kind::Utf8) << bad;
  }
}

TEST(PixelBenderParser, ParameterTypesAndMasks) {
  // For the float matrix bit 15 is part of the index, so 0x8005 comes back whole and the kind
  // stays Float. For the int type the same bit is stripped: 0x8003 becomes index 3, and mask 3
  // gives B and A.
  const PixelBenderShader s = parse_ok(
      Assembler().input(T::TFloat3x3, f(0x8005, ""), "m").input(T::TInt2, i(3, "zw"), "n"));
  EXPECT_EQ(std::get<PixelBenderNormalParam>(s.params[0]).reg, reg(0x8005, {Ch::M3x3}));
  EXPECT_EQ(std::get<PixelBenderNormalParam>(s.params[1]).reg, reg(3, {Ch::B, Ch::A}, PixelBenderRegKind::Int));
  EXPECT_EQ(parse_error(Assembler().raw({0xA1, 1, 5, 0, 0, 3, 'm', 0})).message(),
            "Parameter mask 0x03 does not fit its type");
  // A non-matrix mask has only the low nibble to use, so 0x10 names no channel.
  EXPECT_EQ(parse_error(Assembler().raw({0xA1, 1, 1, 0, 0, 0x10, 'm', 0})).kind, Kind::InvalidParamMask);
  EXPECT_EQ(parse_error(Assembler().raw({0xA1, 1, 17, 0, 0, 1, 'm', 0})).message(), "Unexpected param type 17");
}

TEST(PixelBenderParser, MasksSwizzlesAndMatrixCodes) {
  struct Case {
    std::uint8_t mask, swizzle;
    PixelBenderReg dst, src;
  };
  // The byte after the destination holds its mask in the high nibble, the matrix size less one in
  // bits 2 and 3, and the source's channel count less one in bits 0 and 1. So 0x72 writes G, B, A
  // and reads three channels, which swizzle 0xE4 names as A, B, G. In 0x08 the matrix bits are 2,
  // giving M3x3, and the empty mask makes the destination a matrix too; 0xCC reads M4x4 into R and
  // G.
  const std::vector<Case> cases = {
      {0xF0, 0x1B, reg(1, {Ch::R, Ch::G, Ch::B, Ch::A}), reg(2, {Ch::R})},
      {0x10, 0x1B, reg(1, {Ch::A}), reg(2, {Ch::R})},
      {0x72, 0xE4, reg(1, {Ch::G, Ch::B, Ch::A}), reg(2, {Ch::A, Ch::B, Ch::G})},
      {0xF3, 0x1B, reg(1, {Ch::R, Ch::G, Ch::B, Ch::A}), reg(2, {Ch::R, Ch::G, Ch::B, Ch::A})},
      {0x08, 0x00, reg(1, {Ch::M3x3}), reg(2, {Ch::M3x3})},
      {0xCC, 0x00, reg(1, {Ch::R, Ch::G}), reg(2, {Ch::M4x4})},
  };
  for (const Case& c : cases) {
    const PixelBenderShader s = parse_ok(Assembler().raw({0x1D, 1, 0, c.mask, 2, 0, c.swizzle, 0}));
    EXPECT_EQ(std::get<op::Normal>(s.operations[0]), (op::Normal{Opcode::Mov, c.dst, c.src}))
        << std::hex << int(c.mask) << " " << int(c.swizzle);
  }
  // A matrix source leaves no room for channel selection: a non-zero swizzle is refused here, and
  // a non-zero channel count in 0x09 below, even though its swizzle is zero.
  EXPECT_EQ(parse_error(Assembler().raw({0x1D, 1, 0, 0x08, 2, 0, 0x1B, 0})).kind, Kind::MatrixWithSwizzle);
  EXPECT_EQ(parse_error(Assembler().raw({0x1D, 1, 0, 0x09, 2, 0, 0x00, 0})).kind, Kind::MatrixWithSwizzle);
}

TEST(PixelBenderParser, ValidationChecksRegisterKinds) {
  struct Case {
    const char* name;
    Assembler a;
    std::optional<Kind> validated;
  };
  std::vector<Case> cases;
  cases.push_back(
      {"sign on an int", std::move(Assembler().op(Opcode::Sign, i(1), i(2))), Kind::UnsupportedRegisterKinds});
  cases.push_back(
      {"ceil from an int", std::move(Assembler().op(Opcode::Ceil, f(1), i(2))), Kind::UnsupportedRegisterKinds});
  cases.push_back({"abs on an int", std::move(Assembler().op(Opcode::Abs, i(1), i(2))), std::nullopt});
  cases.push_back({"select on a float condition",
                   std::move(Assembler().select(f(1, "x"), f(0, "x"), f(2, "x"), f(3, "x"))),
                   Kind::InvalidConditionalRegisterKind});
  cases.push_back({"select over floats and an int",
                   std::move(Assembler().select(f(1, "x"), i(0, "x"), i(2, "x"), f(3, "x"))),
                   Kind::IncompatibleRegisterKinds});
  cases.push_back(
      {"select over floats", std::move(Assembler().select(f(1, "x"), i(0, "x"), f(2, "x"), f(3, "x"))), std::nullopt});
  cases.push_back({"if on a float", std::move(Assembler().if_(f(0, "x"))), Kind::InvalidConditionalRegisterKind});
  for (Case& c : cases) {
    // Every case needs an output, or validation could report the missing parameter instead of the
    // register kinds. Appending it last works because parameters may follow operations.
    c.a.output(T::TFloat4, f(9));
    auto checked = parse_shader(c.a.bytes(), true);
    EXPECT_EQ(checked ? std::nullopt : std::optional(checked.error().kind), c.validated) << c.name;
    // The same bytes must parse with validation off, which shows that the kind checks belong to
    // validation and not to decoding.
    EXPECT_TRUE(parse_shader(c.a.bytes(), false)) << c.name;
  }
  EXPECT_EQ((PixelBenderParserError{Kind::UnsupportedRegisterKinds, {}}.message()),
            "Unsupported register kinds for opcode");
}

TEST(PixelBenderParser, UnknownOpcodesFail) {
  for (std::uint8_t code : {0x3F, 0x9F, 0xA6, 0xFF}) {
    // Seven zero bytes pad each opcode to a full instruction, so the failure cannot come from
    // running out of data.
    EXPECT_EQ(parse_error(Assembler().raw({code, 0, 0, 0, 0, 0, 0, 0})).message(), "Unknown opcode") << int(code);
  }
}

TEST(PixelBenderParser, DebugFormsNameStructsVariantsAndFields) {
  EXPECT_EQ(debug_form(Operation{op::LoadFloat{reg(1, {Ch::R, Ch::A}), 1.0f}}),
            "LoadFloat { dst: PixelBenderReg { index: 1, channels: [R, A], kind: Float }, val: 1.0 }");
  EXPECT_EQ(debug_form(PixelBenderMetadata{"k", {T::TFloat2x2, {1, 2, 3, 4.5f}, {}, {}}, true}),
            "PixelBenderMetadata { key: \"k\", value: TFloat2x2([1.0, 2.0, 3.0, 4.5]), is_meta2: true }");
  EXPECT_EQ(display_name(T::TFloat3x3), "matrix3x3");
  EXPECT_EQ(display_name(T::TBool4), "bool4");
}

}  // namespace
}  // namespace render::pixel_bender
