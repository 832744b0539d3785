#pragma once
// The clock of a headless run: it moves only by fixed steps, so a run repeats
// exactly. Every reading moves it by a small step (a script that polls the
// clock, or one that never ends, sees time pass and meets the time limit after
// a fixed number of readings); between frames it moves by a frame's duration.
// The script machine reads it once every 2000 actions, so the step stands for
// a pace of 100 million actions a second.
#include <chrono>
#include <utility>

#include "base/clock.hpp"
#include "tool_support/time_zone.hpp"

namespace tool_support {

class VirtualClock final : public base::Clock {
public:
  static constexpr std::chrono::microseconds kStepPerReading{20};

  explicit VirtualClock(std::chrono::milliseconds wall_start,
                        std::chrono::seconds local_offset = std::chrono::seconds(0))
      : wall_start_(wall_start), zone_(TimeZone::fixed(local_offset)) {}
  VirtualClock(std::chrono::milliseconds wall_start, TimeZone zone) : wall_start_(wall_start), zone_(std::move(zone)) {}

  Monotonic now() const override {
    elapsed_ += kStepPerReading;
    return Monotonic(elapsed_);
  }
  Wall wall_now() const override {
    elapsed_ += kStepPerReading;
    return Wall(std::chrono::duration_cast<Wall::duration>(wall_start_ + elapsed_));
  }
  // The zone given on the command line, never the host's, at the clock's
  // present instant (reading it does not move the clock).
  std::chrono::seconds local_offset() const override {
    return zone_.offset_at(Wall(std::chrono::duration_cast<Wall::duration>(wall_start_ + elapsed_)));
  }
  void advance(std::chrono::microseconds by) { elapsed_ += by; }

private:
  std::chrono::milliseconds wall_start_;
  TimeZone zone_;
  mutable std::chrono::microseconds elapsed_{0};
};

}  // namespace tool_support
