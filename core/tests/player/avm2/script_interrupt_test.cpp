// The host's interrupt of long AS3 scripts: asked at the time limit's clock
// reads with how long the update has run, it ends a script that the limit
// would let run on, with a message of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <vector>

#include "../../avm1/harness.hpp"
#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "player_fixture.hpp"
#include "preload_fixture.hpp"

namespace kestrune {
namespace {

// An ABC block of one script whose initialiser jumps back to its start for
// ever (a backward jump lands on a label).
test::Tags endless_script_abc() {
  test::Tags abc;
  abc.u16(16).u16(46);                                     // minor and major version
  for (int pool = 0; pool < 7; ++pool) abc.u8(0);          // empty constant pools
  abc.u8(1).u8(0).u8(0).u8(0).u8(0);                       // one method: no parameters, any result, no name, no flags
  abc.u8(0).u8(0);                                         // no metadata, no classes
  abc.u8(1).u8(0).u8(0);                                   // one script: initialiser 0, no traits
  abc.u8(1).u8(0).u8(1).u8(1).u8(0).u8(1);                 // a body of method 0: stack 1, 1 local, scopes 0..1
  abc.u8(5).u8(0x09).u8(0x10).u8(0xFB).u8(0xFF).u8(0xFF);  // 5 bytes of code: label, jump -5 (to the label)
  abc.u8(0).u8(0);                                         // no handlers, no traits
  return abc;
}

std::shared_ptr<const SwfMovie> endless_movie() {
  test::Tags tags;
  // DoABC, not lazy: the script runs when its frame loads.
  tags.tag(82, test::Tags().u32(0).str("endless").raw(endless_script_abc().bytes()));
  tags.show_frame().end();
  return test::movie_of(tags, {.version = 10, .as3 = true});
}

struct InterruptedPlayer {
  avm1::testing::CountingClock clock;
  std::vector<std::chrono::nanoseconds> asked;
  int stop_at_call = 0;  // 0: never
  int throw_at_call = 0;  // 0: never; else the host's check fails to allocate
  PlayerHandle handle;

  explicit InterruptedPlayer(std::chrono::nanoseconds limit = std::chrono::seconds(15)) {
    // Each reading moves the clock 1 ms, so the limit is far away.
    clock.step_per_read = std::chrono::milliseconds(1);
    EngineHooks hooks;
    hooks.script_interrupt = [this](std::chrono::nanoseconds running) {
      asked.push_back(running);
      if (static_cast<int>(asked.size()) == throw_at_call) throw std::bad_alloc();
      return static_cast<int>(asked.size()) == stop_at_call;
    };
    PlayerBuilder builder;
    builder.with_clock(clock)
        .with_movie(endless_movie())
        .with_engine_hooks(std::move(hooks))
        .with_script_time_limit(limit);
    handle = builder.build();
  }
  void run_frame() { lock_player_or_die(*handle)->run_frame(); }
  std::uint32_t uncaught() {
    std::uint32_t n = 0;
    lock_player_or_die(*handle)->with_context([&](UpdateContext& context) { n = context.avm2.uncaught_error_count; });
    return n;
  }
};

TEST(Avm2ScriptInterrupt, EndsAnEndlessScriptAtTheThirdClockRead) {
  base::log::Capture log;
  InterruptedPlayer player;
  player.stop_at_call = 3;
  player.run_frame();
  ASSERT_EQ(player.asked.size(), 3u);
  // Asked with the time the update has run, which grows between reads.
  EXPECT_LT(player.asked[0], player.asked[1]);
  EXPECT_LT(player.asked[1], player.asked[2]);
  EXPECT_LT(player.asked[2], std::chrono::seconds(15));
  EXPECT_EQ(player.uncaught(), 1u);
  EXPECT_TRUE(log.contains("kestrune_core::avm2", base::log::Level::Error, avm2::kScriptInterruptMessage));
  EXPECT_FALSE(log.contains("kestrune_core::avm2", base::log::Level::Error, avm2::kScriptTimeoutMessage));
}

TEST(Avm2ScriptInterrupt, TheLimitStillEndsAScriptTheHostLetsRun) {
  base::log::Capture log;
  InterruptedPlayer player(std::chrono::milliseconds(50));
  player.run_frame();
  // Reads 1 ms apart: the limit is reached at about the fiftieth, the host
  // having been asked at each read before it.
  EXPECT_GE(player.asked.size(), 40u);
  EXPECT_LE(player.asked.size(), 60u);
  EXPECT_EQ(player.uncaught(), 1u);
  EXPECT_TRUE(log.contains("kestrune_core::avm2", base::log::Level::Error, avm2::kScriptTimeoutMessage));
}

// An allocation the budget did not see coming that the system allocator
// refuses, in the middle of a running script (here inside the host's check,
// which the interpreter calls): the script ends with the budget's line, not
// the process, and the interpreter's stacks are whole for the next script.
TEST(Avm2ScriptInterrupt, AnAllocatorFailureEndsTheScriptAsTheBudgetDoes) {
  base::log::Capture log;
  InterruptedPlayer player;
  player.throw_at_call = 2;
  player.run_frame();
  EXPECT_EQ(player.asked.size(), 2u);
  EXPECT_EQ(player.uncaught(), 1u);
  EXPECT_TRUE(log.contains("kestrune_core::avm2", base::log::Level::Error,
                           "A script in this movie used more than 256 MiB and has been terminated."));
  lock_player_or_die(*player.handle)->with_context([&](UpdateContext& context) {
    EXPECT_EQ(context.avm2.innermost_call, nullptr);
    EXPECT_EQ(context.avm2.stack.used(), 0u);
    EXPECT_EQ(context.avm2.scopes.size(), 0u);
  });
  player.run_frame();
}

}  // namespace
}  // namespace kestrune
