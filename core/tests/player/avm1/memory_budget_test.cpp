// The player's memory budget: a script that passes it is stopped with the
// budget's line, and what it held is given back at once.
#include <gtest/gtest.h>

#include <cstddef>

#include "base/log.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/runtime/memory_budget.hpp"
#include "../../avm1/harness.hpp"
#include "player_fixture.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Code;
using Op = swf::avm1::ActionCode;
constexpr std::size_t kBudget = std::size_t{8} << 20;
constexpr std::string_view kActivationLog = "kestrune_core::avm1::activation";

struct BudgetPlayer {
  std::shared_ptr<kestrune::testing::BackendLog> log = std::make_shared<kestrune::testing::BackendLog>();
  PlayerHandle handle;

  explicit BudgetPlayer(std::optional<std::size_t> budget = kBudget) {
    PlayerBuilder builder;
    builder.with_log(std::make_unique<kestrune::testing::RecordingLogBackend>(log))
        .with_movie(kestrune::testing::one_frame_movie(12.0, 8));
    if (budget) builder.with_memory_budget(*budget);
    handle = builder.build();
  }
  void queue_on_root(const Code& code) { kestrune::testing::queue_avm1_on_root(handle, code.slice(8)); }
  void run_frame() { lock_player_or_die(*handle)->run_frame(); }
  bool halted() { return kestrune::testing::avm1_halted(handle); }
  gc::Metrics metrics() { return lock_player_or_die(*handle)->heap_metrics(); }
};

// `while (true) new Object();`: nothing is collected inside the update, so the
// objects alone pass the budget.
Code endless_objects() {
  Code body;
  body.push_int(0).push_str("Object").op(Op::NewObject).op(Op::Pop);
  return body.jump(static_cast<std::int16_t>(-static_cast<int>(body.size()) - 5));
}

TEST(Avm1MemoryBudget, APlayerHasTheDefaultBudgetUnlessGivenOne) {
  BudgetPlayer player(std::nullopt);
  EXPECT_EQ(lock_player_or_die(*player.handle)->memory_budget(), kDefaultMemoryBudget);
  EXPECT_EQ(memory_budget_message(kDefaultMemoryBudget),
            "A script in this movie used more than 256 MiB and has been terminated.");
}

TEST(Avm1MemoryBudget, AScriptMakingObjectsWithoutEndIsStoppedAndItsGarbageFreed) {
  base::log::Capture log;
  BudgetPlayer player;
  player.queue_on_root(endless_objects());
  player.run_frame();
  EXPECT_TRUE(player.halted());
  EXPECT_TRUE(log.contains(kActivationLog, base::log::Level::Error,
                           "A script in this movie used more than 8 MiB and has been terminated."));
  // The objects were garbage once the script ended, and were collected then.
  EXPECT_LT(player.metrics().live_bytes, kBudget / 2);
  // The player goes on playing.
  player.run_frame();
}

}  // namespace
}  // namespace kestrune::avm1
