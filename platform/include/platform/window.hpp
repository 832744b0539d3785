#pragma once
// Windows and the events they deliver, as the application sees them. The event
// loop (event_loop.hpp) makes windows; tests drive the application with their own.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

struct SDL_Window;

namespace platform {

using Instant = std::chrono::steady_clock::time_point;
using WindowId = std::uint32_t;

struct PhysicalSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

// A window of another program, named by its native handle (an X11 window id on
// Linux, an HWND on Windows).
struct NativeWindowHandle {
  std::uint64_t value = 0;
};

struct WindowAttributes {
  std::string title;
  // Logical pixels unless `size_is_physical`.
  std::uint32_t width = 800;
  std::uint32_t height = 600;
  bool size_is_physical = false;
  std::optional<std::pair<std::int32_t, std::int32_t>> position;  // physical pixels
  bool visible = true;
  bool decorations = true;
  // Makes the window a child of this one, filling the given rectangle.
  std::optional<NativeWindowHandle> parent;
};

namespace event {
struct Resized {
  std::uint32_t width;
  std::uint32_t height;
};
struct CloseRequested {};
struct Destroyed {};
struct KeyboardInput {
  bool pressed;
  // Made by the system rather than the user (such as the release of held keys
  // when the window loses the focus).
  bool synthetic;
};
struct CursorMoved {
  double x;
  double y;
};
struct MouseWheel {};
struct MouseInput {
  bool pressed;
};
struct Touch {};
struct RedrawRequested {};
// The window system lost the window's picture (it was uncovered or shown) and
// shows it again only once a frame is presented; a redraw follows.
struct Exposed {};
struct Other {};
}  // namespace event

using WindowEvent = std::variant<event::Resized, event::CloseRequested, event::Destroyed, event::KeyboardInput,
                                 event::CursorMoved, event::MouseWheel, event::MouseInput, event::Touch,
                                 event::RedrawRequested, event::Exposed, event::Other>;

class Window {
public:
  virtual ~Window() = default;
  virtual WindowId id() const = 0;
  virtual void set_visible(bool visible) = 0;
  // Borderless full screen on the monitor the window is on.
  virtual void set_borderless_fullscreen() = 0;
  // Asks the loop to deliver RedrawRequested for this window once it has handled
  // the pending events. Several requests before the delivery make one redraw.
  virtual void request_redraw() = 0;
  virtual PhysicalSize inner_size() const = 0;
  virtual double scale_factor() const = 0;
  // The toolkit window, for renderers that make surfaces on it; null for windows
  // that are not toolkit windows (tests).
  virtual SDL_Window* sdl_window() const = 0;
};

// The inside size of another program's window, or nothing when the handle names
// no window.
std::optional<PhysicalSize> native_window_client_size(NativeWindowHandle handle);

}  // namespace platform
