/*
 * Counts work against an optional budget: when it runs out, the caller is told to stop if the time
 * limit has passed, and otherwise it is refilled.
 */
#include "core/display_object/movie_clip/preload_budget.hpp"

namespace kestrune {

bool PreloadBudget::consume(const base::Clock& clock, base::Clock::Monotonic update_start, std::uint32_t cost) {
  if (!remaining) return false;
  *remaining = *remaining > cost ? *remaining - cost : 0;
  if (*remaining > 0) return false;
  if (clock.now() - update_start >= time_limit) return true;
  remaining = refill;
  return false;
}

}  // namespace kestrune
