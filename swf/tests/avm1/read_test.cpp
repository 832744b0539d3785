/*
 * Runs the AVM1 reader over short byte arrays and checks the decoded action, the cursor position
 * after it and the warnings logged. An action is one code byte, and from 0x80 up a little-endian
 * 16-bit length and a payload follow. When a payload does not match its declared length, the
 * action is kept, a warning is logged and the cursor moves to the declared end. When the input
 * itself runs out, the read fails. Decoded actions can point into the Code array, so it must
 * outlive them, and a Capture has to exist before the read it is to observe.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/log.hpp"
#include "swf/avm1/read.hpp"

namespace swf::avm1 {
namespace {

using namespace swf::avm1::types;
using base::log::Capture;
using base::log::Level;
using Code = std::vector<std::uint8_t>;

constexpr std::string_view TARGET = "swf::avm1::read";

// Counts warnings from every target, so zero means that nothing was logged at that level while the
// capture was active.
std::size_t warnings(const Capture& capture) {
  std::size_t n = 0;
  for (const auto& r : capture.records()) n += r.level == Level::Warn ? 1 : 0;
  return n;
}

TEST(Avm1ReadTest, IncompleteHeaderFails) {
  Code empty;
  read::Reader r0{Bytes(empty)};
  auto a0 = r0.read_action();
  ASSERT_FALSE(a0);
  EXPECT_EQ(a0.error().kind(), ErrorKind::Avm1ParseError);
  // There was no code byte to report, so the error carries opcode 0.
  EXPECT_EQ(a0.error().opcode(), 0);
  EXPECT_EQ(a0.error().message(), "Error parsing AVM1 bytecode: incomplete action header");
  EXPECT_EQ(r0.position(), 0u);

  // The code byte is consumed, the partial length is not.
  Code push_only{0x96, 0x01};
  read::Reader r1{Bytes(push_only)};
  auto a1 = r1.read_action();
  ASSERT_FALSE(a1);
  EXPECT_EQ(a1.error().message(), "Error parsing AVM1 bytecode: incomplete action header");
  EXPECT_EQ(r1.position(), 1u);
}

TEST(Avm1ReadTest, SingleByteActionsAndUnknownCodes) {
  // Codes below 0x80 have no length, so the unknown code 1 is one byte long and its data is empty.
  // It is a valid read, not an error.
  Code code{0x07, 0x01};
  read::Reader r{Bytes(code)};
  auto stop = r.read_action();
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->kind, ActionKind::Stop);
  EXPECT_EQ(stop->code(), 0x07);
  EXPECT_EQ(r.position(), 1u);
  auto unknown = r.read_action();
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->kind, ActionKind::Unknown);
  EXPECT_EQ(unknown->as<Unknown>().code, 1);
  EXPECT_TRUE(unknown->as<Unknown>().data.empty());
  EXPECT_TRUE(r.empty());
}

TEST(Avm1ReadTest, UnknownLongActionKeepsItsPayload) {
  // The length lets the reader step over a code it does not know, and the payload is kept for the
  // caller.
  Code code{0x80, 0x03, 0x00, 0xAA, 0xBB, 0xCC};
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_TRUE(a);
  const auto& u = a->as<Unknown>();
  EXPECT_EQ(u.code, 0x80);
  EXPECT_EQ(std::vector<std::uint8_t>(u.data.begin(), u.data.end()), (Code{0xAA, 0xBB, 0xCC}));
  EXPECT_TRUE(r.empty());
}

TEST(Avm1ReadTest, UnknownLongActionCutShortFailsAtTheEnd) {
  Capture capture;
  Code code{0x80, 0x03, 0x00, 0xAA, 0xBB};
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().opcode(), 0x80);
  EXPECT_EQ(a.error().message(), "Error parsing AVM1 bytecode: unterminated action Unknown(128)");
  // After a failed read the cursor is at the end of the input, so a loop that runs until empty()
  // stops.
  EXPECT_EQ(r.position(), code.size());
}

TEST(Avm1ReadTest, CallWithSpareBytesIsReconciled) {
  Capture capture;
  // Call has no operands, yet two bytes are declared. The cursor still goes to the declared end, 3
  // + 2 = 5, so the next read finds Stop and not the spare bytes.
  Code code{0x9E, 0x02, 0x00, 0x11, 0x22, 0x07};
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, ActionKind::Call);
  EXPECT_EQ(r.position(), 5u);
  EXPECT_TRUE(capture.contains(TARGET, Level::Warn, "Length mismatch in AVM1 action: Call"));
  auto next = r.read_action();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->kind, ActionKind::Stop);
}

TEST(Avm1ReadTest, ConstantPoolKeepsTheStringsItCouldRead) {
  Capture capture;
  // The pool claims three strings in 8 bytes: two for the count, two each for "a" and "b", and
  // "cc" without its closing zero. The third string cannot be completed, so the first two are
  // kept.
  Code code{0x88, 0x08, 0x00, 0x03, 0x00, 'a', 0, 'b', 0, 'c', 'c'};
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_TRUE(a);
  const auto& pool = a->as<ConstantPool>().strings;
  ASSERT_EQ(pool.size(), 2u);
  EXPECT_EQ(pool[0], "a");
  EXPECT_EQ(pool[1], "b");
  EXPECT_TRUE(r.empty());
  EXPECT_TRUE(capture.contains(TARGET, Level::Warn, "Length mismatch in AVM1 action: ConstantPool"));
}

TEST(Avm1ReadTest, ShortTryIsEmpty) {
  {
    Capture capture;
    // A Try with no payload at all is accepted as an empty one, without a warning.
    Code code{0x8F, 0x00, 0x00};
    read::Reader r{Bytes(code)};
    auto a = r.read_action();
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->as<Try>().try_block.empty());
    EXPECT_FALSE(a->as<Try>().catch_block);
    EXPECT_FALSE(a->as<Try>().finally_block);
    EXPECT_EQ(warnings(capture), 0u);
  }
  {
    Capture capture;
    // Flags and three sizes need seven bytes and only five are declared. The flags ask for catch
    // and finally, but no block is made, and the cursor goes to 3 + 5 = 8.
    Code code{0x8F, 0x05, 0x00, 0x03, 0x01, 0x00, 0x01, 0x00, 0x07};
    read::Reader r{Bytes(code)};
    auto a = r.read_action();
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->as<Try>().try_block.empty());
    EXPECT_FALSE(a->as<Try>().catch_block);
    EXPECT_EQ(r.position(), 8u);
    EXPECT_TRUE(capture.contains(TARGET, Level::Warn, "Length mismatch in AVM1 action: Try"));
  }
}

TEST(Avm1ReadTest, TryWithCatchRegisterAndFinally) {
  // flags: catch, finally, catch in register; try 2, catch 1, finally 1; register 3.
  Code code{0x8F, 0x08, 0x00, 0x07, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x03, 0x06, 0x07, 0x17, 0x3E, 0x04};
  read::Reader r{Bytes(code)};
  Capture capture;
  auto a = r.read_action();
  ASSERT_TRUE(a);
  const auto& t = a->as<Try>();
  EXPECT_EQ(t.try_block.size(), 2u);
  EXPECT_EQ(t.try_block[0], 0x06);
  ASSERT_TRUE(t.catch_block);
  ASSERT_TRUE(t.catch_block->var.is_register());
  EXPECT_EQ(std::get<std::uint8_t>(t.catch_block->var.target), 3);
  EXPECT_EQ(t.catch_block->block[0], 0x17);
  ASSERT_TRUE(t.finally_block);
  EXPECT_EQ((*t.finally_block)[0], 0x3E);
  EXPECT_EQ(r.position(), 15u);
  EXPECT_EQ(warnings(capture), 0u);

  // Without the catch flag the catch variable and block are read but absent.
  Code named{0x8F, 0x09, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 'e', 0x00, 0x17};
  read::Reader rn{Bytes(named)};
  auto b = rn.read_action();
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->as<Try>().catch_block);
  EXPECT_FALSE(b->as<Try>().finally_block);
  EXPECT_TRUE(rn.empty());
}

TEST(Avm1ReadTest, TryWithBlocksPastTheEndFails) {
  // The try block claims 9 bytes and one is left. Blocks lie outside the declared payload, so this
  // is missing input and not a length mismatch.
  Code code{0x8F, 0x08, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 'e', 0x00, 0x07};
  read::Reader r{Bytes(code)};
  Capture capture;
  auto a = r.read_action();
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message(), "Error parsing AVM1 bytecode: unterminated action Try");
  EXPECT_TRUE(r.empty());
}

TEST(Avm1ReadTest, PushValues) {
  // The length 0x1B is 27, the sum of the ten values with their type bytes. Types 8 and 9 both
  // give a PushConstant, with an index of one byte and of two.
  Code code{0x96, 0x1B, 0x00, 0x00, 'h',  'i', 0x00,  // string
            0x01, 0x00, 0x00, 0x80, 0x3F,             // float 1.0
            0x02, 0x03,                               // null, undefined
            0x04, 0x05,                               // register 5
            0x05, 0x02,                               // true
            0x07, 0xFE, 0xFF, 0xFF, 0xFF,             // int -2
            0x08, 0x09,                               // pool 9
            0x09, 0x00, 0x01,                         // pool 256
            0x05, 0x00};                              // false
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_TRUE(a);
  const std::vector<PushValue> expected{SwfStr::from_view("hi"), 1.0f, PushNull{},       PushUndefined{},
                                        PushRegister{5},         true, std::int32_t{-2}, PushConstant{9},
                                        PushConstant{256},       false};
  EXPECT_EQ(a->as<Push>().values, expected);
  EXPECT_TRUE(r.empty());
}

TEST(Avm1ReadTest, PushDoubleStoresTheHighWordFirst) {
  // As a 64-bit value 1.0 is 0x3FF0000000000000. Its high half 0x3FF00000 comes first, as 00 00 F0
  // 3F, and the zero low half follows, so reading the eight bytes as one little-endian number
  // would give a different value.
  Code code{0x96, 0x09, 0x00, 0x06, 0x00, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00};
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_TRUE(a);
  ASSERT_EQ(a->as<Push>().values.size(), 1u);
  EXPECT_EQ(std::get<double>(a->as<Push>().values[0]), 1.0);
}

TEST(Avm1ReadTest, EmptyPush) {
  // A length of zero is a valid Push with no values.
  Code code{0x96, 0x00, 0x00};
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->as<Push>().values.empty());
}

TEST(Avm1ReadTest, PushSkipsInvalidTypes) {
  Capture capture;
  // For an unknown type the number of data bytes is not known either, so just the type byte is
  // skipped. The next byte, 2, is then read as the type of a null.
  Code code{0x96, 0x02, 0x00, 0x0A, 0x02};
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->as<Push>().values, std::vector<PushValue>{PushNull{}});
  EXPECT_TRUE(capture.contains(TARGET, Level::Warn, "Invalid value type in ActionPush: 10"));
}

TEST(Avm1ReadTest, PushValuePastTheDeclaredEndIsKept) {
  Capture capture;
  // Declared length 3; the integer's data starts two bytes before that end.
  Code code{0x96, 0x03, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00};
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->as<Push>().values, std::vector<PushValue>{std::int32_t{1}});
  EXPECT_EQ(r.position(), 6u);
  EXPECT_TRUE(capture.contains(TARGET, Level::Warn, "Length mismatch in AVM1 action: Push"));
}

TEST(Avm1ReadTest, PushValueCutShortFails) {
  Capture capture;
  // Here the input itself ends after two of the integer's four bytes, so no value can be formed
  // and the read fails.
  Code code{0x96, 0x05, 0x00, 0x07, 0x01, 0x00};
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message(), "Error parsing AVM1 bytecode: unterminated action Push");
  EXPECT_EQ(a.error().opcode(), 0x96);
  EXPECT_TRUE(r.empty());
}

TEST(Avm1ReadTest, GetUrl2Flags) {
  struct Case {
    std::uint8_t byte;
    std::uint8_t flags;
    bool warns;
  };
  // The two low bits choose the method and 3 is not a valid one, so 0xC7 loses them, keeps its two
  // top bits and warns. Bits 2 to 5 are dropped without a warning, which turns 0x3C into 0.
  for (Case c : {Case{0xC7, 0xC0, true}, Case{0x42, 0x42, false}, Case{0x3C, 0x00, false}, Case{0x81, 0x81, false}}) {
    Capture capture;
    Code code{0x9A, 0x01, 0x00, c.byte};
    read::Reader r{Bytes(code)};
    auto a = r.read_action();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->as<GetUrl2>().flags, c.flags) << int(c.byte);
    EXPECT_EQ(capture.contains(TARGET, Level::Warn, "Invalid SendVarsMethod in GetUrl2, defaulting to None"), c.warns);
  }
}

TEST(Avm1ReadTest, DefineFunction2) {
  // name "f", 2 params, 4 registers, flags 0xFFFF, params (1, "a") and (0, "b"), body 2.
  Code code{0x8E, 0x0F, 0x00, 'f', 0x00, 0x02, 0x00, 0x04, 0xFF, 0xFF, 0x01,
            'a',  0x00, 0x00, 'b', 0x00, 0x02, 0x00, 0x17, 0x3E, 0x07};
  read::Reader r{Bytes(code)};
  Capture capture;
  auto a = r.read_action();
  ASSERT_TRUE(a);
  const auto& f = a->as<DefineFunction2>();
  EXPECT_EQ(f.name, "f");
  EXPECT_EQ(f.register_count, 4);
  // Nine of the sixteen flag bits are kept.
  EXPECT_EQ(f.flags, 0x01FF);
  ASSERT_EQ(f.params.size(), 2u);
  EXPECT_EQ(f.params[0], (FunctionParam{1, SwfStr::from_view("a")}));
  EXPECT_EQ(f.params[1], (FunctionParam{0, SwfStr::from_view("b")}));
  ASSERT_EQ(f.body.size(), 2u);
  // The header's 3 bytes and the payload's 15 put the body at offset 18, outside the declared
  // length. Comparing pointers shows that the body is a view of the input and not a copy.
  EXPECT_EQ(f.body.data(), code.data() + 18);
  EXPECT_EQ(r.position(), 20u);
  EXPECT_EQ(warnings(capture), 0u);
}

TEST(Avm1ReadTest, DefineFunctionBodyPastTheEndFails) {
  Capture capture;
  // The body size is 16 and one byte is left after the payload.
  Code code{0x9B, 0x07, 0x00, 'g', 0x00, 0x01, 0x00, 'x', 0x00, 0x10, 0x00, 0x07};
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().opcode(), 0x9B);
  EXPECT_EQ(a.error().message(), "Error parsing AVM1 bytecode: unterminated action DefineFunction");
  EXPECT_TRUE(r.empty());
}

TEST(Avm1ReadTest, DefineFunctionSkipsItsBody) {
  // The payload ends at offset 11 and the one-byte body at 12. The next read must give the action
  // after the function, Play, and not the body's first one.
  Code code{0x9B, 0x08, 0x00, 'g', 0x00, 0x01, 0x00, 'x', 0x00, 0x01, 0x00, 0x17, 0x06};
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_TRUE(a);
  const auto& f = a->as<DefineFunction>();
  EXPECT_EQ(f.name, "g");
  EXPECT_EQ(f.params, std::vector<SwfStr>{SwfStr::from_view("x")});
  EXPECT_EQ(f.body.size(), 1u);
  auto next = r.read_action();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->kind, ActionKind::Play);
}

TEST(Avm1ReadTest, WithBodyFollowsThePayload) {
  Capture capture;
  // The two payload bytes hold the body's size, so the action ends at 3 + 2 + 4 = 9. The body is
  // not counted in the declared length, and no mismatch may be logged.
  Code code{0x94, 0x02, 0x00, 0x04, 0x00, 0x17, 0x17, 0x17, 0x17, 0x07};
  read::Reader r{Bytes(code)};
  auto a = r.read_action();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->as<With>().body.size(), 4u);
  EXPECT_EQ(r.position(), 9u);
  EXPECT_EQ(warnings(capture), 0u);
}

TEST(Avm1ReadTest, FixedPayloads) {
  // All the actions sit in one array and are read in a row, so a reader that used the wrong number
  // of bytes for one would also upset those after it.
  Code code{0x81, 0x02, 0x00, 0x34, 0x12,              // GotoFrame 0x1234
            0x83, 0x04, 0x00, 'u',  0x00, 't',  0x00,  // GetUrl "u" "t"
            0x87, 0x01, 0x00, 0x02,                    // StoreRegister 2
            0x8A, 0x03, 0x00, 0x05, 0x00, 0x02,        // WaitForFrame 5, skip 2
            0x8B, 0x02, 0x00, 's',  0x00,              // SetTarget "s"
            0x8C, 0x02, 0x00, 'l',  0x00,              // GotoLabel "l"
            0x8D, 0x01, 0x00, 0x03,                    // WaitForFrame2 skip 3
            0x99, 0x02, 0x00, 0xFE, 0xFF,              // Jump -2
            0x9D, 0x02, 0x00, 0x10, 0x00,              // If 16
            0x9F, 0x03, 0x00, 0x03, 0x07, 0x00,        // GotoFrame2 play, bias 7
            0x9F, 0x01, 0x00, 0x00};                   // GotoFrame2 no bias
  read::Reader r{Bytes(code)};
  Capture capture;
  // Reads the next action or reports why it could not. The lambda returns a value, which rules out
  // the ASSERT macros, since they return nothing.
  auto next = [&] {
    auto a = r.read_action();
    EXPECT_TRUE(a) << a.error().message();
    return *a;
  };
  EXPECT_EQ(next().as<GotoFrame>().frame, 0x1234);
  auto url = next();
  EXPECT_EQ(url.as<GetUrl>().url, "u");
  EXPECT_EQ(url.as<GetUrl>().target, "t");
  EXPECT_EQ(next().as<StoreRegister>().register_number, 2);
  auto wait = next();
  EXPECT_EQ(wait.as<WaitForFrame>().frame, 5);
  EXPECT_EQ(wait.as<WaitForFrame>().num_actions_to_skip, 2);
  EXPECT_EQ(next().as<SetTarget>().target, "s");
  EXPECT_EQ(next().as<GotoLabel>().label, "l");
  EXPECT_EQ(next().as<WaitForFrame2>().num_actions_to_skip, 3);
  EXPECT_EQ(next().as<Jump>().offset, -2);
  EXPECT_EQ(next().as<If>().offset, 16);
  auto goto2 = next();
  // Bit 0 of the flags byte means play and bit 1 says that a two-byte bias follows. Flags of 3
  // therefore go with a payload of three bytes, and flags of 0 with one byte and a bias of 0.
  EXPECT_TRUE(goto2.as<GotoFrame2>().set_playing);
  EXPECT_EQ(goto2.as<GotoFrame2>().scene_bias, 7);
  auto goto3 = next();
  EXPECT_FALSE(goto3.as<GotoFrame2>().set_playing);
  EXPECT_EQ(goto3.as<GotoFrame2>().scene_bias, 0);
  EXPECT_TRUE(r.empty());
  EXPECT_EQ(warnings(capture), 0u);
}

TEST(Avm1ReadTest, SeekPlacesTheCursor) {
  Code code{0x06, 0x07};
  read::Reader r{Bytes(code)};
  r.seek(1);
  auto a = r.read_action();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, ActionKind::Stop);
  // A position past the end is accepted and leaves the reader empty.
  r.seek(100);
  EXPECT_TRUE(r.empty());
}

TEST(Avm1ActionCodeTest, NamesAndCodes) {
  EXPECT_EQ(action_code_from_u8(0x96), ActionCode::Push);
  // These two codes belong to no action, one in the single-byte range and one above 0x80.
  EXPECT_EQ(action_code_from_u8(0x16), std::nullopt);
  EXPECT_EQ(action_code_from_u8(0xA0), std::nullopt);
  EXPECT_EQ(action_code_name(0x96), "Push");
  // A code without a name is shown by its decimal value, as in the reader's error messages.
  EXPECT_EQ(action_code_name(200), "Unknown(200)");
  EXPECT_EQ(action_kind_of(0x00), ActionKind::End);
  EXPECT_EQ(action_kind_of(0x69), ActionKind::Extends);
  int known = 0;
  // Going through all 256 values catches an action lost from the table or added by mistake. The
  // total has to change along with the table.
  for (int code = 0; code < 256; ++code) known += action_code_from_u8(static_cast<std::uint8_t>(code)) ? 1 : 0;
  EXPECT_EQ(known, 100);
}

}  // namespace
}  // namespace swf::avm1
