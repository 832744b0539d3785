/*
 * Implements the operating-system side of the clock interface and the hand-driven clock. The
 * manual clock keeps its two readings and its offset under one mutex, so one thread can move time
 * while others read it.
 */
#include "base/clock.hpp"

#include <ctime>

namespace base {

std::chrono::seconds Clock::local_offset() const {
  // Goes through the virtual wall_now, so the offset, daylight saving included, is the one for the
  // time this clock shows. A failed conversion counts as UTC.
  const std::time_t t = std::chrono::system_clock::to_time_t(wall_now());
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return std::chrono::seconds(0);
  return std::chrono::seconds(local.tm_gmtoff);
}

SystemClock& SystemClock::instance() {
  static SystemClock clock;
  return clock;
}

ManualClock::ManualClock() : ManualClock(Wall(std::chrono::seconds(1'700'000'000))) {}

ManualClock::ManualClock(Wall wall_start) : monotonic_(std::chrono::hours(1)), wall_(wall_start) {}

Clock::Monotonic ManualClock::now() const {
  std::lock_guard guard(mutex_);
  return monotonic_;
}

Clock::Wall ManualClock::wall_now() const {
  std::lock_guard guard(mutex_);
  return wall_;
}

void ManualClock::advance(std::chrono::nanoseconds by) {
  std::lock_guard guard(mutex_);
  monotonic_ += by;
  // The cast drops what is finer than the wall clock's tick: with microsecond ticks, 1500 ns adds
  // 1 us here but the full amount to monotonic time.
  wall_ += std::chrono::duration_cast<Wall::duration>(by);
}

void ManualClock::set_wall(Wall wall) {
  std::lock_guard guard(mutex_);
  wall_ = wall;
}

std::chrono::seconds ManualClock::local_offset() const {
  std::lock_guard guard(mutex_);
  return local_offset_;
}

void ManualClock::set_local_offset(std::chrono::seconds offset) {
  std::lock_guard guard(mutex_);
  local_offset_ = offset;
}

}  // namespace base
