// The host's interrupt of long scripts: asked at the script clock's checks
// with how long the update has run, it ends a script that the time limit
// would let run on.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "base/log.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "../../avm1/harness.hpp"
#include "player_fixture.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Code;
using Op = swf::avm1::ActionCode;

struct InterruptedPlayer {
  std::shared_ptr<testing::CountingClock> clock = std::make_shared<testing::CountingClock>();
  std::shared_ptr<kestrune::testing::BackendLog> log = std::make_shared<kestrune::testing::BackendLog>();
  std::vector<std::chrono::nanoseconds> asked;
  int stop_at_call = 0;  // 0: never
  PlayerHandle handle;

  InterruptedPlayer() {
    // Each reading of the clock moves it 1 ms, far below the 15-second limit.
    clock->step_per_read = std::chrono::milliseconds(1);
    EngineHooks hooks;
    hooks.script_interrupt = [this](std::chrono::nanoseconds running) {
      asked.push_back(running);
      return static_cast<int>(asked.size()) == stop_at_call;
    };
    PlayerBuilder builder;
    builder.with_clock(*clock)
        .with_log(std::make_unique<kestrune::testing::RecordingLogBackend>(log))
        .with_movie(kestrune::testing::one_frame_movie(12.0, 8))
        .with_engine_hooks(std::move(hooks));
    handle = builder.build();
  }
  void queue_on_root(const Code& code) { kestrune::testing::queue_avm1_on_root(handle, code.slice(8)); }
  void run_frame() { lock_player_or_die(*handle)->run_frame(); }
  bool halted() { return kestrune::testing::avm1_halted(handle); }
};

TEST(Avm1ScriptInterrupt, EndsAScriptThatNeverEndsAtTheThirdCheck) {
  base::log::Capture log;
  InterruptedPlayer player;
  player.stop_at_call = 3;
  player.queue_on_root(Code().jump(-5));  // jumps to itself
  player.run_frame();
  ASSERT_EQ(player.asked.size(), 3u);
  // Asked with the time the update has run, which grows between checks.
  EXPECT_LT(player.asked[0], player.asked[1]);
  EXPECT_LT(player.asked[1], player.asked[2]);
  EXPECT_LT(player.asked[2], std::chrono::seconds(15));
  EXPECT_TRUE(player.halted());
  // A host that ends the run is not a script that ran too long.
  EXPECT_FALSE(log.contains("kestrune_core::avm1::activation", base::log::Level::Error,
                            "A script in this movie has taken too long to execute and has been terminated."));
  EXPECT_TRUE(log.contains("kestrune_core::avm1::activation", base::log::Level::Info,
                           "The movie's scripts were stopped because the player is closing."));
}

TEST(Avm1ScriptInterrupt, AShortScriptIsNeverAsked) {
  InterruptedPlayer player;
  player.stop_at_call = 1;
  player.queue_on_root(Code().push_str("done").op(Op::Trace));
  player.run_frame();
  EXPECT_TRUE(player.asked.empty());
  EXPECT_EQ(player.log->traces, (std::vector<std::string>{"done"}));
  EXPECT_FALSE(player.halted());
}

}  // namespace
}  // namespace kestrune::avm1
