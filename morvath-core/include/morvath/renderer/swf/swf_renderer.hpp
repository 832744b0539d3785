#pragma once
// The face renderer of SWF movies: plays the built-in clock movie, or a movie
// file, with the engine. Set-up loads the movie, adds the settings as movie
// parameters, makes the GPU context (the primary back-ends first, then every
// back-end), the device and the engine's GPU render backend, and builds the
// player. Each frame then ticks the player by the time since the last one and
// draws when the player says a redraw is needed; the player's own frame clock
// says when the next frame is due, unless the built-in face is at rest (see
// RestSchedule), when the next look is on the wall clock's grid.
#include <memory>
#include <optional>

#include "base/clock.hpp"
#include "core/loader/task.hpp"
#include "core/player/shared_player.hpp"
#include "morvath/clock_renderer.hpp"
#include "morvath/renderer/swf/unchanged_frame_filter.hpp"
#include "morvath/renderer/swf/gpu_setup.hpp"
#include "morvath/renderer/swf/rest_schedule.hpp"
#include "morvath/renderer_factories.hpp"
#include "morvath/settings.hpp"
#include "platform/window.hpp"

namespace morvath::renderer::swf {

class SwfRenderer final : public ClockRenderer {
public:
  // A failing load is Other with the loader's text; no adapter or surface on
  // any back-end is NoAdapter (the view shows the message card); a refused
  // device is Other "Failed to create device: {}", a backend the engine cannot
  // make Other "Failed to create Kestrune renderer: {}". `clock` must outlive
  // the renderer. A script that runs long asks `run_end` whether to stop.
  [[nodiscard]] static RendererResult<std::unique_ptr<SwfRenderer>> create(
      const SwfInput& movie, const std::shared_ptr<platform::Window>& window, const Settings& settings,
      GpuContextFactory& gpu = window_gpu(), const base::Clock& clock = base::SystemClock::instance(),
      RunEndCheck run_end = {});

  // Ticks the player by the time since the previous frame (the first call
  // runs the movie's first frame at once) and draws when it needs a redraw; the clock time is not used (the movie reads the time itself).
  // A poisoned player lock skips the frame. Never fails.
  [[nodiscard]] RendererResult<void> render(const ClockTime& time) override;
  // A new viewport size with the scale factor kept; a zero side (a minimised
  // window) changes nothing.
  void resize(std::uint32_t width, std::uint32_t height) override;
  void picture_lost() override { repaint_ = true; }
  // The stage's background, before the movie's first frame runs.
  bool shows_background_first() const override { return !first_frame_run_; }
  void draw_background() override;
  // When the player's next frame is due, or the next look at a resting
  // movie; none before the first frame.
  [[nodiscard]] std::optional<base::Clock::Monotonic> next_frame_time() const override { return next_frame_time_; }

  const kestrune::PlayerHandle& player() const { return player_; }

private:
  SwfRenderer(kestrune::PlayerHandle player, const base::Clock& clock, UnchangedFrameFilter* filter,
              std::shared_ptr<kestrune::loader::LocalExecutor> tasks, bool rests_when_still)
      : player_(std::move(player)),
        clock_(&clock),
        last_tick_(clock.now()),
        filter_(filter),
        rests_when_still_(rests_when_still),
        tasks_(std::move(tasks)) {}

  std::optional<base::Clock::Monotonic> next_frame_time_;
  kestrune::PlayerHandle player_;
  const base::Clock* clock_;
  base::Clock::Monotonic last_tick_;
  bool first_frame_run_ = false;
  std::uint64_t calls_ = 0;
  // The next frame is drawn and presented even when nothing changed.
  bool repaint_ = false;
  UnchangedFrameFilter* filter_;  // the player's
  // Only the built-in face rests: its script draws the wall clock afresh at
  // each frame, so a look on the clock's grid shows what its frame rate would.
  // A movie from a file may count frames to change its picture, and resting
  // would slow its timeline (a tick catches up only a few frames).
  bool rests_when_still_;
  RestSchedule rest_;
  // The load tasks of a movie played from a file, run with the player
  // unlocked; none for the built-in face, whose navigator runs no task.
  std::shared_ptr<kestrune::loader::LocalExecutor> tasks_;
};

}  // namespace morvath::renderer::swf
