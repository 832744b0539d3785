/*
 * Works out how long to wait until wall time next reaches a multiple of the update interval, with
 * a fixed slack added on top.
 */
#include "morvath/clock_grid.hpp"

#include <algorithm>

namespace morvath {

std::chrono::milliseconds clock_update_delay(std::uint64_t wall_ms, std::uint64_t interval_ms) {
  std::uint64_t interval = std::max<std::uint64_t>(interval_ms, 1);
  // At 12300 ms with a 1000 ms interval this is 700; exactly on a multiple it is a whole interval,
  // never 0.
  std::uint64_t delay = interval - wall_ms % interval;
  // The cap keeps the cast to a signed count in range and leaves room for adding the slack.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::min<std::uint64_t>(delay, INT64_MAX / 2))) +
         kClockUpdateSlack;
}

std::uint64_t wall_milliseconds(base::Clock::Wall wall) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace morvath
