/*
 * Fetches a 1x1 image from the X server through the window's own SDL connection and returns its
 * colour bits, or nullopt if a step fails.
 */
#include "x11_window_pixel.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gpu::testing {

std::optional<std::uint32_t> x11_window_pixel(SDL_Window* window, int x, int y) {
  SDL_SysWMinfo info;
  // SDL requires the caller to fill in the version before the query, and fails the call otherwise.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  Display* display = info.info.x11.display;
  // Sends the queued requests and waits until the server has handled them, so that the image
  // reflects them.
  XSync(display, False);
  XImage* image = XGetImage(display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  // Keeps the low 24 bits, dropping whatever the server puts above the colour.
  return static_cast<std::uint32_t>(pixel & 0xFFFFFFu);
}

}  // namespace gpu::testing
