/*
 * Feeds raw bytecode to Reader::read_op and checks the decoded instruction, the number of bytes it
 * took and the errors for bad input. decode runs the reader on a single instruction, and op_of
 * builds the value to compare with. Tables cover the operand layouts and the truncated forms, then
 * a loop over the 256 possible first bytes settles which are legal. The last test reads
 * instructions one after another, which works only if each leaves the cursor exactly at the start
 * of the next.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "swf/avm2/read.hpp"

namespace swf::avm2 {
namespace {

using namespace swf::avm2::types;
using read::ErrorKind;
using Code = std::vector<std::uint8_t>;

struct Decoded {
  read::Result<Op> op;
  std::size_t consumed;
};

Decoded decode(const Code& code) {
  read::Reader r{Bytes(code)};
  // Has to run before position() is asked, since the cursor then stands behind the instruction.
  auto op = r.read_op();
  return {std::move(op), r.position()};
}

// Signed operands such as jump offsets are passed as their unsigned 32-bit pattern, because
// `first` and `second` are filled from unsigned values. Tests set `byte` and `flag` on the result
// where a layout uses them.
Op op_of(OpKind kind, std::uint32_t first = 0, std::uint32_t second = 0) {
  Op op;
  op.kind = kind;
  op.first = first;
  op.second = second;
  return op;
}

TEST(AbcOpTest, DecodesOperandLayouts) {
  struct Case {
    Code code;
    Op expected;
    std::size_t consumed;
  };
  Op pushbyte = op_of(OpKind::PushByte);
  pushbyte.byte = 0xFF;
  Op scope = op_of(OpKind::GetScopeObject);
  scope.byte = 3;
  // The four operands of debug go to `flag`, `first` and `byte`; the last one is read, as the five
  // consumed bytes show, but has no place in the expected op.
  Op debug = op_of(OpKind::Debug, 5);
  debug.flag = true;
  debug.byte = 2;
  // Jumps hold 24 signed bits, lowest byte first: FE FF FF is -2, and the next two rows are the
  // smallest and largest offsets. 0xD2 is the short form of getlocal 2 and decodes to the same op
  // as 0x62 0x02, in one byte instead of two. Pushshort keeps the low 16 bits of its number: 80 80
  // 04 is 65536 and becomes 0, while FF FF 03 stays 0xFFFF and is not sign-extended.
  const Case cases[] = {
      {{0xF3}, op_of(OpKind::UnnamedF3), 1},
      {{0x10, 0xFE, 0xFF, 0xFF}, op_of(OpKind::Jump, static_cast<std::uint32_t>(-2)), 4},
      {{0x10, 0x00, 0x00, 0x80}, op_of(OpKind::Jump, static_cast<std::uint32_t>(-8388608)), 4},
      {{0x10, 0xFF, 0xFF, 0x7F}, op_of(OpKind::Jump, 8388607), 4},
      {{0xD2}, op_of(OpKind::GetLocal, 2), 1},
      {{0x62, 0x02}, op_of(OpKind::GetLocal, 2), 2},
      {{0xD7}, op_of(OpKind::SetLocal, 3), 1},
      {{0x25, 0x80, 0x80, 0x04}, op_of(OpKind::PushShort, 0), 4},
      {{0x25, 0xFF, 0xFF, 0x03}, op_of(OpKind::PushShort, 0xFFFF), 4},
      {{0xEF, 0x01, 0x05, 0x02, 0x00}, debug, 5},
      {{0x24, 0xFF}, pushbyte, 2},
      {{0x65, 0x03}, scope, 2},
      {{0x46, 0x80, 0x01, 0x02}, op_of(OpKind::CallProperty, 128, 2), 4},
      {{0x32, 0x04, 0x05}, op_of(OpKind::HasNext2, 4, 5), 3},
      {{0x66, 0x07}, op_of(OpKind::GetProperty, 7), 2},
      {{0x2C, 0x01}, op_of(OpKind::PushString, 1), 2},
      {{0x47}, op_of(OpKind::ReturnVoid), 1},
  };
  for (const Case& c : cases) {
    Decoded d = decode(c.code);
    ASSERT_TRUE(d.op) << int(c.code[0]) << ": " << d.op.error().message();
    EXPECT_EQ(*d.op, c.expected) << int(c.code[0]);
    EXPECT_EQ(d.consumed, c.consumed) << int(c.code[0]);
  }
  // offset() gives the stored bit pattern back as a signed number.
  EXPECT_EQ(decode({0x10, 0xFE, 0xFF, 0xFF}).op->offset(), -2);
}

TEST(AbcOpTest, LookupSwitch) {
  // Default offset 5, then the number 1, which is one less than the number of case offsets, so 7
  // and 9 both follow. That makes 1 + 3 + 1 + 2 * 3 = 11 bytes.
  Decoded d = decode({0x1B, 0x05, 0x00, 0x00, 0x01, 0x07, 0x00, 0x00, 0x09, 0x00, 0x00});
  ASSERT_TRUE(d.op);
  EXPECT_EQ(d.op->kind, OpKind::LookupSwitch);
  ASSERT_TRUE(d.op->lookup_switch);
  EXPECT_EQ(d.op->lookup_switch->default_offset, 5);
  EXPECT_EQ(d.op->lookup_switch->case_offsets, (std::vector<std::int32_t>{7, 9}));
  EXPECT_EQ(d.consumed, 11u);

  // A case count no code could hold runs out of bytes instead of reserving for it.
  Decoded huge = decode({0x1B, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0x01, 0x00, 0x00});
  ASSERT_FALSE(huge.op);
  // The stored number is 0xFFFFFFFF. Adding one in 32 bits would wrap to 0 and yield a switch
  // without cases, so this also guards the width of that sum.
  EXPECT_EQ(huge.op.error().kind(), ErrorKind::UnexpectedEof);
}

TEST(AbcOpTest, Failures) {
  struct Case {
    Code code;
    ErrorKind kind;
    std::string_view message;
  };
  // The truncated rows each stop inside a different operand: the argument count of callproperty,
  // the third byte of a jump, the last byte of debug, and the second case offset of a switch whose
  // number 1 calls for two.
  const Case cases[] = {
      {{}, ErrorKind::UnexpectedEof, "Unexpected end of bytecode"},
      {{0x00}, ErrorKind::IllegalOpcode, "Illegal opcode 0x0"},
      {{0xF4}, ErrorKind::IllegalOpcode, "Illegal opcode 0xf4"},
      {{0x46, 0x03}, ErrorKind::UnexpectedEof, "Unexpected end of bytecode"},
      {{0x10, 0x01, 0x02}, ErrorKind::UnexpectedEof, "Unexpected end of bytecode"},
      {{0xEF, 0x01, 0x05, 0x02}, ErrorKind::UnexpectedEof, "Unexpected end of bytecode"},
      {{0x1B, 0x05, 0x00, 0x00, 0x01, 0x07, 0x00, 0x00}, ErrorKind::UnexpectedEof, "Unexpected end of bytecode"},
  };
  for (const Case& c : cases) {
    Decoded d = decode(c.code);
    ASSERT_FALSE(d.op);
    EXPECT_EQ(d.op.error().kind(), c.kind);
    EXPECT_EQ(d.op.error().message(), c.message);
  }
  EXPECT_EQ(decode({0xF4}).op.error().byte(), 0xF4);
}

TEST(AbcOpTest, ExactlyTheListedOpcodesAreIllegal) {
  // These 14 single bytes and the 75 in the ranges below make 89 illegal opcodes, which leaves the
  // 167 legal ones checked at the end.
  std::set<int> illegal{0x00, 0x0A, 0x0B, 0x22, 0x33, 0x34, 0x3F, 0x4B, 0x4D, 0x54, 0x5B, 0x5C, 0x69, 0x6B};
  auto range = [&](int from, int to) {
    for (int c = from; c <= to; ++c) illegal.insert(c);
  };
  range(0x79, 0x7F);
  range(0x8A, 0x8F);
  range(0x98, 0x9F);
  range(0xB5, 0xBF);
  range(0xC8, 0xCF);
  range(0xD8, 0xEE);
  range(0xF4, 0xFF);
  std::set<OpKind> kinds;
  for (int c = 0; c < 256; ++c) {
    // Enough zero bytes for any operand layout (a lookupswitch of one case).
    Code code(16, 0);
    code[0] = static_cast<std::uint8_t>(c);
    Decoded d = decode(code);
    if (illegal.count(c) != 0) {
      ASSERT_FALSE(d.op) << c;
      EXPECT_EQ(d.op.error().kind(), ErrorKind::IllegalOpcode) << c;
      EXPECT_EQ(d.op.error().byte(), c);
    } else {
      ASSERT_TRUE(d.op) << c;
      kinds.insert(d.op->kind);
      // Compares two truth values. Outside 0xD0 to 0xD7 the table must give back the byte that was
      // decoded; inside, it must not, because those short forms share their kind with the long
      // getlocal and setlocal.
      EXPECT_EQ(op_info(d.op->kind).opcode == c, c < 0xD0 || c > 0xD7) << c;
    }
  }
  EXPECT_EQ(256 - illegal.size(), 167u);
  // The eight short forms add no kinds of their own: 167 - 8 = 159.
  EXPECT_EQ(kinds.size(), 159u);
}

TEST(AbcOpTest, ReadsASequence) {
  // getlocal_0, pushscope, findpropstrict 1, constructprop 1 (0 args), iftrue -9, returnvoid
  Code code{0xD0, 0x30, 0x5D, 0x01, 0x4A, 0x01, 0x00, 0x11, 0xF7, 0xFF, 0xFF, 0x47};
  read::Reader r{Bytes(code)};
  std::vector<OpKind> kinds;
  while (!r.empty()) {
    auto op = r.read_op();
    // Leaves the test on the first failure. Going on would dereference a missing op, and the loop
    // ends only once the input is used up.
    ASSERT_TRUE(op);
    kinds.push_back(op->kind);
  }
  EXPECT_EQ(kinds, (std::vector<OpKind>{OpKind::GetLocal, OpKind::PushScope, OpKind::FindPropStrict,
                                        OpKind::ConstructProp, OpKind::IfTrue, OpKind::ReturnVoid}));
  // A branch target is decoded again by placing the cursor there.
  r.seek(2);
  // Branch offsets count from the end of the branch. The iftrue occupies bytes 7 to 10, so its
  // target is 11 - 9 = 2, where findpropstrict starts.
  EXPECT_EQ(r.read_op()->kind, OpKind::FindPropStrict);
}

}  // namespace
}  // namespace swf::avm2
