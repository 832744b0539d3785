#pragma once
// The player's memory budget: how much its arena (objects and the buffers they
// own) may hold before the movie's scripts are stopped, and the lines logged
// when that happens.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrune {

// Large enough for any real movie (the clock face lives in well under 30 MiB),
// small enough that a hostile one is stopped long before the machine feels it.
inline constexpr std::size_t kDefaultMemoryBudget = std::size_t{256} << 20;

// "A script in this movie used more than {} MiB and has been terminated."
std::string memory_budget_message(std::size_t budget_bytes);

// What an ActionScript 3 movie's scripts met when its memory passed the
// budget. Those scripts are never halted: a refusal is an error (#1000) the
// script may catch, a stop ends one script, and the movie goes on either way.
struct Avm2BudgetOutcome {
  std::uint32_t refusals = 0;   // out-of-memory errors given to scripts
  std::uint32_t uncaught = 0;   // of those, the ones no script caught
  bool script_stopped = false;  // a script was ended for the budget, uncatchably
};
// The line that says which it was, and that the movie goes on.
std::string avm2_memory_budget_message(std::size_t budget_bytes, const Avm2BudgetOutcome& outcome);

}  // namespace kestrune
