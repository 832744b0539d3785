#pragma once
// The checks that a long verification or analysis of one method makes as it
// goes. Both run inside a script's call (a method is verified on its first
// call), so they answer the script time limit, the memory budget and the
// host's interrupt as running code does: a method whose analysis takes
// minutes ends with the limit's message, and a host that must stop (a key,
// a closed window, a terminate signal) is answered while it runs.
#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"

namespace kestrune::avm2::optimizer {

[[gnu::cold, gnu::noinline]] inline Error analysis_stopped(Context& cx) {
  return Error::internal_from_str(cx.avm2.time_limit.stop_message(cx.mc));
}

// Counts one step of the work; an error once a limit says stop.
[[nodiscard]] inline Result<void> count_analysis_step(Context& cx) {
  if (cx.avm2.time_limit.expired(cx.mc)) [[unlikely]]
    return std::unexpected(analysis_stopped(cx));
  return {};
}

}  // namespace kestrune::avm2::optimizer
