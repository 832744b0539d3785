#pragma once
// When a movie at rest is ticked next. A movie that shows the same picture
// frame after frame (a clock between the beats of its hands, a still movie)
// costs, at its own frame rate, a wake-up of the process, a frame of the engine
// and a walk of the stage for every frame, to change nothing on the screen.
// After a few unchanged frames the movie is looked at only on a grid of
// wall-clock instants (100, 200, then 1000 ms), where a face that reads the
// time changes; two looks in a row that find nothing changed make the grid
// coarser, one that finds a change makes it finer. After a change one
// frame follows at the movie's rate: a second change there means the movie is
// moving, and it plays at its own rate again.
//
// While at rest the player's frame clock is late at each look, and runs the
// frames it is allowed to catch up (the engine drops the rest), so a movie
// that counts frames to change its picture counts them slower while it rests.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "base/clock.hpp"

namespace morvath::renderer::swf {

// Unchanged frames at the movie's rate before it rests.
inline constexpr int kFramesBeforeRest = 4;
// The grid steps of a resting movie, finest first.
inline constexpr std::array<std::uint64_t, 3> kRestStepsMs{100, 200, 1000};

class RestSchedule {
public:
  // When to tick next, after a frame that `changed` the picture or not, given
  // when the player's next frame is due, the time now and the wall clock's
  // milliseconds. Never earlier than `frame_due`.
  base::Clock::Monotonic after_frame(bool changed, base::Clock::Monotonic frame_due, base::Clock::Monotonic now,
                                     std::uint64_t wall_ms);
  bool resting() const { return resting_; }
  // The grid step of the next look while resting.
  std::uint64_t step_ms() const { return kRestStepsMs[level_]; }

private:
  base::Clock::Monotonic next_look(base::Clock::Monotonic frame_due, base::Clock::Monotonic now,
                                   std::uint64_t wall_ms) const;

  // Unchanged frames in a row: at the movie's rate before resting, then
  // unchanged looks on the current grid.
  int unchanged_ = 0;
  bool resting_ = false;
  // The frame after a change found at rest, at the movie's rate.
  bool probing_ = false;
  std::size_t level_ = 0;
};

}  // namespace morvath::renderer::swf
