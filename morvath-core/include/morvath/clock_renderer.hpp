#pragma once
// The contract between the view and the code that draws a clock face.
#include <cstdint>
#include <optional>
#include <string>

#include "base/clock.hpp"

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
  // Draws and presents one frame.
  virtual void render(const ClockTime& time) = 0;
  // Adapts to a new window size in physical pixels.
  virtual void resize(std::uint32_t width, std::uint32_t height) = 0;
  // When the renderer wants its next frame; nothing when it needs frames only as
  // the clock changes.
  virtual std::optional<base::Clock::Monotonic> next_frame_time() const = 0;
};

// Why a renderer could not be made.
struct RendererError {
  enum class Kind {
    NoAdapter,  // no usable graphics adapter or window surface: the message card replaces the clock
    Other,      // anything else: the run ends
  };
  Kind kind;
  std::string message;

  static RendererError no_adapter(std::string message) { return {Kind::NoAdapter, std::move(message)}; }
  static RendererError other(std::string message) { return {Kind::Other, std::move(message)}; }
};

}  // namespace morvath
