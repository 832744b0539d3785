#include "base/clock.hpp"

namespace base {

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
  wall_ += std::chrono::duration_cast<Wall::duration>(by);
}

void ManualClock::set_wall(Wall wall) {
  std::lock_guard guard(mutex_);
  wall_ = wall;
}

}  // namespace base
