#include "sdl_window.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "base/log.hpp"
#include "x11_window_manager.hpp"

namespace platform {

std::optional<PhysicalSize> native_window_client_size(NativeWindowHandle handle) {
  auto size = x11::client_size(handle.value);
  if (!size) return std::nullopt;
  return PhysicalSize{size->first, size->second};
}

}  // namespace platform

namespace platform::sdl {
namespace {

constexpr std::string_view kSdlWindowLog = "platform::window";

int clamp_int(std::uint32_t value) { return static_cast<int>(std::min<std::uint32_t>(value, 1u << 16)); }

}  // namespace

base::Result<std::shared_ptr<SdlWindow>, Error> SdlWindow::create(const WindowAttributes& attributes,
                                                                  std::uint32_t destroyed_event) {
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
  // A child is shown only once it sits inside its parent.
  if (!attributes.visible || attributes.parent) flags |= SDL_WINDOW_HIDDEN;
  if (!attributes.decorations) flags |= SDL_WINDOW_BORDERLESS;
  int x = SDL_WINDOWPOS_UNDEFINED;
  int y = SDL_WINDOWPOS_UNDEFINED;
  if (attributes.position && !attributes.parent) {
    x = attributes.position->first;
    y = attributes.position->second;
  }
  int width = clamp_int(std::max<std::uint32_t>(attributes.width, 1));
  int height = clamp_int(std::max<std::uint32_t>(attributes.height, 1));
  // GPU faces make a Vulkan surface on the window, which the toolkit allows only
  // for windows made for it; without a Vulkan loader the window is made without.
  SDL_Window* window = SDL_CreateWindow(attributes.title.c_str(), x, y, width, height, flags | SDL_WINDOW_VULKAN);
  if (window == nullptr) {
    base::log::debug(kSdlWindowLog, "No Vulkan window ({}), making a plain one", SDL_GetError());
    window = SDL_CreateWindow(attributes.title.c_str(), x, y, width, height, flags);
  }
  if (window == nullptr)
    return std::unexpected(Error{ErrorKind::Window, fmt::format("cannot create window: {}", SDL_GetError())});
  std::shared_ptr<SdlWindow> result(new SdlWindow(window));
  if (attributes.size_is_physical) {
    // The toolkit sizes windows in points; where a point is not a pixel, ask
    // again for the size that gives the pixels wanted.
    double scale = result->pixels_per_point();
    if (scale > 0.0 && scale != 1.0) {
      SDL_SetWindowSize(window, std::max(1, static_cast<int>(width / scale)),
                        std::max(1, static_cast<int>(height / scale)));
    }
  }
  if (attributes.parent) {
    result->parented_ = true;
    int px = attributes.position ? attributes.position->first : 0;
    int py = attributes.position ? attributes.position->second : 0;
    if (auto moved = x11::reparent(window, attributes.parent->value, px, py); !moved) {
      return std::unexpected(
          Error{ErrorKind::Window, fmt::format("cannot place the window in its parent: {}", moved.error())});
    }
    auto watch = x11::ParentWatch::start(attributes.parent->value, result->id_, destroyed_event);
    if (!watch) {
      base::log::warn(kSdlWindowLog, "Cannot watch the parent window: {}", watch.error());
    } else {
      result->parent_watch_ = std::move(*watch);
    }
    if (attributes.visible) SDL_ShowWindow(window);
  }
  return result;
}

SdlWindow::~SdlWindow() {
  void* display = parented_ ? x11::display_of(window_) : nullptr;
  if (parent_watch_ && parent_watch_->parent_gone()) {
    // Our window went with its parent. The toolkit hides a window before
    // destroying it and waits for the server to confirm the unmap, which never
    // comes for a window that no longer exists.
    x11::sync(display);
    x11::note_unmapped(window_);
  }
  parent_watch_.reset();
  SDL_DestroyWindow(window_);
  x11::sync(display);
}

void SdlWindow::set_visible(bool visible) {
  if (visible) {
    SDL_ShowWindow(window_);
  } else {
    SDL_HideWindow(window_);
  }
}

void SdlWindow::set_borderless_fullscreen() {
  int display = SDL_GetWindowDisplayIndex(window_);
  SDL_Rect bounds;
  if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
    // Without a window manager nobody acts on the full-screen request, so the
    // window is also placed over the whole monitor itself.
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
  }
  // With no window manager nobody answers the request either, and the toolkit,
  // waiting for an answer, holds up every showing of the window by a tenth of a
  // second: the window placed over the monitor is all there is to have.
  if (x11::window_manager_running(window_) == false) {
    base::log::debug(kSdlWindowLog, "No window manager: the window covers the monitor itself");
    return;
  }
  if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    base::log::warn(kSdlWindowLog, "Cannot make the window full screen: {}", SDL_GetError());
  }
}

PhysicalSize SdlWindow::inner_size() const {
  int w = 0;
  int h = 0;
  SDL_GetWindowSizeInPixels(window_, &w, &h);
  return PhysicalSize{static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
}

double SdlWindow::pixels_per_point() const {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  auto pixels = inner_size();
  if (w <= 0) return 1.0;
  return static_cast<double>(pixels.width) / static_cast<double>(w);
}

double SdlWindow::scale_factor() const {
  double factor = pixels_per_point();
  return factor > 0.0 ? factor : 1.0;
}

}  // namespace platform::sdl
