#pragma once
// The contract between the view and the code that draws a clock face.
#include <cstdint>
#include <optional>

#include "base/clock.hpp"
#include "morvath/renderer_error.hpp"

namespace morvath {

// The time a face shows, read once per drawn frame.
struct ClockTime {
  std::uint32_t hour = 0;    // 0 to 11
  std::uint32_t minute = 0;  // 0 to 59
  std::uint32_t second = 0;  // 0 to 59
  std::uint32_t pm = 0;      // 0 before noon, 1 from noon on
  bool operator==(const ClockTime&) const = default;
};

class ClockRenderer {
public:
  virtual ~ClockRenderer() = default;
  // Draws and presents one frame. A frame that could not be drawn is reported;
  // the next one tries again.
  [[nodiscard]] virtual RendererResult<void> render(const ClockTime& time) = 0;
  // Adapts to a new window size in physical pixels. Never fails: what cannot be
  // redone for the new size is logged and the old state drawn on.
  virtual void resize(std::uint32_t width, std::uint32_t height) = 0;
  // When the renderer wants its next frame; nothing when it needs frames only as
  // the clock changes.
  [[nodiscard]] virtual std::optional<base::Clock::Monotonic> next_frame_time() const = 0;
  // The window system lost the window's picture: the next frame is presented
  // even when it shows nothing new. Renderers that present every frame ignore it.
  virtual void picture_lost() {}
  // True for a face whose first frame may take long (a movie's scripts) and
  // that has a picture to show before it: the window is then shown first and
  // draw_background() presents that picture, so that the screen is covered
  // and input reaches the window while the first frame is made.
  [[nodiscard]] virtual bool shows_background_first() const { return false; }
  virtual void draw_background() {}
};

}  // namespace morvath
