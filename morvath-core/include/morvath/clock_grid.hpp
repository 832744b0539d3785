#pragma once
// Wall-clock instants on a grid of whole multiples of an interval: the clock
// updates on them, and a resting movie is looked at again on them.
#include <chrono>
#include <cstdint>

#include "base/clock.hpp"

namespace morvath {

// The clock updates 5 ms after each whole multiple of the update interval of
// wall-clock time, so that the second shown has surely begun.
inline constexpr std::chrono::milliseconds kClockUpdateSlack{5};

// Time from a wall-clock reading (milliseconds since the Unix epoch) to the next
// clock update: interval - (wall mod interval) + 5 ms, between 6 ms and
// interval + 5 ms. An interval of 0 counts as 1 ms.
std::chrono::milliseconds clock_update_delay(std::uint64_t wall_ms, std::uint64_t interval_ms);
// Milliseconds since the Unix epoch; 0 before it.
std::uint64_t wall_milliseconds(base::Clock::Wall wall);

}  // namespace morvath
