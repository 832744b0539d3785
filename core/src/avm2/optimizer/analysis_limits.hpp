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
#include "core/avm2/stack.hpp"
#include "core/avm2/translation_unit.hpp"
#include "gc/gc.hpp"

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

// The deepest local scope stack whose entries a name lookup is resolved
// through; deeper ones leave the name to the run-time search.
inline constexpr std::size_t kMaxScopesSearched = 32;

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

// The analysis's own tables of one method, on the memory budget: a method of
// millions of ops (a movie chooses its size) stops at the budget with its
// message instead of taking gigabytes. The first kUnaskedAnalysisBytes are
// taken without asking: each method is verified once and its tables go with
// it, and the methods that report a passed budget (the error classes'
// constructors) must still verify once it is passed.
inline constexpr std::size_t kUnaskedAnalysisBytes = std::size_t{1} << 20;

struct AnalysisMemory {
  explicit AnalysisMemory(gc::Mutation& mc) : asked(mc) {}
  gc::WorkingMemory asked;
  std::size_t unasked = 0;
};

// Takes `count` items of `item_bytes` for the tables before they are made.
[[nodiscard]] inline Result<void> take_analysis_memory(Context& cx, AnalysisMemory& memory, std::size_t count,
                                                      std::size_t item_bytes) {
  if (item_bytes == 0 || count <= (kUnaskedAnalysisBytes - memory.unasked) / item_bytes) [[likely]] {
    memory.unasked += count * item_bytes;
    return {};
  }
  if (memory.asked.take(count, item_bytes)) return {};
  cx.avm2.time_limit.stop = ScriptTimeLimit::Stop::MemoryBudget;
  return std::unexpected(analysis_stopped(cx));
}

}  // namespace kestrune::avm2::optimizer
