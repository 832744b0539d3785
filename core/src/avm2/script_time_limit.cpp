// The clock reads of the script time limit, and the messages of the
// uncatchable error that ends a script at the time limit, at the host's
// request or past the memory budget.
#include "core/avm2/stack.hpp"
#include "core/runtime/memory_budget.hpp"

namespace kestrune::avm2 {

bool ScriptTimeLimit::read_clock(const gc::Mutation& mc) {
  checks = 0;
  if (mc.over_budget()) {
    stop = Stop::MemoryBudget;
    return true;
  }
  const std::chrono::nanoseconds running = clock->now() - update_start;
  stop = Stop::TimeLimit;
  if (running >= max_duration) return true;
  stop = Stop::Interrupt;
  return interrupt != nullptr && *interrupt && (*interrupt)(running);
}

std::string ScriptTimeLimit::stop_message(const gc::Mutation& mc) const {
  switch (stop) {
    case Stop::Interrupt: return std::string(kScriptInterruptMessage);
    case Stop::MemoryBudget: return memory_budget_message(mc.budget());
    case Stop::TimeLimit: break;
  }
  return std::string(kScriptTimeoutMessage);
}

}  // namespace kestrune::avm2
