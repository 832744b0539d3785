/*
 * Holds one SDL window from creation to destruction, and for a window placed inside a foreign
 * parent also the watch on that parent. Instances come only from create, since the constructor is
 * private. Redraw requests just set a flag, which stays up until take_redraw_request collects it.
 */
#pragma once
// The toolkit window behind platform::Window.
#include <SDL2/SDL.h>

#include "base/result.hpp"
#include <memory>

#include "platform/event_loop.hpp"
#include "platform/window.hpp"
#include "x11_child.hpp"

namespace platform::sdl {

class SdlWindow final : public Window {
public:
  // `destroyed_event` is the event type posted when a parent window vanishes.
  [[nodiscard]] static base::Result<std::shared_ptr<SdlWindow>, Error> create(const WindowAttributes& attributes,
                                                                              std::uint32_t destroyed_event);
  ~SdlWindow() override;

  WindowId id() const override { return id_; }
  void set_visible(bool visible) override;
  void set_borderless_fullscreen() override;
  void request_redraw() override { redraw_requested_ = true; }
  PhysicalSize inner_size() const override;
  double scale_factor() const override;
  SDL_Window* sdl_window() const override { return window_; }

  // Reads and clears in one step: two request_redraw calls before it give one true, and the next
  // call gives false.
  bool take_redraw_request() {
    bool requested = redraw_requested_;
    redraw_requested_ = false;
    return requested;
  }
  bool redraw_requested() const { return redraw_requested_; }
  // Converts toolkit window coordinates to physical pixels.
  double pixels_per_point() const;

private:
  SdlWindow(SDL_Window* window) : window_(window), id_(SDL_GetWindowID(window)) {}

  SDL_Window* window_;
  WindowId id_;
  bool redraw_requested_ = false;
  bool parented_ = false;
  // Null without a parent, and also when starting the watch failed, since create then only logs a
  // warning and carries on.
  std::unique_ptr<x11::ParentWatch> parent_watch_;
};

}  // namespace platform::sdl
