#pragma once
// Start-up phases are timed and logged at info level under "morvath_core::timing":
// "{label}: {phase} took {duration}" for each phase and "{label}: total {duration}".
#include <chrono>
#include <string>
#include <string_view>

#include "base/clock.hpp"

namespace morvath {

// A short human-readable duration with its unit: "850ns", "12.4µs", "3.21ms", "1.50s".
std::string format_duration(std::chrono::nanoseconds duration);

class Timing {
public:
  explicit Timing(std::string label, const base::Clock& clock = base::SystemClock::instance());
  Timing(std::string label, base::Clock::Monotonic start, const base::Clock& clock = base::SystemClock::instance());

  // Logs the time since the previous phase (or the start) and starts the next phase.
  void phase(std::string_view name);
  void total() const;

private:
  std::string label_;
  const base::Clock* clock_;
  base::Clock::Monotonic start_;
  base::Clock::Monotonic last_;
};

}  // namespace morvath
