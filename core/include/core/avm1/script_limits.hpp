#pragma once
// What every reading of the script clock checks, in this order: a limit the
// update has already met, the memory budget, the script time limit and the
// host's interrupt. The interpreter reads the clock every few thousand
// actions, long natives every few thousand steps.
#include "core/avm1/context.hpp"
#include "core/avm1/error.hpp"

namespace kestrune::avm1 {

// ExecutionTimeout, HostInterrupt or MemoryBudget when the scripts must end.
// A time limit or interrupt once met holds for the rest of the update.
Result<void> check_script_limits(Context& context);

}  // namespace kestrune::avm1
