#pragma once
// Whether a window manager looks after the windows of an X display.
#include <optional>

#include <SDL2/SDL.h>

namespace platform::x11 {

// True when a window manager that follows the desktop conventions runs on the
// display: the root window names a check window, which names itself. `display`
// is an Xlib display.
bool window_manager_running(void* display);

// The same for the display of a toolkit window; nothing when it is not on X11.
std::optional<bool> window_manager_running(SDL_Window* window);

}  // namespace platform::x11
