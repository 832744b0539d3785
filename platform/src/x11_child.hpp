#pragma once
// Child windows inside another program's X11 window (the host of a preview).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <SDL2/SDL.h>

#include "base/result.hpp"
#include "platform/error.hpp"

namespace platform::x11 {

// Moves the toolkit window into `parent` at (x, y). The toolkit must run on X11.
[[nodiscard]] base::Result<void, Error> reparent(SDL_Window* window, std::uint64_t parent, int x, int y);

// Watches a parent window from a connection of its own and posts `event_type`
// (with the child's window id in `window.windowID`) when the parent is destroyed.
// Stops when released.
class ParentWatch {
public:
  [[nodiscard]] static base::Result<std::unique_ptr<ParentWatch>, Error> start(std::uint64_t parent,
                                                                               std::uint32_t child_id,
                                                                               std::uint32_t event_type);
  ~ParentWatch();
  bool parent_gone() const;
  struct State;

private:
  explicit ParentWatch(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The toolkit's X connection of a window (null when not on X11), and a round
// trip on it: errors about a host window that vanished are then handled while
// they are still tolerated, not when the toolkit closes the connection.
void* display_of(SDL_Window* window);
void sync(void* display);
// Tells the toolkit that its window has gone from the screen. Used after the
// window was destroyed with its parent, which the server reports only as a
// destruction: the toolkit would otherwise wait for an unmap before destroying.
void note_unmapped(SDL_Window* window);

// Call before the toolkit starts: makes Xlib safe for connections used from
// several threads, and installs the error handler that lets a host window vanish
// (the toolkit chains to the handler it found, and puts it back when it stops).
void prepare();

// The size of an X11 window's inside, or nothing when there is no such window
// (or no X display).
std::optional<std::pair<std::uint32_t, std::uint32_t>> client_size(std::uint64_t window);

}  // namespace platform::x11
