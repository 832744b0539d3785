#pragma once
// The budget of one preload step.
#include <chrono>
#include <cstdint>
#include <optional>

namespace kestrune {

struct WorkLimit {
  std::optional<std::uint32_t> ops;
  std::optional<std::uint32_t> tag_ops;
  std::chrono::nanoseconds time_budget{0};

  // Both counts 10,000 and the given time.
  static WorkLimit bounded(std::chrono::nanoseconds budget) { return WorkLimit{10'000, 10'000, budget}; }
  // No counts and the longest time.
  static WorkLimit unbounded() { return WorkLimit{std::nullopt, std::nullopt, std::chrono::nanoseconds::max()}; }
};

}  // namespace kestrune
