/*
 * Derives time budgets from a stored frame rate and from measured frame durations.
 * effective_frame_rate supplies the divisor for the budgets, so a zero, negative or non-finite
 * stored rate never reaches a division.
 */
#include "core/runtime/frame_clock.hpp"

#include <algorithm>
#include <cmath>

#include "core/runtime/numeric.hpp"

namespace kestrune::frame_clock {

double effective_frame_rate(double stored_rate) {
  if (!std::isfinite(stored_rate) || stored_rate <= 0.0) return kFallbackFrameRate;
  return std::min(stored_rate, kMaxFrameRate);
}

double frame_time_ms(double stored_rate) { return 1000.0 / effective_frame_rate(stored_rate); }

std::chrono::nanoseconds preload_budget(double stored_rate) {
  // Three quarters of a frame: an effective rate of 25 gives 30 ms out of 40.
  const std::uint64_t ns = numeric::saturating_u64(750'000'000.0 / effective_frame_rate(stored_rate));
  return std::chrono::nanoseconds(static_cast<std::int64_t>(std::min<std::uint64_t>(ns, INT64_MAX)));
}

void FrameDurations::push(double duration_ms) {
  values_[(start_ + count_) % kCapacity] = duration_ms;
  ++count_;
  // The oldest value is dropped as soon as the ring fills, so at most kCapacity - 1 values are
  // kept.
  if (count_ >= kCapacity) {
    start_ = (start_ + 1) % kCapacity;
    --count_;
  }
}

double FrameDurations::mean() const {
  double sum = 0.0;
  for (std::size_t i = 0; i < count_; ++i) sum += values_[(start_ + i) % kCapacity];
  return count_ == 0 ? 0.0 : sum / static_cast<double>(count_);
}

std::uint32_t frame_limit(const FrameDurations& durations, double frame_time_ms) {
  if (durations.empty()) return 5;
  // A 40 ms frame with a 10 ms mean gives 4; a 100 ms mean gives 0, raised to 1.
  const std::uint32_t count = numeric::saturating_u32(frame_time_ms / durations.mean());
  return std::clamp<std::uint32_t>(count, 1, 5);
}

}  // namespace kestrune::frame_clock
