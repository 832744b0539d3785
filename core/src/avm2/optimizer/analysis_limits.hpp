#pragma once
// The checks that a long verification or analysis of one method makes as it
// goes. Both run inside a script's call (a method is verified on its first
// call), so they answer the script time limit, the memory budget and the
// host's interrupt as running code does: a method whose analysis takes
// minutes ends with the limit's message, and a host that must stop (a key,
// a closed window, a terminate signal) is answered while it runs.
#include <cstddef>

#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/method.hpp"
#include "core/avm2/translation_unit.hpp"

namespace kestrune::avm2::optimizer {

// Methods of at most this many bytes of code are checked in a moment
// whatever they hold (their scope stacks are as short as their code), so
// their analysis counts nothing and leaves the script's checks as they are.
inline constexpr std::size_t kCountedAnalysisBytes = 4096;

// The built-in library is ours and checked in a moment whatever its size;
// counting its steps would ask the host while the player is still being built.
inline bool counts_analysis_steps(const Method& method) {
  const auto tu = method.translation_unit();
  const bool builtins = tu && (*tu)->is_builtins();
  return !builtins && method.body() && method.body()->code.size() > kCountedAnalysisBytes;
}

[[gnu::cold, gnu::noinline]] inline Error analysis_stopped(Context& cx) {
  return Error::internal_from_str(cx.avm2.time_limit.stop_message(cx.mc));
}

// Counts one step of the work of a method that counts them; an error once a
// limit says stop.
[[nodiscard]] inline Result<void> count_analysis_step(Context& cx, bool counted) {
  if (counted && cx.avm2.time_limit.expired(cx.mc)) [[unlikely]]
    return std::unexpected(analysis_stopped(cx));
  return {};
}

}  // namespace kestrune::avm2::optimizer
