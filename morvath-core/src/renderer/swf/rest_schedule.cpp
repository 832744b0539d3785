#include "morvath/renderer/swf/rest_schedule.hpp"

#include <algorithm>

#include "morvath/clock_grid.hpp"

namespace morvath::renderer::swf {

base::Clock::Monotonic RestSchedule::next_look(base::Clock::Monotonic frame_due, base::Clock::Monotonic now,
                                               std::uint64_t wall_ms) const {
  return std::max(frame_due, now + clock_update_delay(wall_ms, kRestStepsMs[level_]));
}

base::Clock::Monotonic RestSchedule::after_frame(bool changed, base::Clock::Monotonic frame_due,
                                                 base::Clock::Monotonic now, std::uint64_t wall_ms) {
  if (!resting_) {
    unchanged_ = changed ? 0 : unchanged_ + 1;
    if (unchanged_ < kFramesBeforeRest) return frame_due;
    resting_ = true;
    level_ = 0;
    unchanged_ = 0;
    return next_look(frame_due, now, wall_ms);
  }
  if (probing_) {
    probing_ = false;
    if (changed) {
      resting_ = false;
      unchanged_ = 0;
      return frame_due;
    }
    return next_look(frame_due, now, wall_ms);
  }
  if (changed) {
    if (level_ > 0) --level_;
    probing_ = true;
    unchanged_ = 0;
    return frame_due;
  }
  // One look that finds nothing may be a late frame of a loaded machine that
  // did not reach the movie's script; two in a row make the grid coarser.
  if (++unchanged_ >= 2 && level_ + 1 < kRestStepsMs.size()) {
    ++level_;
    unchanged_ = 0;
  }
  return next_look(frame_due, now, wall_ms);
}

}  // namespace morvath::renderer::swf
