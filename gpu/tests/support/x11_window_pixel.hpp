#pragma once
// Reads one pixel of an SDL window back from its X server, kept apart because
// Xlib's macros clash with ordinary C++ names.
#include <cstdint>
#include <optional>

struct SDL_Window;

namespace gpu::testing {

// The pixel as 0xRRGGBB, or nullopt when the window is not an X11 window.
std::optional<std::uint32_t> x11_window_pixel(SDL_Window* window, int x, int y);

}  // namespace gpu::testing
