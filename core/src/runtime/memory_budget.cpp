/*
 * Builds the texts that report an exceeded memory budget, with the byte count cut to whole MiB by
 * the shift, so 1.5 MiB reads as 1.
 */
#include "core/runtime/memory_budget.hpp"

#include <fmt/format.h>

namespace kestrune {

std::string memory_budget_message(std::size_t budget_bytes) {
  return fmt::format("A script in this movie used more than {} MiB and has been terminated.", budget_bytes >> 20);
}

std::string avm2_memory_budget_message(std::size_t budget_bytes, const Avm2BudgetOutcome& outcome) {
  const std::size_t mib = budget_bytes >> 20;
  // More refusals than uncaught errors means that at least one was caught: 3 against 2 takes this
  // text, 2 against 2 the next one. The order matters, since the test for any refusal would match
  // both.
  if (outcome.refusals > outcome.uncaught)
    return fmt::format("A script in this movie asked for more memory than its {} MiB budget allows and was refused "
                       "with Error #1000; the script caught the error, and the movie goes on.",
                       mib);
  if (outcome.refusals > 0)
    return fmt::format("A script in this movie asked for more memory than its {} MiB budget allows and was refused "
                       "with Error #1000, which ended that script; the movie goes on.",
                       mib);
  if (outcome.script_stopped)
    return fmt::format("A script in this movie used more than {} MiB and was terminated; the movie goes on.", mib);
  return fmt::format("This movie's objects hold more than its {} MiB memory budget; its scripts go on.", mib);
}

}  // namespace kestrune
