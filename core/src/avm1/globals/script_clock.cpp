#include "core/avm1/globals/script_clock.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/memory_budget.hpp"

namespace kestrune::avm1::globals {

Result<void> count_step(Activation& activation) {
  ScriptTiming& timing = activation.context().timing;
  if (timing.timed_out) [[unlikely]]
    return std::unexpected(Error::execution_timeout());
  if (++timing.action_count >= ScriptTiming::kActionsPerClockCheck) [[unlikely]] {
    timing.action_count = 0;
    OSTREL_TRY(check_memory_budget(activation.context()));
    if (timing.must_stop(activation.context().clock.now() - timing.update_started)) {
      timing.timed_out = true;
      return std::unexpected(Error::execution_timeout());
    }
  }
  return {};
}

}  // namespace kestrune::avm1::globals
