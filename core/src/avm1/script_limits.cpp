#include "core/avm1/script_limits.hpp"

#include "core/avm1/memory_budget.hpp"

namespace kestrune::avm1 {

Result<void> check_script_limits(Context& context) {
  ScriptTiming& timing = context.timing;
  if (timing.timed_out) [[unlikely]]
    return std::unexpected(timing.interrupted ? Error::host_interrupt() : Error::execution_timeout());
  timing.action_count = 0;
  OSTREL_TRY(check_memory_budget(context));
  const std::chrono::nanoseconds running = timing.running(context.clock);
  if (running >= timing.max_execution_duration) {
    timing.time_out();
    return std::unexpected(Error::execution_timeout());
  }
  // A host that must end the run (a key, a close) is not a script that ran
  // too long: it ends with its own error, which is not the time limit's.
  if (timing.interrupt != nullptr && *timing.interrupt && (*timing.interrupt)(running)) {
    timing.time_out(true);
    return std::unexpected(Error::host_interrupt());
  }
  return {};
}

}  // namespace kestrune::avm1
