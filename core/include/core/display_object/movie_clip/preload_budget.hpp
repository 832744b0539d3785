#pragma once
// PreloadBudget: how much preloading one call may do. It counts tag-body
// bytes and looks at the clock only when the count runs out, once per
// refill, so a chunk of many small tags costs about as much as one big one.
#include <chrono>
#include <cstdint>
#include <optional>

#include "base/clock.hpp"
#include "core/runtime/work_limit.hpp"

namespace kestrune {

struct PreloadBudget {
  std::optional<std::uint32_t> remaining;  // none: no count limit
  std::optional<std::uint32_t> refill;
  std::chrono::nanoseconds time_limit{0};

  static PreloadBudget from(const WorkLimit& limit) { return {limit.ops, limit.tag_ops, limit.time_budget}; }
  static PreloadBudget unlimited() { return {std::nullopt, std::nullopt, std::chrono::nanoseconds::max()}; }

  // Charges `cost`; true when the budget is spent: the count reached 0 and
  // the update has run for at least `time_limit` since `update_start`. A
  // count that reaches 0 in time starts again from `refill`.
  bool consume(const base::Clock& clock, base::Clock::Monotonic update_start, std::uint32_t cost);
};

}  // namespace kestrune
