/*
 * Calls script-visible global functions from an activation of a chosen SWF version and compares
 * the results with expected values, mostly taken from small tables. Harness supplies the runtime,
 * and its mutate callback hands out the Context that values and activations are made from. Trace
 * output is collected by the harness player and compared after the calls. The timer test builds a
 * second Context around a player with its own queue, so that it can inspect what the script calls
 * put there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/log.hpp"
#include "calls.hpp"
#include "core/avm1/globals/global_functions.hpp"
#include "core/runtime/timers.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

TEST(GlobalFunctions, EscapeAndUnescape) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    struct Case {
      std::string_view function, in, out;
    };
    // Escaping works on UTF-8 bytes, so the two bytes of é give two escapes. Unescaping takes hex
    // digits in either case ("%4a" is 0x4A, "J"), turns "+" into a space and drops an unfinished
    // escape: "%4" leaves nothing.
    for (const Case c : {
             Case{"escape", "a b-c", "a%20b%2Dc"},
             Case{"escape", "\xC3\xA9", "%C3%A9"},
             Case{"escape", "_.@*+/", "%5F%2E%40%2A%2B%2F"},
             Case{"unescape", "%41%4a", "AJ"},
             Case{"unescape", "a+b", "a b"},
             Case{"unescape", "%zz", "z"},
             Case{"unescape", "100%", "100"},
             Case{"unescape", "%4", ""},
             Case{"unescape", "%C3%A9", "\xC3\xA9"},
         }) {
      EXPECT_EQ(text_of(act, call_global(act, c.function, {s(act, c.in)})), c.out) << c.function << " " << c.in;
    }
    // A missing argument gives undefined, not the escaped text of undefined.
    EXPECT_TRUE(call_global(act, "escape", {}).is_undefined());
    EXPECT_TRUE(call_global(act, "unescape", {}).is_undefined());
  });
}

TEST(GlobalFunctions, UnescapeDropsAnEscapeRestartedPastOneByte) {
  // A second "%" restarts the count without emptying the digits: "%1%23" has
  // three pending digits, 0x123, which is no byte.
  EXPECT_EQ(globals::unescape_bytes("%1%23x"), "x");
  // The second "%" sets the count back, so after "2" only one digit is counted, although two are
  // held.
  EXPECT_EQ(globals::unescape_bytes("%1%2"), "");  // still pending at the end
}

TEST(GlobalFunctions, ParseInt) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const double nan = std::nan("");
    struct Case {
      std::string_view text;
      std::optional<double> radix;
      double expected;
    };
    // A "0x" prefix is skipped even for radix 10, so "0x1F" reads "1" and stops at "F". In base 36
    // the x is a digit: 33 * 1296 + 36 = 42804, and the minus sign before it is lost. "0777" is
    // octal, but the 9 makes "0779" decimal. Leading spaces hide the prefix, so "  0x100" stops at
    // the x with 0, while spaces and a sign after the prefix are accepted. Radixes 1 and 37 lie
    // just outside the range 2 to 36.
    for (const Case c : {
             Case{"0x1F", {}, 31},
             Case{"0x1F", 10, 1},
             Case{"-0x10", {}, nan},
             Case{"-0x10", 36, 42804},
             Case{"0777", {}, 511},
             Case{"0779", {}, 779},
             Case{"  12abc", {}, 12},
             Case{"0x  -100", {}, -256},
             Case{"  0x100", {}, 0},
             Case{"12", 1, nan},
             Case{"12", 37, nan},
             Case{"zz", 36, 1295},
             Case{"-012", {}, -10},
             Case{"12", nan, nan},
         }) {
      std::vector<Value> args{s(act, c.text)};
      // The radix is left out of the call when the case has none, since the prefix rules for octal
      // depend on its absence.
      if (c.radix) args.push_back(Value(*c.radix));
      const Value r = call_global(act, "parseInt", args);
      ASSERT_TRUE(r.is_number()) << c.text;
      // NaN compares unequal to itself, so it needs its own check.
      if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(r.as_number_unchecked())) << c.text;
      else EXPECT_EQ(r.as_number_unchecked(), c.expected) << c.text;
    }
    const Value minus_zero = call_global(act, "parseInt", {s(act, "-0")});
    EXPECT_EQ(minus_zero.as_number_unchecked(), 0);
    // -0 equals 0 in the comparison above; only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(minus_zero.as_number_unchecked()));
    EXPECT_TRUE(call_global(act, "parseInt", {}).is_undefined());
    EXPECT_TRUE(call_global(act, "parseInt", {s(act, "12"), Value()}).is_number());  // undefined radix: NaN
  });
}

TEST(GlobalFunctions, NumberChecks) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    EXPECT_EQ(call_global(act, "parseFloat", {s(act, "3.5kg")}).as_number_unchecked(), 3.5);
    EXPECT_TRUE(std::isnan(call_global(act, "parseFloat", {s(act, "kg")}).as_number_unchecked()));
    EXPECT_TRUE(call_global(act, "parseFloat", {}).is_undefined());
    // With no argument isNaN answers true and isFinite false, unlike parseFloat, which returns
    // undefined.
    EXPECT_TRUE(call_global(act, "isNaN", {}).as_bool_unchecked());
    EXPECT_FALSE(call_global(act, "isNaN", {Value(1)}).as_bool_unchecked());
    EXPECT_FALSE(call_global(act, "isFinite", {}).as_bool_unchecked());
    EXPECT_TRUE(call_global(act, "isFinite", {s(act, "12")}).as_bool_unchecked());
    EXPECT_FALSE(call_global(act, "isFinite", {Value(std::numeric_limits<double>::infinity())}).as_bool_unchecked());
    EXPECT_TRUE(std::isnan(global(act, "NaN").as_number_unchecked()));
    EXPECT_EQ(global(act, "Infinity").as_number_unchecked(), std::numeric_limits<double>::infinity());
    // The version belongs to the activation, so the same context shows both constants as undefined
    // to SWF 4 code.
    Activation swf4 = make_activation(cx, h, 4);
    EXPECT_TRUE(global(swf4, "NaN").is_undefined());
    EXPECT_TRUE(global(swf4, "Infinity").is_undefined());
  });
}

TEST(GlobalFunctions, TraceTurnsCarriageReturnsIntoLineFeeds) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    // ASnative looks a native function up by two numbers; this pair gives the one that writes to
    // the player's trace output.
    const Value trace = call_global(act, "ASnative", {Value(100), Value(4)});
    call(act, trace, Value(), {s(act, "a\rb")});
    call(act, trace, Value(), {s(act, "c\r\nd")});
    call(act, trace, Value(), {});
  });
  // Each carriage return is replaced on its own, so "\r\n" becomes two line feeds. A call without
  // arguments still traces a line.
  EXPECT_EQ(h.player.traces, (std::vector<std::string>{"a\nb", "c\n\nd", "undefined"}));
}

// A player that keeps a timer queue.
class TimerPlayer final : public PlayerServices {
public:
  void avm_trace(std::string_view) override {}
  void avm_warning(std::string_view) override {}
  void end_drag() override {}
  void stop_sounds() override {}
  void toggle_quality() override {}
  // Dereferences stage_handle, so the handle must be set before anything asks for the stage.
  DisplayHandle stage() override { return *stage_handle; }
  Timers* timers() override { return &queue; }
  render::RenderBackend& render_backend() override { return renderer; }
  render::NullRenderer renderer{render::ViewportDimensions{550, 400, 1.0}};
  Timers queue;
  std::optional<DisplayHandle> stage_handle;
};

TEST(GlobalFunctions, TimersOnTheQueue) {
  Harness h;
  TimerPlayer player;
  base::log::Capture log;
  h.mutate([&](Context& base_cx, TestRoot&) {
    player.stage_handle = base_cx.player.stage();
    // Copies the harness context member by member and replaces only the player, so objects and
    // strings stay shared while timers go to player.queue.
    Context cx{base_cx.mc,     base_cx.strings, base_cx.avm1,    base_cx.clock,
               base_cx.timing, base_cx.rng,     base_cx.display, player};
    Activation act = make_activation(cx, h, 8);
    const Value f = global(act, "escape");
    const Value o(Object::make(cx.strings, std::nullopt));
    // No interval, an undefined interval, and a string where a function or object belongs: each
    // returns undefined and queues nothing.
    EXPECT_TRUE(call_global(act, "setInterval", {f}).is_undefined());
    EXPECT_TRUE(call_global(act, "setInterval", {f, Value()}).is_undefined());
    EXPECT_TRUE(call_global(act, "setInterval", {s(act, "f"), Value(100)}).is_undefined());
    EXPECT_EQ(player.queue.size(), 0u);

    // Ids start at 1. The zero interval is raised to 10, stored as 10'000 because the queue counts
    // 1000 units per script millisecond. The argument after the interval is kept for the callback.
    EXPECT_EQ(call_global(act, "setInterval", {f, Value(0), Value(7)}).as_number_unchecked(), 1);
    const QueuedTimer* first = player.queue.peek();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->interval, 10'000u);
    EXPECT_EQ(first->callback.kind, TimerCallbackKind::Avm1Function);
    EXPECT_FALSE(first->is_timeout);
    auto target = first->callback.target->cast<globals::TimerTarget>();
    ASSERT_EQ(target->args.size(), 1u);
    EXPECT_EQ(target->args[0].as_number_unchecked(), 7);

    // An object followed by a name makes a method timer, and the interval moves one place along.
    // 250.9 loses its fraction before scaling, which gives 250'000 and not 250'900.
    EXPECT_EQ(call_global(act, "setTimeout", {o, s(act, "tick"), Value(250.9)}).as_number_unchecked(), 2);
    EXPECT_EQ(player.queue.size(), 2u);
    // Removing timer 1 leaves the timeout alone in the queue, so peek must now return it.
    call_global(act, "clearInterval", {Value(1)});
    ASSERT_EQ(player.queue.size(), 1u);
    EXPECT_EQ(player.queue.peek()->callback.kind, TimerCallbackKind::Avm1Method);
    EXPECT_EQ(text(*player.queue.peek()->callback.method), "tick");
    EXPECT_EQ(player.queue.peek()->interval, 250'000u);
    EXPECT_TRUE(player.queue.peek()->is_timeout);
    call_global(act, "clearTimeout", {Value(99)});
  });
  // clearTimeout reports an unknown id under the name clearInterval.
  EXPECT_TRUE(
      log.contains("kestrune_core::avm1::globals", base::log::Level::Info, "clearInterval: Timer 99 does not exist"));
  // Timer 1 was still queued when it was cleared, so no message may appear for it.
  EXPECT_FALSE(
      log.contains("kestrune_core::avm1::globals", base::log::Level::Info, "clearInterval: Timer 1 does not exist"));
}

}  // namespace
}  // namespace kestrune::avm1
