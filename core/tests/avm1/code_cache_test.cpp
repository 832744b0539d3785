#include "core/avm1/code_cache.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Code;
using testing::Harness;
using testing::run_frame;
using testing::text;
using Op = swf::avm1::ActionCode;

constexpr std::string_view kActivation = "kestrune_core::avm1::activation";

SwfSlice slice_of(const std::vector<std::uint8_t>& bytes) {
  auto movie = std::make_shared<SwfMovie>();
  movie->data = bytes;
  return SwfSlice(movie, 0, bytes.size());
}

// Kept code still meets a malformed action only when a run reaches it: the
// first run takes the other way and goes on; a later run of the same slice
// branches there and stops the scripts.
TEST(CodeCache, MalformedActionIsMetOnlyWhenReached) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code tail;
    tail.push_str("ok").op(Op::Trace).end();
    Code c;
    c.push_str("x").op(Op::GetVariable).if_true(static_cast<std::int16_t>(tail.size()));
    std::vector<std::uint8_t> bytes = c.bytes();
    bytes.insert(bytes.end(), tail.bytes().begin(), tail.bytes().end());
    // A Push whose declared length runs past the end.
    bytes.insert(bytes.end(), {0x96, 0x0A, 0x00, 0x07});
    const SwfSlice slice = slice_of(bytes);
    gc::Gc<testing::FakeClip>::write(cx.mc, h.level0()).swf_version = 7;
    for (int run = 0; run < 2; ++run) run_stack_frame_for_action(cx, handle_of(h.level0()), "[Frame]", slice);
    EXPECT_FALSE(cx.avm1.halted());
    Code set;
    set.push_str("x").push_int(1).op(Op::SetVariable);
    run_frame(cx, h, set, 7);
    run_stack_frame_for_action(cx, handle_of(h.level0()), "[Frame]", slice);
    EXPECT_TRUE(cx.avm1.halted());
  });
  EXPECT_EQ(h.player.traces, (std::vector<std::string>{"ok", "ok"}));
  EXPECT_TRUE(log.contains(kActivation, base::log::Level::Error, "Couldn't parse AVM1 bytecode: "));
}

// g(): r1 counts to 6; odd rounds add 10 to r2, even rounds add 1; it
// returns r2 (33). Every round takes links: the If of the parity either way,
// the Jumps back and over, and the steps the run loop takes as one
// (a register and a number pushed, compared, Not and If; arithmetic,
// StoreRegister and Pop; a register pushed, incremented, stored and popped).
// With `calls`, every round also calls h() by its pool name and drops what
// it returns.
Code both_ways_loop(bool calls = false) {
  constexpr std::size_t kBranch = 5;  // an If or a Jump
  Code head;
  head.push_register_and_int(1, 6).op(Op::Less2).op(Op::Not);
  Code test;
  test.push_register(1).push_int(2).op(Op::Modulo);
  Code even;
  even.push_register(2).push_int(1).op(Op::Add2).store_register(2).op(Op::Pop);
  Code odd;
  odd.push_register(2).push_int(10).op(Op::Add2).store_register(2).op(Op::Pop);
  Code step;
  if (calls) step.push_int_and_constant(0, 0).op(Op::CallFunction).op(Op::Pop);
  step.push_register(1).op(Op::Increment).store_register(1).op(Op::Pop);
  const auto offset = [](std::size_t n) { return static_cast<std::int16_t>(n); };
  const std::size_t loop_size = head.size() + kBranch + test.size() + kBranch + even.size() + kBranch + odd.size() +
                                step.size() + kBranch;
  Code body;
  body.push_int(0).store_register(1).op(Op::Pop).push_int(0).store_register(2).op(Op::Pop);
  body.append_code(head).if_true(offset(loop_size - head.size() - kBranch));
  body.append_code(test).if_true(offset(even.size() + kBranch));
  body.append_code(even).jump(offset(odd.size()));
  body.append_code(odd).append_code(step).jump(static_cast<std::int16_t>(-static_cast<int>(loop_size)));
  body.push_register(2).op(Op::Return);
  Code define;
  if (calls) {
    Code h_body;
    h_body.push_int(1).op(Op::Return);
    define.constant_pool({"h"}).define_function2("h", 1, 0x2A, {}, h_body);
  }
  define.define_function2("g", 3, 0x2A, {}, body).push_int(0).push_str("g").op(Op::CallFunction);
  return define;
}

// The actions both_ways_loop runs one by one: the definition, the call's
// three and the End, and g's 123 (6 to clear, 3 even rounds of 19 and 3 odd
// of 18, the last test of 4, and 2 to return).
constexpr std::uint32_t kBothWaysLoopActions = 5 + 123;
// With the calls: the pool and h's definition, and in each of the 6 rounds
// the Push, CallFunction and Pop and h's 2.
constexpr std::uint32_t kBothWaysLoopWithCallsActions = kBothWaysLoopActions + 2 + 6 * 5;

// h(): for r1 from 0 to 5, r2 = (r2 + r1 * 3) % 7, written as one Push of
// r2, r1 and 3, Multiply, Add2, Push 7, Modulo, StoreRegister and Pop, and
// r1 stepped as both_ways_loop steps it; it returns r2 (3).
Code sums_loop() {
  constexpr std::size_t kBranch = 5;  // an If or a Jump
  Code head;
  head.push_register_and_int(1, 6).op(Op::Less2).op(Op::Not);
  Code sum;
  sum.raw(0x96, {4, 2, 4, 1, 7, 3, 0, 0, 0}).op(Op::Multiply).op(Op::Add2);
  sum.push_int(7).op(Op::Modulo).store_register(2).op(Op::Pop);
  Code step;
  step.push_register(1).op(Op::Increment).store_register(1).op(Op::Pop);
  const std::size_t loop_size = head.size() + kBranch + sum.size() + step.size() + kBranch;
  Code body;
  body.push_int(0).store_register(1).op(Op::Pop).push_int(0).store_register(2).op(Op::Pop);
  body.append_code(head).if_true(static_cast<std::int16_t>(sum.size() + step.size() + kBranch));
  body.append_code(sum).append_code(step).jump(static_cast<std::int16_t>(-static_cast<int>(loop_size)));
  body.push_register(2).op(Op::Return);
  Code define;
  define.define_function2("h", 3, 0x2A, {}, body).push_int(0).push_str("h").op(Op::CallFunction);
  return define;
}

// The actions sums_loop runs one by one: the definition, the call's three
// and the End, and h's 108 (6 to clear, 6 rounds of 16, the last test of 4,
// and 2 to return).
constexpr std::uint32_t kSumsLoopActions = 5 + 108;

// A loop over both ways of one If, many times: each way's link serves.
TEST(CodeCache, BranchesTakenBothWaysInALoop) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const auto values = testing::run_and_take(h, cx, both_ways_loop(), 7);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].as_number_unchecked(), 33);
  });
}

// The steps that run several actions count each, and check the clock at
// the action each would: from every count that puts the check within the
// loop, the run ends with the count one by one gives (a check at a later
// action would start the count over from there).
TEST(CodeCache, StepsOfSeveralActionsCheckTheClockWhereEachActionWould) {
  constexpr std::uint32_t kCheck = ScriptTiming::kActionsPerClockCheck;
  struct Program {
    const char* what;
    std::function<Code()> code;
    std::uint32_t actions;
    double returned;
  };
  const Program programs[] = {
      {"both ways", [] { return both_ways_loop(); }, kBothWaysLoopActions, 33},
      {"both ways, with calls", [] { return both_ways_loop(true); }, kBothWaysLoopWithCallsActions, 33},
      {"sums", sums_loop, kSumsLoopActions, 3},
  };
  for (const Program& program : programs) {
    for (std::uint32_t start = 0; start < kCheck; start = start == 0 ? kCheck - program.actions : start + 1) {
      Harness h;
      h.mutate([&](Context& cx, testing::TestRoot&) {
        cx.timing.action_count = start;
        const auto values = testing::run_and_take(h, cx, program.code(), 7);
        ASSERT_EQ(values.size(), 1u) << program.what << " from " << start;
        EXPECT_EQ(values[0].as_number_unchecked(), program.returned) << program.what << " from " << start;
        const std::uint32_t one_by_one = start + program.actions;
        EXPECT_EQ(cx.timing.action_count, one_by_one < kCheck ? one_by_one : one_by_one - kCheck)
            << program.what << " from " << start;
      });
    }
  }
}

// A call written as one Push of the count and a pool name, then
// CallFunction, as a step of its own: the arguments below the count, a
// count past the stack or that is no small whole number, a pool entry past
// the pool (the Push's full rule
// pushes undefined, whose name is then called), a name of nothing, and a
// pool that changed since the call was last made. Each runs twice over one
// slice: the second run is of kept code, linked throughout.
TEST(CodeCache, CallsOfAPoolNameAsTheActionsOneByOne) {
  struct Case {
    const char* what;
    std::function<void(Code&)> call;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"f(7)", [](Code& c) { c.push_int(7).push_int_and_constant(1, 0); }, {"8"}},
      {"g()", [](Code& c) { c.push_int(7).push_int_and_constant(0, 1); }, {"7", "g"}},
      {"f of a count past the stack", [](Code& c) { c.push_int(7).push_int_and_constant(3, 0); }, {"8"}},
      {"f(2, 7), the first argument nearest the top",
       [](Code& c) { c.push_int(7).push_int(2).push_int_and_constant(2, 0); },
       {"3"}},
      {"f of a count past the inline room", [](Code& c) { c.push_int(7).push_int(2).push_int_and_constant(9, 0); },
       {"3"}},
      {"f of a count of 1.5", [](Code& c) { c.push_int(7).push_int(2).push_num_and_constant(1.5, 0); }, {"7", "3"}},
      {"f of a count of 1 as a double", [](Code& c) { c.push_int(7).push_int(2).push_num_and_constant(1, 0); },
       {"7", "3"}},
      {"an entry past the pool", [](Code& c) { c.push_int_and_constant(0, 9); }, {"undefined"}},
      {"a name of nothing", [](Code& c) { c.push_int_and_constant(0, 2); }, {"undefined"}},
      {"the pool changed between two calls",
       [](Code& c) {
         c.push_int(1).push_int_and_constant(1, 0).op(Op::CallFunction);
         c.constant_pool({"g", "f"}).push_int(1).push_int_and_constant(1, 0);
       },
       {"2", "g"}},
  };
  for (const Case& c : cases) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      Code f_body;
      f_body.push_register(1).op(Op::Increment).op(Op::Return);
      Code g_body;
      g_body.push_str("g").op(Op::Return);
      Code code;
      code.constant_pool({"f", "g", "nothing"});
      code.define_function2("f", 2, 0x2A, {{1, "a"}}, f_body).define_function2("g", 1, 0x2A, {}, g_body);
      c.call(code);
      code.op(Op::CallFunction);
      const SwfSlice slice = code.slice(7);
      for (int run = 0; run < 2; ++run) {
        const auto values = testing::run_and_take(h, cx, slice, 7);
        std::vector<std::string> shown;
        Activation activation = testing::make_activation(cx, h, 7);
        for (const Value& v : values) shown.push_back(text(*v.to_string(activation)));
        EXPECT_EQ(shown, c.left) << c.what << ", run " << run;
      }
    });
  }
}

// An arithmetic result stored by the StoreRegister after it, with or
// without the Pop after that, into a register of the frame or one past it;
// and results of other operands, which the action's full rule makes.
// f(a) leaves what the store left on the stack and returns r2.
TEST(CodeCache, ResultsStoredByTheActionAfterThem) {
  struct Case {
    const char* what;
    std::function<void(Code&)> compute;  // a in r1
    std::uint8_t into;
    bool popped;
    const char* left;      // on the stack, "" for nothing
    const char* returned;  // r2
  };
  const auto a_and = [](std::int32_t n, Op op) {
    return [n, op](Code& c) { c.push_register(1).push_int(n).op(op); };
  };
  const Case cases[] = {
      {"5 + 10 into r2, popped", a_and(10, Op::Add2), 2, true, "", "15"},
      {"5 + 10 into r2, kept", a_and(10, Op::Add2), 2, false, "15", "15"},
      {"5 - 10 into r2", a_and(10, Op::Subtract), 2, true, "", "-5"},
      {"5 * 10 into r2", a_and(10, Op::Multiply), 2, true, "", "50"},
      {"5 % 3 into r2", a_and(3, Op::Modulo), 2, true, "", "2"},
      {"5 + 1 into r2", [](Code& c) { c.push_register(1).op(Op::Increment); }, 2, true, "", "6"},
      {"5 - 1 into r2, kept", [](Code& c) { c.push_register(1).op(Op::Decrement); }, 2, false, "4", "4"},
      {"5 + 1 into r7, past the frame's, kept", [](Code& c) { c.push_register(1).op(Op::Increment); }, 7, false, "6",
       "undefined"},
      {"\"7\" + 1 into r2, the string in a register",
       [](Code& c) { c.push_str("7").store_register(1).op(Op::Pop).push_register(1).op(Op::Increment); }, 2, true, "",
       "8"},
      {"5 + 10 into r7, past the frame's, popped", a_and(10, Op::Add2), 7, true, "", "undefined"},
      {"5 + 10 into r7, kept", a_and(10, Op::Add2), 7, false, "15", "undefined"},
      {"\"x\" + 10 into r2", [](Code& c) { c.push_str("x").push_int(10).op(Op::Add2); }, 2, true, "", "x10"},
      {"\"x\" * 10 into r2", [](Code& c) { c.push_str("x").push_int(10).op(Op::Multiply); }, 2, true, "", "NaN"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      Code body;
      c.compute(body);
      body.store_register(c.into);
      if (c.popped) body.op(Op::Pop);
      body.push_register(2).op(Op::Return);
      Code define;
      define.define_function2("f", 3, 0x2A, {{1, "a"}}, body).push_int(5).push_int(1).push_str("f");
      define.op(Op::CallFunction);
      // Twice over one slice: the second run is of kept code, linked
      // throughout.
      const SwfSlice code = define.slice(7);
      for (int run = 0; run < 2; ++run) {
        const auto values = testing::run_and_take(h, cx, code, 7);
        std::vector<std::string> shown;
        Activation activation = testing::make_activation(cx, h, 7);
        for (const Value& v : values) shown.push_back(text(*v.to_string(activation)));
        const std::vector<std::string> expected =
            *c.left ? std::vector<std::string>{c.left, c.returned} : std::vector<std::string>{c.returned};
        EXPECT_EQ(shown, expected) << c.what << ", run " << run;
      }
    });
  }
}

// The values a Push hands to the arithmetic action or the GetMember after
// it (a Push of three, to the two arithmetic actions after it), from
// registers, numbers in the code and the stack's top, give what the actions
// one by one give: for numbers, for operands that are no numbers (which the
// action's full rule converts), with the values the Push pushes before
// them, with the result taken on by the Pushes of one value and the actions
// after them, and with the result stored after. f(a) returns what
// the code leaves on the stack; run twice over one slice, the second run is
// of kept code, linked throughout.
TEST(CodeCache, PushedOperandsTakenByTheActionAfterGiveWhatEachActionGives) {
  using Build = std::function<void(Code&)>;
  struct Case {
    const char* what;
    Build argument;  // a, in r1
    Build compute;
    const char* returned;
  };
  const Build five = [](Code& c) { c.push_int(5); };
  const Build seven_text = [](Code& c) { c.push_str("7"); };
  // One Push of a, a and 3.
  const auto a_a_3 = [](Code& c) -> Code& { return c.raw(0x96, {4, 1, 4, 1, 7, 3, 0, 0, 0}); };
  // An object {k: 5} in r2 (the pool's "k"), and 7 pushed before it.
  const auto with_object = [](Build read) {
    return [read](Code& c) {
      c.push_constant(0).push_int(5).push_int(1).op(Op::InitObject).store_register(2).op(Op::Pop);
      read(c);
    };
  };
  // One Push of 7, r2 and the pool's `k` (the pool's index `name`).
  const auto seven_r2_and = [](std::uint8_t name) {
    return std::vector<std::uint8_t>{7, 7, 0, 0, 0, 4, 2, 8, name};
  };
  const Case cases[] = {
      {"a * 3 in one Push", five, [](Code& c) { c.push_register_and_int(1, 3).op(Op::Multiply); }, "15"},
      {"3 - a in one Push", five, [](Code& c) { c.push_register_and_int(1, 3, true).op(Op::Subtract); }, "-2"},
      {"a % 3 of a fraction", [](Code& c) { c.push_num(5.5); },
       [](Code& c) { c.push_register_and_int(1, 3).op(Op::Modulo); }, "2.5"},
      {"a % 0", five, [](Code& c) { c.push_register_and_int(1, 0).op(Op::Modulo); }, "NaN"},
      {"a + 1 of a string", seven_text, [](Code& c) { c.push_register_and_int(1, 1).op(Op::Add2); }, "71"},
      {"a - 1 of a string", seven_text, [](Code& c) { c.push_register_and_int(1, 1).op(Op::Subtract); }, "6"},
      {"a, then 2 pushed alone and subtracted", five,
       [](Code& c) { c.push_register(1).push_int(2).op(Op::Subtract); }, "3"},
      {"a string, then 2 pushed alone and added", [](Code& c) { c.push_str("x"); },
       [](Code& c) { c.push_register(1).push_int(2).op(Op::Add2); }, "x2"},
      {"a * 3 stored and pushed again", five,
       [](Code& c) { c.push_register_and_int(1, 3).op(Op::Multiply).store_register(2).op(Op::Pop).push_register(2); },
       "15"},
      {"7 + r2.k, 7 in the member's Push", five,
       with_object([seven_r2_and](Code& c) { c.raw(0x96, seven_r2_and(0)).op(Op::GetMember).op(Op::Add2); }), "12"},
      {"7 + r2.z, a member it lacks", five,
       with_object([seven_r2_and](Code& c) { c.raw(0x96, seven_r2_and(1)).op(Op::GetMember).op(Op::Add2); }), "NaN"},
      {"r2.k, the name pushed alone", five,
       with_object([](Code& c) { c.push_register(2).push_constant(0).op(Op::GetMember); }), "5"},
      {"a.k of a number", five, [](Code& c) { c.raw(0x96, {4, 1, 8, 0}).op(Op::GetMember); }, "undefined"},
      {"a + a * 3 in one Push", five, [a_a_3](Code& c) { a_a_3(c).op(Op::Multiply).op(Op::Add2); }, "20"},
      {"a - a % 3 in one Push", five, [a_a_3](Code& c) { a_a_3(c).op(Op::Modulo).op(Op::Subtract); }, "3"},
      {"a + a * 3 of a string", seven_text, [a_a_3](Code& c) { a_a_3(c).op(Op::Multiply).op(Op::Add2); }, "721"},
      {"10 + a * (a * 3), the last operand pushed before", five,
       [a_a_3](Code& c) { a_a_3(c.push_int(10)).op(Op::Multiply).op(Op::Multiply).op(Op::Add2); }, "85"},
      {"(a + a * 3) % 7 * 2 - 1, carried through three Pushes", five,
       [a_a_3](Code& c) {
         a_a_3(c).op(Op::Multiply).op(Op::Add2).push_int(7).op(Op::Modulo).push_int(2).op(Op::Multiply);
         c.push_int(1).op(Op::Subtract);
       },
       "11"},
      {"(a + a * 3) % 7 stored, popped, and the register pushed", five,
       [a_a_3](Code& c) {
         a_a_3(c).op(Op::Multiply).op(Op::Add2).push_int(7).op(Op::Modulo).store_register(2).op(Op::Pop);
         c.push_register(2);
       },
       "6"},
      {"(a + a * 3) % 7 stored and kept", five,
       [a_a_3](Code& c) { a_a_3(c).op(Op::Multiply).op(Op::Add2).push_int(7).op(Op::Modulo).store_register(2); },
       "6"},
      {"a * 3 % 4 stored into a register past the frame's", five,
       [](Code& c) { c.push_register_and_int(1, 3).op(Op::Multiply).push_int(4).op(Op::Modulo).store_register(9); },
       "3"},
      {"a * 3 + r2, r2 a string", five,
       [](Code& c) {
         c.push_str("x").store_register(2).op(Op::Pop);
         c.push_register_and_int(1, 3).op(Op::Multiply).push_register(2).op(Op::Add2);
       },
       "15x"},
      {"(a + a * 3)[r2], a member read after", five,
       [a_a_3](Code& c) {
         c.push_int(2).store_register(2).op(Op::Pop);
         a_a_3(c).op(Op::Multiply).op(Op::Add2).push_register(2).op(Op::GetMember);
       },
       "undefined"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      Code body;
      c.compute(body);
      body.op(Op::Return);
      Code define;
      define.constant_pool({"k", "z"}).define_function2("f", 3, 0x2A, {{1, "a"}}, body);
      c.argument(define);
      define.push_int(1).push_str("f").op(Op::CallFunction);
      const SwfSlice code = define.slice(7);
      for (int run = 0; run < 2; ++run) {
        const auto values = testing::run_and_take(h, cx, code, 7);
        ASSERT_EQ(values.size(), 1u) << c.what << ", run " << run;
        Activation activation = testing::make_activation(cx, h, 7);
        EXPECT_EQ(text(*values[0].to_string(activation)), c.returned) << c.what << ", run " << run;
      }
    });
  }
}

// A comparison followed by the If that tests it (with or without a Not
// between), run many times from kept code: each round branches as the
// actions one by one would, for numbers, NaN and operands that are no
// numbers. Taken rounds add 1 to r2, the others 100.
TEST(CodeCache, ComparisonsTestedByIfBranchAsEachActionWould) {
  struct Case {
    const char* what;
    std::function<void(Code&)> operands;
    Op compare;
    bool with_not;
    double expected;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"1 < 2, not", [](Code& c) { c.push_int(1).push_int(2); }, Op::Less2, true, 500},
      {"2 < 1, not", [](Code& c) { c.push_int(2).push_int(1); }, Op::Less2, true, 5},
      {"NaN < 1, not", [nan](Code& c) { c.push_num(nan).push_int(1); }, Op::Less2, true, 5},
      {"1 < 2", [](Code& c) { c.push_int(1).push_int(2); }, Op::Less2, false, 5},
      {"2 > 1", [](Code& c) { c.push_int(2).push_int(1); }, Op::Greater, false, 5},
      {"NaN > 1", [nan](Code& c) { c.push_num(nan).push_int(1); }, Op::Greater, false, 500},
      {"1 > NaN, not", [nan](Code& c) { c.push_int(1).push_num(nan); }, Op::Greater, true, 5},
      {"\"1\" < 2, not", [](Code& c) { c.push_str("1").push_int(2); }, Op::Less2, true, 500},
      {"r1 < 3 (the round), not", [](Code& c) { c.push_register(1).push_int(3); }, Op::Less2, true, 302},
      {"r1 < 3 in one Push, not", [](Code& c) { c.push_register_and_int(1, 3); }, Op::Less2, true, 302},
      {"r1 > 2 in one Push", [](Code& c) { c.push_register_and_int(1, 2); }, Op::Greater, false, 302},
      {"r0 (undefined) < 3 in one Push, not", [](Code& c) { c.push_register_and_int(0, 3); }, Op::Less2, true, 5},
      {"r7 (past the frame's) < 3 in one Push, not", [](Code& c) { c.push_register_and_int(7, 3); }, Op::Less2, true,
       5},
      {"3 > r1 in one Push", [](Code& c) { c.push_register_and_int(1, 3, true); }, Op::Greater, false, 203},
  };
  for (const Case& c : cases) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      constexpr std::size_t kBranch = 5;  // an If or a Jump
      Code taken;
      taken.push_register(2).push_int(1).op(Op::Add2).store_register(2).op(Op::Pop);
      Code fell;
      fell.push_register(2).push_int(100).op(Op::Add2).store_register(2).op(Op::Pop);
      Code condition;
      c.operands(condition);
      condition.op(c.compare);
      if (c.with_not) condition.op(Op::Not);
      Code step;
      step.push_register(1).op(Op::Increment).store_register(1).op(Op::Pop);
      Code head;
      head.push_register(1).push_int(5).op(Op::Less2).op(Op::Not);
      const auto offset = [](std::size_t n) { return static_cast<std::int16_t>(n); };
      const std::size_t loop_size = head.size() + kBranch + condition.size() + kBranch + fell.size() + kBranch +
                                    taken.size() + step.size() + kBranch;
      Code body;
      body.push_int(0).store_register(1).op(Op::Pop).push_int(0).store_register(2).op(Op::Pop);
      body.append_code(head).if_true(offset(loop_size - head.size() - kBranch));
      body.append_code(condition).if_true(offset(fell.size() + kBranch));
      body.append_code(fell).jump(offset(taken.size()));
      body.append_code(taken).append_code(step).jump(static_cast<std::int16_t>(-static_cast<int>(loop_size)));
      body.push_register(2).op(Op::Return);
      Code define;
      define.define_function2("g", 3, 0x2A, {}, body).push_int(0).push_str("g").op(Op::CallFunction);
      const auto values = testing::run_and_take(h, cx, define, 7);
      ASSERT_EQ(values.size(), 1u) << c.what;
      ASSERT_TRUE(values[0].is_number()) << c.what;
      EXPECT_EQ(values[0].as_number_unchecked(), c.expected) << c.what;
    });
  }
}

// Past its bound the cache keeps nothing more; it empties once no run
// holds any of it.
TEST(CodeCache, IsBoundedAndEmptiesWhenFree) {
  CodeCache cache;
  // One-byte actions, more than the byte bound can hold.
  auto movie = std::make_shared<SwfMovie>();
  movie->data.assign(400000, static_cast<std::uint8_t>(Op::Pop));
  const SwfSlice code(movie, 0, movie->data.size());
  {
    const CodeCache::Lease lease = cache.lease(code);
    ASSERT_TRUE(lease);
    const DecodedAction* previous = nullptr;
    std::size_t kept = 0;
    for (std::size_t at = 0; at < movie->data.size(); ++at) {
      const DecodedAction* action = lease.action_at(at, previous);
      if (action == nullptr) break;
      EXPECT_EQ(action->next, at + 1);
      previous = action;
      ++kept;
    }
    EXPECT_GT(kept, 1000u);
    EXPECT_LT(kept, movie->data.size());
    EXPECT_LE(cache.bytes(), CodeCache::kMaxBytes);
    // Full while in use: another slice is not kept.
    EXPECT_FALSE(cache.lease(SwfSlice(movie, 0, 10)));
  }
  // Free again: the next lease starts over.
  EXPECT_TRUE(cache.lease(SwfSlice(movie, 0, 10)));
  EXPECT_EQ(cache.slices(), 1u);

  // Many slices: never more than the bound at once.
  for (std::size_t i = 0; i < CodeCache::kMaxSlices + 10; ++i) (void)cache.lease(SwfSlice(movie, i, i + 1));
  EXPECT_LE(cache.slices(), CodeCache::kMaxSlices);
}

// A lease nested in a held one (a call's body) finds its slice through the
// holder's slot, and leaves nothing held once both end: a full cache then
// empties at the next lease as before.
TEST(CodeCache, NestedLeasesLeaveTheCacheFreeWhenTheyEnd) {
  CodeCache cache;
  auto movie = std::make_shared<SwfMovie>();
  movie->data.assign(400000, static_cast<std::uint8_t>(Op::Pop));
  CodeCache::Slot slot;
  const SwfSlice body(movie, 0, 10);
  {
    const CodeCache::Lease outer = cache.lease(SwfSlice(movie, 10, 20));
    ASSERT_TRUE(outer);
    for (int call = 0; call < 3; ++call) {
      const CodeCache::Lease nested = cache.nested_lease(body, slot);
      ASSERT_TRUE(nested) << call;
      EXPECT_EQ(nested.action_at(0, nullptr)->next, 1u) << call;
      EXPECT_NE(slot.code, nullptr) << call;
    }
    EXPECT_EQ(cache.slices(), 2u);
  }
  {
    // Filled past its bound by one run...
    const CodeCache::Lease filling = cache.lease(SwfSlice(movie, 20, movie->data.size()));
    const DecodedAction* previous = nullptr;
    for (std::size_t at = 0; (previous = filling.action_at(at, previous)) != nullptr; ++at) {
    }
  }
  // ...and emptied at the next lease, no run holding any of it.
  EXPECT_TRUE(cache.lease(SwfSlice(movie, 0, 5)));
  EXPECT_EQ(cache.slices(), 1u);
  // The slot's entry went with it: the next nested lease finds the slice anew.
  {
    const CodeCache::Lease outer = cache.lease(SwfSlice(movie, 0, 5));
    EXPECT_TRUE(cache.nested_lease(body, slot));
  }
  EXPECT_EQ(cache.slices(), 2u);
}

// A function frame makes its locals only on need: a local defined there
// stays there, and a plain store still reaches the clip.
TEST(CodeCache, DeferredLocalsOfAFunctionFrame) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Code body;
    body.push_str("w").push_int(7).op(Op::SetVariable);
    body.push_str("v").push_int(5).op(Op::DefineLocal);
    body.push_str("v").op(Op::GetVariable).op(Op::Return);
    Code c;
    c.define_function2("f", 1, 0x2A, {}, body);
    c.push_int(0).push_str("f").op(Op::CallFunction);
    c.push_str("v").op(Op::GetVariable).push_str("w").op(Op::GetVariable);
    const auto values = testing::run_and_take(h, cx, c, 8);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0].as_number_unchecked(), 5);
    EXPECT_TRUE(values[1].is_undefined());
    EXPECT_EQ(values[2].as_number_unchecked(), 7);
  });
}

}  // namespace
}  // namespace kestrune::avm1
