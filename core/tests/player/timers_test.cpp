/*
 * Drives the timer queue of an UpdateContext through `run_due_timers`, with recording fakes in
 * place of the AVM1 and AVM2 machines. A test adds timers, advances the clock by a tick and then
 * looks at the recorded calls, the queue and the captured log. Delays and ticks are given in
 * milliseconds, while the clock, intervals and due times are kept in microseconds. The hooks point
 * back into the FakeMachines object, so it is declared before the player and outlives it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "core/player/timer_updates.hpp"
#include "core/runtime/timers.hpp"
#include "player_fixture.hpp"

namespace kestrune {
namespace {

using testing::make_test_player;
using testing::TestPlayer;

struct Token final : gc::Object {
  explicit Token(std::string name) : name(std::move(name)) {}
  void trace(gc::Tracer&) const override {}
  std::string name;
};

// Dereferences the target unchecked and casts it to Token, so callbacks without a target must be
// stopped before they reach a hook that calls this.
std::string name_of(const TimerCallback& callback) { return static_cast<const Token&>(**callback.target).name; }

// Script machines that record each call; `on_call` decides what a call does.
struct FakeMachines {
  std::vector<std::string> calls;
  // When empty, a call succeeds and, for AVM2, returns false, which leaves the timer queued.
  std::function<base::Result<bool, std::string>(UpdateContext&, const TimerCallback&)> on_call;
  bool has_root = true;
  bool target_removed = false;

  // The lambdas capture `this`, so the object must not be moved or destroyed while a player uses
  // the hooks.
  EngineHooks hooks() {
    EngineHooks h;
    h.root_clip = [this](UpdateContext& context) -> std::optional<gc::Gc<gc::Object>> {
      if (!has_root) return std::nullopt;
      return gc::Gc<gc::Object>(context.mc.make<Token>("root"));
    };
    h.call_avm1_timer = [this](UpdateContext& context, gc::Gc<gc::Object>,
                               const TimerCallback& callback) -> base::Result<void, std::string> {
      // Recorded before `on_call` runs, so a callback that fails still counts as a call.
      calls.push_back(name_of(callback));
      if (on_call) {
        // The AVM1 hook has no boolean result: only an error is passed on, and a true from
        // `on_call` is dropped. The AVM2 hook below returns the value unchanged.
        auto result = on_call(context, callback);
        if (!result) return std::unexpected(result.error());
      }
      return {};
    };
    h.avm1_timer_target_removed = [this](UpdateContext&, gc::Gc<gc::Object>) { return target_removed; };
    h.call_avm2_timer = [this](UpdateContext& context,
                               const TimerCallback& callback) -> base::Result<bool, std::string> {
      calls.push_back(name_of(callback));
      return on_call ? on_call(context, callback) : base::Result<bool, std::string>(false);
    };
    return h;
  }
};

TestPlayer player_with(FakeMachines& machines, bool trace_uncaught = false) {
  return make_test_player([&](PlayerBuilder& builder) {
    builder.with_engine_hooks(machines.hooks()).with_trace_uncaught_errors(trace_uncaught);
  });
}

// Leaves the method name empty; tests of the Avm1Method kind fill it in themselves.
TimerCallback callback(UpdateContext& context, TimerCallbackKind kind, std::string name) {
  return TimerCallback{kind, gc::Gc<gc::Object>(context.mc.make<Token>(std::move(name))), std::nullopt};
}

TEST(Timers, ShortDelaysBecomeTenMilliseconds) {
  FakeMachines machines;
  auto test = player_with(machines);
  test.lock()->with_context([](UpdateContext& context) {
    // Zero, small and negative delays all end at the 10 ms minimum. The smallest 32-bit value also
    // covers the range where multiplying by 1000 before the clamp would overflow an int32.
    for (std::int32_t delay : {0, 5, -3, std::numeric_limits<std::int32_t>::min()}) {
      const std::int32_t id = context.timers.add_timer(TimerCallback{}, delay, false);
      EXPECT_EQ(context.timers.peek()->interval, 10'000u) << delay;
      // Empties the queue again so that the next `peek` can only see the next delay's entry.
      context.timers.remove_timer(id);
    }
    context.timers.add_timer(TimerCallback{}, 11, false);
    EXPECT_EQ(context.timers.peek()->interval, 11'000u);
  });
}

TEST(Timers, IdsStartAtOneAndSetDelayKeepsThem) {
  FakeMachines machines;
  auto test = player_with(machines);
  test.lock()->with_context([](UpdateContext& context) {
    EXPECT_EQ(context.timers.add_timer(TimerCallback{}, 100, false), 1);
    EXPECT_EQ(context.timers.add_timer(TimerCallback{}, 100, false), 2);
    // Both timers were due at 100,000. With the clock at 0, the new delay puts timer 1 at 50,000,
    // so it moves to the front under its old id, and the next new timer still gets 3.
    EXPECT_TRUE(context.timers.set_delay(1, 50));
    EXPECT_EQ(context.timers.peek()->id, 1);
    EXPECT_EQ(context.timers.peek()->due, 50'000u);
    EXPECT_EQ(context.timers.add_timer(TimerCallback{}, 100, false), 3);
  });
}

TEST(Timers, TenCallbacksAtMostThenTheClockIsPulledBack) {
  FakeMachines machines;
  auto test = player_with(machines);
  test.lock()->with_context([&](UpdateContext& context) {
    context.timers.add_timer(callback(context, TimerCallbackKind::Avm2Closure, "tick"), 10, false);
    // A 1000 ms tick covers far more than ten 10 ms intervals, but one call runs at most ten
    // callbacks. Those were due at 10 to 100 ms, so the next is due at 110,000 and the clock is
    // set back to 109,900. The remaining 100 microseconds come back as 0.1 ms, and the rest of the
    // backlog is dropped.
    const std::optional<double> next = run_due_timers(context, 1000.0);
    EXPECT_EQ(machines.calls.size(), 10u);
    ASSERT_TRUE(next);
    EXPECT_DOUBLE_EQ(*next, 0.1);
    EXPECT_EQ(context.timers.clock_us(), context.timers.peek()->due - 100);
  });
}

TEST(Timers, EntryDueExactlyNowWaits) {
  FakeMachines machines;
  auto test = player_with(machines);
  test.lock()->with_context([&](UpdateContext& context) {
    context.timers.add_timer(callback(context, TimerCallbackKind::Avm2Closure, "t"), 10, false);
    // The clock reaches 10,000, equal to the due time, and a timer runs only once the clock has
    // passed it. The returned wait is therefore 0, not an empty value.
    EXPECT_EQ(run_due_timers(context, 10.0), 0.0);
    EXPECT_TRUE(machines.calls.empty());
    // One more microsecond brings the clock to 10,001, past the due time.
    run_due_timers(context, 0.001);
    EXPECT_EQ(machines.calls.size(), 1u);
  });
}

TEST(Timers, TimeoutRunsOnce) {
  FakeMachines machines;
  auto test = player_with(machines);
  test.lock()->with_context([&](UpdateContext& context) {
    context.timers.add_timer(callback(context, TimerCallbackKind::Avm1Function, "once"), 10, true);
    // The one-shot entry is gone after its run, and an empty queue gives no next delay at all.
    EXPECT_EQ(run_due_timers(context, 100.0), std::nullopt);
    run_due_timers(context, 100.0);
    EXPECT_EQ(machines.calls, std::vector<std::string>{"once"});
    EXPECT_EQ(context.timers.size(), 0u);
  });
}

TEST(Timers, TruthyResultRemovesTheTimerAndALaterSetDelayIsHarmless) {
  FakeMachines machines;
  machines.on_call = [](UpdateContext&, const TimerCallback&) { return base::Result<bool, std::string>(true); };
  auto test = player_with(machines);
  // The message about the missing timer is logged at debug level, so the capture has to go that
  // low.
  base::log::Capture capture("debug");
  test.lock()->with_context([&](UpdateContext& context) {
    const std::int32_t id = context.timers.add_timer(callback(context, TimerCallbackKind::Avm2Closure, "t"), 10, false);
    // Without the removal, 100 ms would allow nine runs, due at 10 to 90 ms. The true result ends
    // the interval after the first.
    run_due_timers(context, 100.0);
    EXPECT_EQ(machines.calls.size(), 1u);
    EXPECT_EQ(context.timers.size(), 0u);
    // The Timer object still running would update its delay: nothing to do.
    EXPECT_FALSE(context.timers.set_delay(id, 20));
    EXPECT_EQ(context.timers.size(), 0u);
  });
  EXPECT_TRUE(capture.contains("kestrune_core::timer", base::log::Level::Debug, "no longer queued"));
}

TEST(Timers, CallbackThatClearsItsOwnIntervalIsNotRescheduled) {
  FakeMachines machines;
  std::int32_t id = 0;
  // `id` is captured by reference because the timer does not exist yet; it is assigned before the
  // first callback can run.
  machines.on_call = [&id](UpdateContext& context, const TimerCallback&) {
    context.timers.remove_timer(id);
    return base::Result<bool, std::string>(false);
  };
  auto test = player_with(machines);
  test.lock()->with_context([&](UpdateContext& context) {
    id = context.timers.add_timer(callback(context, TimerCallbackKind::Avm1Function, "self"), 10, false);
    // The entry disappears while its own callback is running, so the rescheduling step must cope
    // with an id that is no longer queued and must not add it back.
    run_due_timers(context, 100.0);
    EXPECT_EQ(machines.calls.size(), 1u);
    EXPECT_EQ(context.timers.size(), 0u);
  });
}

TEST(Timers, ClockAndDueTimesSaturate) {
  FakeMachines machines;
  auto test = player_with(machines);
  test.lock()->with_context([&](UpdateContext& context) {
    // The tick is far beyond what 64-bit microseconds can hold, so the clock stops at the maximum
    // instead of wrapping.
    run_due_timers(context, 1e300);
    EXPECT_EQ(context.timers.clock_us(), std::numeric_limits<std::uint64_t>::max());
    context.timers.add_timer(callback(context, TimerCallbackKind::Avm2Closure, "late"), 1'000'000, false);
    // Adding the delay to a clock already at the maximum saturates as well. A wrapped sum would be
    // a small number and make the timer look overdue.
    EXPECT_EQ(context.timers.peek()->due, std::numeric_limits<std::uint64_t>::max());
    // The clock cannot pass the maximum, so a timer due exactly there keeps waiting with 0 left.
    EXPECT_EQ(run_due_timers(context, 1e300), 0.0);
    EXPECT_TRUE(machines.calls.empty());
  });
}

TEST(Timers, NegativeOrNonNumberTicksDoNotMoveTheClock) {
  FakeMachines machines;
  auto test = player_with(machines);
  test.lock()->with_context([&](UpdateContext& context) {
    // The clock must never run backwards, and NaN has no integer value to convert to, so both
    // ticks count as no time passed.
    run_due_timers(context, -5.0);
    run_due_timers(context, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(context.timers.clock_us(), 0u);
  });
}

TEST(Timers, Avm1TimerWithoutRootIsSkippedWithAWarning) {
  FakeMachines machines;
  machines.has_root = false;
  auto test = player_with(machines);
  base::log::Capture capture("warn");
  test.lock()->with_context([&](UpdateContext& context) {
    context.timers.add_timer(callback(context, TimerCallbackKind::Avm1Function, "f"), 10, false);
    run_due_timers(context, 15.0);
    EXPECT_TRUE(machines.calls.empty());
    EXPECT_EQ(context.timers.size(), 1u);  // treated as run: rescheduled
    // The next run is counted from the old due time, 10,000 + 10,000, and not from the clock at
    // 15,000. Intervals therefore do not drift when a tick arrives late.
    EXPECT_EQ(context.timers.peek()->due, 20'000u);
  });
  EXPECT_TRUE(
      capture.contains("kestrune_core::timer", base::log::Level::Warn, "Skipping AVM1 timer as there's no root"));
}

TEST(Timers, Avm1ErrorIsLoggedAndTheTimerGoesOn) {
  FakeMachines machines;
  machines.on_call = [](UpdateContext&, const TimerCallback&) {
    return base::Result<bool, std::string>(std::unexpected(std::string("boom")));
  };
  auto test = player_with(machines);
  base::log::Capture capture("error");
  test.lock()->with_context([&](UpdateContext& context) {
    context.timers.add_timer(callback(context, TimerCallbackKind::Avm1Function, "f"), 10, false);
    run_due_timers(context, 15.0);
    // An error ends only that call; the interval stays queued for its next run.
    EXPECT_EQ(context.timers.size(), 1u);
  });
  EXPECT_TRUE(capture.contains("kestrune_core::timer", base::log::Level::Error,
                               "Unhandled AVM1 error in timer callback: boom"));
}

TEST(Timers, MethodTimerOnAnUnloadedClipIsDroppedWithoutACall) {
  FakeMachines machines;
  machines.target_removed = true;
  auto test = player_with(machines);
  test.lock()->with_context([&](UpdateContext& context) {
    TimerCallback cb = callback(context, TimerCallbackKind::Avm1Method, "clip");
    // With the Avm1Method kind the target clip is asked about first. Once it is reported as
    // removed, even a repeating timer leaves the queue, unlike the case without a root, which is
    // rescheduled.
    cb.method = context.strings.intern_static(context.mc, "onTimer");
    context.timers.add_timer(cb, 10, false);
    run_due_timers(context, 15.0);
    EXPECT_TRUE(machines.calls.empty());
    EXPECT_EQ(context.timers.size(), 0u);
  });
}

TEST(Timers, NullAvm2ClosureReportsTypeErrorOnEveryRun) {
  FakeMachines machines;
  auto test = player_with(machines);
  base::log::Capture capture("error");
  test.lock()->with_context([&](UpdateContext& context) {
    context.timers.add_timer(TimerCallback{TimerCallbackKind::Avm2Closure, std::nullopt, std::nullopt}, 10, false);
    // The runs due at 10, 20 and 30 ms fall within 35 ms, which gives the three reports counted
    // below. The missing closure does not remove the timer.
    run_due_timers(context, 35.0);
    EXPECT_EQ(context.timers.size(), 1u);
  });
  int reports = 0;
  for (const auto& record : capture.records()) {
    if (record.message.starts_with("Error in AVM2 timer callback: TypeError: Error #1009")) ++reports;
  }
  EXPECT_EQ(reports, 3);
}

TEST(UncaughtErrors, LoggedOnceAndTracedOnlyWhenAsked) {
  for (bool trace : {false, true}) {
    FakeMachines machines;
    machines.on_call = [](UpdateContext&, const TimerCallback&) {
      return base::Result<bool, std::string>(std::unexpected(std::string("a\r\nb")));
    };
    auto test = player_with(machines, trace);
    // Captures every level, then counts only errors, so a second error record for the same failure
    // would be noticed.
    base::log::Capture capture("trace");
    test.lock()->with_context([&](UpdateContext& context) {
      context.timers.add_timer(callback(context, TimerCallbackKind::Avm2Closure, "c"), 10, true);
      run_due_timers(context, 15.0);
    });
    int errors = 0;
    for (const auto& record : capture.records()) {
      if (record.level == base::log::Level::Error) {
        ++errors;
        EXPECT_EQ(record.message, "Error in AVM2 timer callback: a\r\nb");
      }
    }
    EXPECT_EQ(errors, 1);
    // The log keeps the message as it is, while the trace output turns the carriage return into a
    // line feed of its own, so "\r\n" becomes two line feeds.
    EXPECT_EQ(test.log->traces, trace ? std::vector<std::string>{"a\n\nb"} : std::vector<std::string>{});
  }
}

TEST(Timers, PlayerTickStoresTheNextDelay) {
  FakeMachines machines;
  auto test = player_with(machines);
  auto player = test.lock();
  player->with_context([&](UpdateContext& context) {
    context.timers.add_timer(callback(context, TimerCallbackKind::Avm2Closure, "t"), 30, false);
  });
  player->tick(12.5);
  ASSERT_TRUE(player->next_timer_delay());
  // 30 ms minus the 12.5 ms already elapsed. The value is stored by `tick` and can be read after
  // its context has closed.
  EXPECT_DOUBLE_EQ(*player->next_timer_delay(), 17.5);
}

TEST(Timers, QueuedCallbacksSurviveCollection) {
  FakeMachines machines;
  auto test = player_with(machines);
  test.lock()->with_context([&](UpdateContext& context) {
    TimerCallback cb = callback(context, TimerCallbackKind::Avm1Method, "kept");
    // Allocates the name on the collected heap, so both it and the target depend on the queue to
    // keep them reachable.
    cb.method = AvmString::new_utf8(context.mc, "onTimer");
    context.timers.add_timer(cb, 10, false);
  });
  // Runs between two contexts, when the timer queue is what still refers to the token. If the
  // queue were not traced, the later callback would use a freed object.
  test.lock()->collect_all();
  test.lock()->with_context([&](UpdateContext& context) {
    run_due_timers(context, 15.0);
    EXPECT_EQ(machines.calls, std::vector<std::string>{"kept"});
  });
}

}  // namespace
}  // namespace kestrune
