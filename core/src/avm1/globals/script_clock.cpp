/*
 * Counts script steps in the timing state held by the context, and runs the limit check only once
 * the count reaches its threshold.
 */
#include "core/avm1/globals/script_clock.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/script_limits.hpp"

namespace kestrune::avm1::globals {

Result<void> count_step(Activation& activation) {
  ScriptTiming& timing = activation.context().timing;
  if (++timing.action_count >= ScriptTiming::kActionsPerClockCheck) [[unlikely]]
    return check_script_limits(activation.context());
  return {};
}

}  // namespace kestrune::avm1::globals
