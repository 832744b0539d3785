#pragma once
// Conversions from floating point to integers with the engine's rules: every
// conversion is defined for every input (no undefined behaviour on NaN,
// infinities or out-of-range values), so hostile numbers from a movie or a
// script cannot crash the engine.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace kestrune::numeric {

// Truncated towards zero; negative or NaN gives 0, too large the largest value.
// A 64-bit integer clamped into 32 bits.
inline std::int32_t saturating_i32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

inline std::uint32_t saturating_u32(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

inline std::uint64_t saturating_u64(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum < a ? std::numeric_limits<std::uint64_t>::max() : sum;
}

inline std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// Two numbers differ; a NaN on either side always counts as a difference.
inline bool differs(double a, double b) { return !(a == b); }

}  // namespace kestrune::numeric
