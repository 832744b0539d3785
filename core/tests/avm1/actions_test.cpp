/*
 * Runs short AVM1 action sequences through a test harness and checks the values they leave on the
 * operand stack, the log records and the calls that reach the player. Most tests build bytes with
 * Code, run them as a frame through stack_after and read the result by position from the bottom.
 * The SWF version passed to the run matters, since string decoding, character codes and tracing
 * depend on it. Registers and the constant pool outlive a single run within one harness.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Code;
using testing::Harness;
using testing::run_frame;
using testing::text;
using Op = swf::avm1::ActionCode;

// Runs the code and gives the operand stack it leaves, bottom first.
std::vector<Value> stack_after(Harness& h, Context& cx, const Code& code, std::uint8_t version = 7) {
  // Only values above this depth belong to the code being run. They are copied out before the
  // pops, and the stack is back at its old depth for the next call.
  const std::size_t before = cx.avm1.stack_len();
  run_frame(cx, h, code, version);
  auto all = cx.avm1.stack();
  std::vector<Value> out(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  while (cx.avm1.stack_len() > before) cx.avm1.pop();
  return out;
}

TEST(StackActions, ConstantPoolIndexOutOfRange) {
  Harness h;
  // The capture has to exist before the code runs, or the warning would be missed.
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code c;
    c.constant_pool({"a", "b", "c"}).push_constant(2).push_constant(3);
    auto s = stack_after(h, cx, c);
    // The bad index still pushes undefined, so the operands of later actions keep their places.
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(text(s[0].as_string_unchecked()), "c");
    EXPECT_TRUE(s[0].as_string_unchecked().is_interned());
    EXPECT_TRUE(s[1].is_undefined());
    // The pool stays for the next frame's code.
    auto next = stack_after(h, cx, Code().push_constant(0));
    EXPECT_EQ(text(next.at(0).as_string_unchecked()), "a");
  });
  EXPECT_TRUE(log.contains("kestrune_core::avm1::activation", base::log::Level::Warn,
                           "ActionPush: Constant pool index 3 out of range (len = 3)"));
}

TEST(StackActions, SwapDuplicateStore) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    // The swap pops 1, finds nothing below it and takes undefined as the second operand, then
    // pushes both back in reverse order.
    auto one = stack_after(h, cx, Code().push_int(1).op(Op::StackSwap));
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].as_number_unchecked(), 1);
    EXPECT_TRUE(one[1].is_undefined());
    auto two = stack_after(h, cx, Code().push_int(1).push_int(2).op(Op::StackSwap));
    EXPECT_EQ(two[0].as_number_unchecked(), 2);
    EXPECT_EQ(two[1].as_number_unchecked(), 1);
    auto dup = stack_after(h, cx, Code().push_int(5).op(Op::PushDuplicate).store_register(2).push_register(2));
    // Storing to a register leaves the value on the stack, so the original, its duplicate and the
    // register read make three.
    ASSERT_EQ(dup.size(), 3u);
    EXPECT_EQ(dup[2].as_number_unchecked(), 5);
    EXPECT_TRUE(stack_after(h, cx, Code().push_register(4)).at(0).is_undefined());
  });
  std::size_t underflows = 0;
  for (const auto& r : log.records())
    if (r.message == "Avm1::pop: Stack underflow") ++underflows;
  // Only the swap with a single operand may underflow; the other sequences must stay balanced.
  EXPECT_EQ(underflows, 1u);
}

TEST(ConversionActions, ToIntegerAndTypeOf) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    struct Case {
      double in, out;
    };
    // Values wrap modulo 2^32 into the signed range: 3000000000 - 4294967296 is -1294967296.
    // Fractions are cut toward zero, NaN becomes 0, and 1e300 is a multiple of 2^32, so it wraps
    // to 0 too.
    for (Case c : {Case{3000000000.0, -1294967296.0}, Case{-1.5, -1}, Case{std::nan(""), 0}, Case{1e300, 0}}) {
      auto s = stack_after(h, cx, Code().push_num(c.in).op(Op::ToInteger));
      EXPECT_EQ(s.at(0).as_number_unchecked(), c.out) << c.in;
    }
    EXPECT_EQ(text(stack_after(h, cx, Code().push_null().op(Op::TypeOf)).at(0).as_string_unchecked()), "null");
    EXPECT_EQ(
        text(stack_after(h, cx, Code().push_str("2.50").op(Op::ToNumber).op(Op::ToString)).at(0).as_string_unchecked()),
        "2.5");
  });
}

TEST(StringActions, Extract) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    struct Case {
      double index, count;
      const char* expected;
    };
    // Positions count from 1, and an index of 0, below 0 or NaN reads as the first character. A
    // negative count runs to the end of the string, a count that is too large stops there, and a
    // start past the end gives an empty string.
    const Case cases[] = {{2, 3, "ell"}, {0, 2, "he"},     {-4, 2, "he"},         {2, -1, "ello"},
                          {9, 2, ""},    {1, 99, "hello"}, {std::nan(""), 1, "h"}};
    for (const Case& c : cases) {
      Code code;
      code.push_str("hello").push_num(c.index).push_num(c.count).op(Op::StringExtract);
      EXPECT_EQ(text(stack_after(h, cx, code).at(0).as_string_unchecked()), c.expected) << c.index << "," << c.count;
    }
  });
}

TEST(StringActions, ComparisonsAndConcatenation) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    // The left operand is pushed first, so StringLess answers whether l comes before r.
    auto cmp = [&](const char* l, const char* r, Op op) {
      return stack_after(h, cx, Code().push_str(l).push_str(r).op(op)).at(0).as_bool_unchecked();
    };
    EXPECT_TRUE(cmp("a", "b", Op::StringLess));
    // The order follows character codes, not the alphabet: "B" is 66 and "a" is 97.
    EXPECT_TRUE(cmp("B", "a", Op::StringLess));
    EXPECT_FALSE(cmp("ab", "a", Op::StringLess));
    EXPECT_TRUE(cmp("ab", "a", Op::StringGreater));
    EXPECT_TRUE(cmp("x", "x", Op::StringEquals));
    EXPECT_EQ(
        text(stack_after(h, cx, Code().push_str("ab").push_str("cd").op(Op::StringAdd)).at(0).as_string_unchecked()),
        "abcd");
    EXPECT_EQ(stack_after(h, cx, Code().push_str("abc").op(Op::MBStringLength)).at(0).as_number_unchecked(), 3);
  });
}

TEST(CharacterActions, CodesAndCharacters) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    // The strings go in through registers, so the version's decoding of pushed text cannot alter
    // them.
    const char16_t lstroke[] = {0x0141, 'x'};
    cx.avm1.global_registers()[0] = Value(
        AvmString::new_wstr(cx.mc, wstr::WStr::from_wide(std::u16string_view(lstroke, 2))));
    const char16_t surrogate[] = {0xD801};
    cx.avm1.global_registers()[1] = Value(
        AvmString::new_wstr(cx.mc, wstr::WStr::from_wide(std::u16string_view(surrogate, 1))));
    auto code_of = [&](std::uint8_t reg, Op op, std::uint8_t version) {
      return stack_after(h, cx, Code().push_register(reg).op(op), version).at(0).as_number_unchecked();
    };
    // Version 5 keeps only the low byte of 0x0141, which is 0x41 or 65; version 6 gives the full
    // 321.
    EXPECT_EQ(code_of(0, Op::MBCharToAscii, 5), 65);
    EXPECT_EQ(code_of(0, Op::MBCharToAscii, 6), 321);
    // A surrogate without its partner is no character, so its code is that of the replacement
    // character, 0xFFFD.
    EXPECT_EQ(code_of(1, Op::CharToAscii, 7), 65533);
    EXPECT_EQ(stack_after(h, cx, Code().push_str("").op(Op::CharToAscii)).at(0).as_number_unchecked(), 0);

    auto char_of = [&](double n, Op op, std::uint8_t version) {
      return stack_after(h, cx, Code().push_num(n).op(op), version).at(0).as_string_unchecked();
    };
    // The number is cut to 16 bits: 65601 - 65536 is 65.
    EXPECT_EQ(text(char_of(65601, Op::AsciiToChar, 7)), "A");
    EXPECT_TRUE(char_of(0, Op::AsciiToChar, 7).is_empty());
    EXPECT_TRUE(char_of(std::nan(""), Op::AsciiToChar, 7).is_empty());
    // 55296 is 0xD800, a lone surrogate. Only AsciiToChar in version 5 keeps it; version 6 and the
    // multibyte action put the replacement character in its place.
    EXPECT_EQ(char_of(55296, Op::AsciiToChar, 5).as_wstr().unit(0), 55296);
    EXPECT_EQ(char_of(55296, Op::AsciiToChar, 6).as_wstr().unit(0), 0xFFFD);
    EXPECT_EQ(char_of(55296, Op::MBAsciiToChar, 5).as_wstr().unit(0), 0xFFFD);
  });
}

TEST(PlayerActions, Trace) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    run_frame(cx, h, Code().push_undefined().op(Op::Trace), 6);
    run_frame(cx, h, Code().push_str("a\rb").op(Op::Trace), 6);
    run_frame(cx, h, Code().push_str("").op(Op::Trace), 6);
    run_frame(cx, h, Code().push_bool(true).op(Op::Trace), 4);
  });
  // A carriage return comes out as a line feed, an empty string still makes an entry, and version
  // 4 writes true as 1.
  EXPECT_EQ(h.player.traces, (std::vector<std::string>{"undefined", "a\nb", "", "1"}));
}

TEST(PlayerActions, GetTimeMovesWhilePolled) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code c;
    // All the polls happen within one frame, so the time can move only because it is asked for. It
    // steps at the 20th poll and again at the 25th.
    for (int i = 0; i < 25; ++i) c.op(Op::GetTime);
    auto s = stack_after(h, cx, c);
    ASSERT_EQ(s.size(), 25u);
    EXPECT_EQ(s[18].as_number_unchecked(), 0);  // the 19th
    EXPECT_EQ(s[19].as_number_unchecked(), 1);  // the 20th
    EXPECT_EQ(s[23].as_number_unchecked(), 1);
    EXPECT_EQ(s[24].as_number_unchecked(), 2);  // the 25th
  });
}

TEST(PlayerActions, RandomNumber) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    // A limit of 1 leaves 0 as the only result, and limits that are zero, negative or NaN give 0
    // as well.
    for (double max : {0.0, -5.0, std::nan(""), 1.0})
      EXPECT_EQ(stack_after(h, cx, Code().push_num(max).op(Op::RandomNumber)).at(0).as_number_unchecked(), 0) << max;
    EXPECT_EQ(h.rng.state() != 0, true);  // max 1 drew a number
    const double r = stack_after(h, cx, Code().push_int(10).op(Op::RandomNumber)).at(0).as_number_unchecked();
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 10);
  });
}

TEST(PlayerActions, UnknownAndPlayerCalls) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code c;
    // The unknown action carries its payload length, so it can be skipped whole. The trace at the
    // end proves that the actions after it still run.
    c.raw(0xC0, {1, 2}).op(Op::StopSounds).op(Op::EndDrag).op(Op::ToggleQuality).push_str("on").op(Op::Trace);
    run_frame(cx, h, c, 7);
  });
  EXPECT_TRUE(log.contains("kestrune_core::avm1::activation", base::log::Level::Error,
                           "Unknown AVM1 opcode: Unknown { opcode: 192, data: [1, 2] }"));
  EXPECT_EQ(h.player.sounds_stopped, 1);
  EXPECT_EQ(h.player.drags_ended, 1);
  EXPECT_EQ(h.player.quality_toggles, 1);
  EXPECT_EQ(h.player.traces, std::vector<std::string>{"on"});
}

TEST(PushAction, StringsDecodeByVersion) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    // 0x80 is the euro sign in windows-1252 and a broken sequence in UTF-8.
    Code c;
    // The leading 0 marks a string and the last 0 ends it. The same bytes are then run under both
    // versions.
    c.raw(0x96, {0, 0x80, 'a', 0});
    EXPECT_EQ(stack_after(h, cx, c, 5).at(0).as_string_unchecked().as_wstr().unit(0), 0x20AC);
    auto utf8 = stack_after(h, cx, c, 6).at(0).as_string_unchecked();
    EXPECT_EQ(utf8.as_wstr().unit(0), 0xFFFD);
    EXPECT_EQ(utf8.len(), 2u);
    // Unlike a constant pool entry, text pushed inline is not interned.
    EXPECT_FALSE(utf8.is_interned());
  });
}

}  // namespace
}  // namespace kestrune::avm1
