/*
 * Feeds chosen elapsed times to a player's tick and counts the frames that come out, to pin how
 * time turns into frames. Two times are kept apart: the value given to tick fills the accumulated
 * time, while the manual clock, moved on by the frame hook, gives the durations that limit the
 * frames of later ticks. Many tests run at 50 frames a second, so a frame takes 20 ms there.
 * Others cover pausing, timers, unusable rates, faked script time, the loading gate, and the work
 * done around frames and at the end of a tick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "core/runtime/frame_clock.hpp"
#include "player_fixture.hpp"

namespace kestrune {
namespace {

using testing::make_test_player;
using testing::TestPlayer;

// A player at `rate` whose frames each take `frame_cost_ms` on the manual clock
// and are counted in `*frames`.
TestPlayer counting_player(double rate, int* frames, double frame_cost_ms = 0.0,
                           const std::function<void(PlayerBuilder&)>& more = {}) {
  // The hook keeps plain pointers to the counter and to the clock, so the caller's counter has to
  // outlive the player. The tests declare it before the player for that reason.
  auto clock = std::make_shared<base::ManualClock>();
  return make_test_player(
      [&](PlayerBuilder& builder) {
        builder.with_frame_rate(rate);
        EngineHooks hooks;
        hooks.avm1_run_frame = [frames, frame_cost_ms, clock = clock.get()](UpdateContext&) {
          ++*frames;
          // The cost is turned into whole microseconds, so 3.0 ms becomes 3000 and anything finer
          // than a microsecond is cut off.
          clock->advance(std::chrono::microseconds(static_cast<std::int64_t>(frame_cost_ms * 1000.0)));
        };
        builder.with_engine_hooks(std::move(hooks));
        // Runs last, so a test can add to or override the settings made above.
        if (more) more(builder);
      },
      clock);
}

// The first tick has no durations yet, so up to 5 frames run; a backlog of a
// whole frame or more left after the limit is dropped, a partial one carried.
TEST(FrameClock, FirstTickRunsUpToFiveFrames) {
  struct Case {
    double dt_ms;
    int frames;
    double left_ms;
  };
  // At 20 ms a frame, 150 ms runs 5 frames and leaves 50. That is more than a frame, so all of it
  // goes, and not just the two whole frames in it: the expected rest is 0, not 10. With 30 ms one
  // frame runs and the 10 ms left are kept.
  for (const Case c :
       {Case{1000.0, 5, 0.0}, Case{150.0, 5, 0.0}, Case{100.0, 5, 0.0}, Case{30.0, 1, 10.0}, Case{19.0, 0, 19.0}}) {
    int frames = 0;
    auto test = counting_player(50.0, &frames);
    test.lock()->tick(c.dt_ms);
    EXPECT_EQ(frames, c.frames) << c.dt_ms;
    EXPECT_DOUBLE_EQ(test.lock()->accumulated_time(), c.left_ms) << c.dt_ms;
  }
}

TEST(FrameClock, FrameLimitFollowsTheMeanDuration) {
  struct Case {
    double cost_ms;
    int second_tick_frames;
  };
  for (const Case c : {Case{30.0, 1}, Case{4.0, 5}}) {
    int frames = 0;
    auto test = counting_player(50.0, &frames, c.cost_ms);
    // 100 ms is exactly five frames, so this tick fills the durations and leaves no time over to
    // disturb the next one.
    test.lock()->tick(100.0);
    ASSERT_EQ(frames, 5);
    test.lock()->tick(200.0);
    // With a mean of 30 ms, 20 / 30 comes to 0 and is raised to 1. With 4 ms, 20 / 4 allows 5. The
    // 200 ms given would be enough for ten frames, so the limit decides both counts.
    EXPECT_EQ(frames - 5, c.second_tick_frames) << "frames costing " << c.cost_ms << " ms";
  }
}

TEST(FrameClock, FrameLimitTable) {
  // With no durations yet there is no mean to divide by, and the limit is the full 5.
  EXPECT_EQ(frame_clock::frame_limit(frame_clock::FrameDurations{}, 20.0), 5u);
  struct Case {
    double mean_ms;
    std::uint32_t limit;
  };
  // 30 ms frames at 20 ms give 0, raised to 1; frames of no time leave 5.
  for (const Case c : {Case{30.0, 1}, Case{4.0, 5}, Case{10.0, 2}, Case{0.0, 5}}) {
    frame_clock::FrameDurations durations;
    durations.push(c.mean_ms);
    EXPECT_EQ(frame_clock::frame_limit(durations, 20.0), c.limit) << c.mean_ms;
  }
}

TEST(FrameClock, RingKeepsNineDurations) {
  int frames = 0;
  auto test = counting_player(50.0, &frames, 3.0);
  test.lock()->tick(100.0);
  test.lock()->tick(100.0);
  // Each tick has five frames due, and a mean of 3 ms does not lower the limit, so ten durations
  // are pushed. Nine remain, which shows that the oldest was pushed out.
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(test.lock()->frame_durations().size(), 9u);
  EXPECT_DOUBLE_EQ(test.lock()->frame_durations().mean(), 3.0);
}

TEST(FrameClock, PartialFrameIsCarriedToTheNextTick) {
  int frames = 0;
  auto test = counting_player(50.0, &frames);
  test.lock()->tick(30.0);
  test.lock()->tick(10.0);
  // The first tick runs one frame and keeps 10 ms. The second adds 10, which makes exactly the 20
  // ms of another frame.
  EXPECT_EQ(frames, 2);
}

TEST(FrameClock, PausedPlayerIgnoresTicks) {
  int frames = 0;
  auto test = counting_player(50.0, &frames, 0.0, [](PlayerBuilder& b) { b.with_autoplay(false); });
  test.lock()->tick(1000.0);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(test.lock()->accumulated_time(), 0.0);
  EXPECT_EQ(test.log->audio_ticks, 0);  // not even the backends are updated
}

TEST(FrameClock, SingleStepRunsOneFrameThenPauses) {
  int frames = 0;
  auto test = counting_player(50.0, &frames);
  test.lock()->set_play_state(PlayState::SingleStep);
  test.lock()->tick(100.0);
  EXPECT_EQ(frames, 1);
  // Five frames were due, but the step ends after one and the player pauses itself. The backends
  // are told of the pause once, and the tick below then does nothing.
  EXPECT_EQ(test.lock()->play_state(), PlayState::Paused);
  EXPECT_EQ(test.log->pauses, 1);
  test.lock()->tick(100.0);
  EXPECT_EQ(frames, 1);
}

TEST(FrameClock, TimerDueBeforeTheFrameWakesTheHostEarlier) {
  int frames = 0;
  auto test = counting_player(50.0, &frames);
  auto player = test.lock();
  EXPECT_EQ(player->time_til_next_frame(), std::chrono::milliseconds(20));
  // The shortest interval is 10 ms: after 5 ms it is due in 5, the frame in 15.
  player->with_context([](UpdateContext& context) { context.timers.add_timer(TimerCallback{}, 10, false); });
  player->tick(5.0);
  // The nearer of the two waits is returned: 5 ms to the timer against 15 ms to the frame.
  EXPECT_EQ(player->time_til_next_frame(), std::chrono::milliseconds(5));
}

TEST(FrameClock, TimeTilNextFrameCountsTheAccumulatedTime) {
  int frames = 0;
  auto test = counting_player(50.0, &frames);
  auto player = test.lock();
  player->tick(15.0);
  EXPECT_EQ(player->time_til_next_frame(), std::chrono::milliseconds(5));
}

// A rate that is zero, negative or not a number would make every frame take
// no time; such rates run at 12 frames a second, and rates above 1,000 at 1,000.
TEST(FrameClock, UnusableRatesRunAtTwelveFramesASecond) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity belongs to this group and not to the rates cut down to 1,000, because it is not
  // finite.
  for (double rate : {0.0, nan, -128.0, inf, -inf}) {
    int frames = 0;
    auto test = counting_player(rate, &frames);
    auto player = test.lock();
    const double wait_ms = std::chrono::duration<double, std::milli>(player->time_til_next_frame()).count();
    EXPECT_NEAR(wait_ms, 83.333, 0.001) << "rate " << rate;
    player->tick(1000.0 / 12.0);
    EXPECT_EQ(frames, 1) << "rate " << rate;
    // Scripts still see the rate that was stored.
    if (std::isnan(rate)) {
      // NaN is not equal to itself, so EXPECT_EQ could not pass for it even when the stored rate
      // is right.
      EXPECT_TRUE(std::isnan(player->frame_rate()));
    } else {
      EXPECT_EQ(player->frame_rate(), rate);
    }
  }
  int frames = 0;
  auto fast = counting_player(1e9, &frames);
  // A rate of 1e9 is held to 1,000 frames a second, which gives the wait of 1 ms.
  EXPECT_EQ(fast.lock()->time_til_next_frame(), std::chrono::milliseconds(1));
}

TEST(FrameClock, MovieWithTheSmallestHeaderRateRunsAtTwelve) {
  int frames = 0;
  auto test = make_test_player([&](PlayerBuilder& builder) {
    builder.with_movie(testing::one_frame_movie(-128.0));  // the header word 0x8000
    EngineHooks hooks;
    hooks.avm1_run_frame = [&frames](UpdateContext&) { ++frames; };
    builder.with_engine_hooks(std::move(hooks));
  });
  auto player = test.lock();
  EXPECT_EQ(player->frame_rate(), -128.0);
  player->tick(1000.0);
  // At 12 frames a second 1000 ms holds about twelve frames, but the first tick stops at 5 and
  // drops the rest. That is why the next tick needs a whole frame's time to reach 6.
  EXPECT_EQ(frames, 5);
  player->tick(1000.0 / 12.0);
  EXPECT_EQ(frames, 6);
}

TEST(FrameClock, NegativeOrNonFiniteElapsedTimeCountsAsNothing) {
  // Infinity is tried with both signs. Added to the accumulated time, it or NaN would stay there,
  // since no subtraction of frame times brings either back to a finite number.
  for (double dt : {-50.0, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()}) {
    int frames = 0;
    auto test = counting_player(50.0, &frames);
    test.lock()->tick(dt);
    EXPECT_EQ(frames, 0) << "dt " << dt;
    EXPECT_EQ(test.lock()->accumulated_time(), 0.0) << "dt " << dt;
  }
}

// The time faked for scripts that busy-wait on GetTime is taken out of the
// accumulated time after every frame, as it stands then: 60 ms at 50 fps run
// two frames, not three (60 - 20 - 2 = 38, then 38 - 20 - 4 = 14).
TEST(FrameClock, FakedTimeIsSubtractedAfterEveryFrame) {
  int frames = 0;
  auto test = make_test_player([&](PlayerBuilder& builder) {
    builder.with_frame_rate(50.0);
    EngineHooks hooks;
    hooks.avm1_run_frame = [&frames](UpdateContext& context) {
      ++frames;
      // The call count starts again with each frame, so both frames fake 2 ms, but the faked total
      // grows through the tick: 2 is taken off after the first frame and 4 after the second.
      for (int i = 0; i < 25; ++i) context.avm1_get_time();  // calls 20 and 25 fake 1 ms each
    };
    builder.with_engine_hooks(std::move(hooks));
  });
  auto player = test.lock();
  player->tick(60.0);
  EXPECT_EQ(frames, 2);
  EXPECT_DOUBLE_EQ(player->accumulated_time(), 14.0);
  // The faked total is back at zero once the tick is over, so the next tick does not subtract it
  // again.
  EXPECT_EQ(player->faked_time(), 0u);
}

TEST(FrameClock, GetTimeFakesOneMillisecondEveryFifthCallFromTheTwentieth) {
  auto test = make_test_player();
  test.lock()->with_context([](UpdateContext& context) {
    for (int i = 1; i <= 19; ++i) EXPECT_EQ(context.avm1_get_time(), 0u);
    EXPECT_EQ(context.avm1_get_time(), 1u);  // the 20th call
    for (int i = 21; i <= 24; ++i) EXPECT_EQ(context.avm1_get_time(), 1u);
    EXPECT_EQ(context.avm1_get_time(), 2u);  // the 25th
    EXPECT_EQ(context.elapsed_ms(), 0u);     // getTimer does not see it
  });
}

TEST(FrameClock, LoadingGateHoldsFramesBackUnlessStreaming) {
  for (LoadMode mode : {LoadMode::Streaming, LoadMode::Delayed, LoadMode::Blocking}) {
    int frames = 0;
    int actions = 0;
    std::optional<WorkLimit> seen;
    auto test = make_test_player([&](PlayerBuilder& builder) {
      builder.with_frame_rate(50.0).with_load_mode(mode);
      EngineHooks hooks;
      hooks.avm1_run_frame = [&frames](UpdateContext&) { ++frames; };
      hooks.preload_root = [&seen](UpdateContext&, const WorkLimit& limit) -> std::optional<bool> {
        seen = limit;
        // False reports that the root movie is not fully loaded yet, which is the state the gate
        // is about.
        return false;
      };
      hooks.run_actions = [&actions](UpdateContext&) { ++actions; };
      builder.with_engine_hooks(std::move(hooks));
    });
    test.lock()->run_frame();
    // Streaming plays on with what has arrived. The other two modes hold the frame back while the
    // preload is unfinished.
    EXPECT_EQ(frames, mode == LoadMode::Streaming ? 1 : 0);
    EXPECT_GE(actions, 1);  // queued actions run at the end of every preload step
    ASSERT_TRUE(seen);
    // Blocking puts no bound on the work: no operation count and the longest time there is. The
    // other modes get 10,000 operations and 15 ms per step, so that loading is spread over several
    // steps.
    if (mode == LoadMode::Blocking) {
      EXPECT_FALSE(seen->ops);
      EXPECT_EQ(seen->time_budget, std::chrono::nanoseconds::max());
    } else {
      EXPECT_EQ(seen->ops, 10'000u);
      EXPECT_EQ(seen->tag_ops, 10'000u);
      EXPECT_EQ(seen->time_budget, std::chrono::nanoseconds(15'000'000));
    }
  }
}

TEST(FrameClock, RunFrameAsksForARedrawAndRenderClearsIt) {
  auto test = make_test_player();
  auto player = test.lock();
  // Rendering first brings the flag to a known state, so the check after run_frame shows that
  // run_frame set it.
  player->render();
  EXPECT_FALSE(player->redraw_needed());
  player->run_frame();
  EXPECT_TRUE(player->redraw_needed());
}

TEST(FrameClock, FrameWorkRunsInsideDebugSpans) {
  auto test = make_test_player([](PlayerBuilder& b) { b.with_movie(testing::one_frame_movie(25.0, 10, true)); });
  // The capture starts after the player has been built, so the spans found below come from the two
  // calls that follow.
  base::log::Capture capture("debug");
  test.lock()->run_frame();
  test.lock()->render();
  for (const char* text : {"run_frame enter", "run_frame exit", "render enter", "render exit"}) {
    EXPECT_TRUE(capture.contains("kestrune_core::player", base::log::Level::Debug, text)) << text;
  }
  EXPECT_TRUE(capture.contains("kestrune_core::frame_lifecycle", base::log::Level::Debug, "run_all_phases_avm2 enter"));
}

TEST(FrameClock, TickEndsWithTheBackendsAndTheStreamStep) {
  std::vector<double> stream_dts;
  auto test = make_test_player([&](PlayerBuilder& builder) {
    EngineHooks hooks;
    hooks.stream_manager_tick = [&](UpdateContext&, double dt) { stream_dts.push_back(dt); };
    hooks.stream_skew_seconds = [](UpdateContext&, double) { return 0.004; };
    builder.with_frame_rate(50.0).with_engine_hooks(std::move(hooks));
  });
  test.lock()->tick(10.0);
  EXPECT_EQ(stream_dts, std::vector<double>{10.0});
  EXPECT_EQ(test.log->audio_ticks, 1);
  // No frame is due at 10 ms, so nothing is subtracted. The skew hook answers in seconds, and its
  // 0.004 is added as 4 ms.
  EXPECT_DOUBLE_EQ(test.lock()->accumulated_time(), 14.0);  // 10 ms plus 4 ms of stream skew
}

}  // namespace
}  // namespace kestrune
