#include "x11_window_manager.hpp"

#include "x11_child.hpp"

// Last: the X11 headers define macros with common names.
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform::x11 {
namespace {

// The window named by `property` on `window`, or nothing. A window that has
// gone gives an error, which the tolerant handler installed at start ignores.
std::optional<::Window> window_property(Display* display, ::Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                        &after, &data);
  std::optional<::Window> named;
  if (status == Success && type == XA_WINDOW && format == 32 && count == 1 && data != nullptr) {
    named = *reinterpret_cast<const unsigned long*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

}  // namespace

bool window_manager_running(void* display) {
  auto* x = static_cast<Display*>(display);
  if (x == nullptr) return false;
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  const auto named = window_property(x, DefaultRootWindow(x), check);
  if (!named) return false;
  // A manager that ended leaves the root's property behind, naming a window that
  // is gone or no longer names itself.
  const auto itself = window_property(x, *named, check);
  return itself == named;
}

std::optional<bool> window_manager_running(SDL_Window* window) {
  void* display = display_of(window);
  if (display == nullptr) return std::nullopt;
  return window_manager_running(display);
}

}  // namespace platform::x11
