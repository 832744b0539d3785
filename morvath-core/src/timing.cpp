/*
 * Formats durations and logs how long named phases take. Each phase runs from the end of the
 * previous one, while total measures from the start and leaves the phase mark alone.
 */
#include "morvath/timing.hpp"

#include <fmt/format.h>

#include "base/log.hpp"

namespace morvath {
namespace {
constexpr std::string_view kTimingLog = "morvath_core::timing";

std::string with_unit(double value, std::string_view unit) {
  // Three significant digits are plenty for start-up phases.
  if (value >= 100.0) return fmt::format("{:.0f}{}", value, unit);
  // 12'345'678 ns arrives here as 12.345678 and comes out as 12.3ms.
  if (value >= 10.0) return fmt::format("{:.1f}{}", value, unit);
  return fmt::format("{:.2f}{}", value, unit);
}
}  // namespace

std::string format_duration(std::chrono::nanoseconds duration) {
  auto ns = duration.count();
  // The sign goes in front of the positive form: -1'500 ns gives -1.50µs.
  if (ns < 0) return "-" + format_duration(-duration);
  if (ns < 1'000) return fmt::format("{}ns", ns);
  if (ns < 1'000'000) return with_unit(static_cast<double>(ns) / 1e3, "µs");
  if (ns < 1'000'000'000) return with_unit(static_cast<double>(ns) / 1e6, "ms");
  return with_unit(static_cast<double>(ns) / 1e9, "s");
}

Timing::Timing(std::string label, const base::Clock& clock) : Timing(std::move(label), clock.now(), clock) {}

// Keeps a pointer to the clock, which must outlive this object. An earlier start counts towards
// the first phase.
Timing::Timing(std::string label, base::Clock::Monotonic start, const base::Clock& clock)
    : label_(std::move(label)), clock_(&clock), start_(start), last_(start) {}

void Timing::phase(std::string_view name) {
  // One reading ends this phase and starts the next, so the time spent logging counts towards the
  // next.
  auto now = clock_->now();
  base::log::info(kTimingLog, "{}: {} took {}", label_, name, format_duration(now - last_));
  last_ = now;
}

void Timing::total() const {
  base::log::info(kTimingLog, "{}: total {}", label_, format_duration(clock_->now() - start_));
}

}  // namespace morvath
