#include <SDL2/SDL.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

#include "base/log.hpp"
#include "platform/desktop.hpp"
#include "platform/event_loop.hpp"
#include "sdl_window.hpp"

namespace platform {
namespace {

constexpr std::string_view kSdlEventLoopLog = "platform::event_loop";

// Turns toolkit events into window events and remembers what the rules for
// synthetic keys need.
class ActiveLoop final : public ActiveEventLoop {
public:
  explicit ActiveLoop(std::uint32_t destroyed_event) : destroyed_event_(destroyed_event) {}

  base::Result<std::shared_ptr<Window>, Error> create_window(const WindowAttributes& attributes) override {
    auto window = sdl::SdlWindow::create(attributes, destroyed_event_);
    if (!window) return std::unexpected(window.error());
    windows_[(*window)->id()] = *window;
    return std::shared_ptr<Window>(*window);
  }
  void exit() override { exit_ = true; }
  bool exiting() const override { return exit_; }
  void set_wait_until(Instant instant) override { wait_until_ = instant; }

  void deliver_waiting_input(ApplicationHandler& handler) override;

  std::optional<Instant> take_wait_until() {
    auto instant = wait_until_;
    wait_until_.reset();
    return instant;
  }

  // Calls `visit(id, window)` for each live window, oldest first, until it
  // answers false; released windows are forgotten on the way. Returns whether
  // every window was visited.
  template <class Visit>
  bool each_window(Visit&& visit) {
    for (auto it = windows_.begin(); it != windows_.end();) {
      auto window = it->second.lock();
      if (!window) {
        it = windows_.erase(it);
        continue;
      }
      if (!visit(it->first, *window)) return false;
      ++it;
    }
    return true;
  }
  bool has_windows() {
    return !each_window([](WindowId, sdl::SdlWindow&) { return false; });
  }
  std::shared_ptr<sdl::SdlWindow> window(WindowId id) {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : it->second.lock();
  }

  // Keys seen going down while focused; a release of any other key was made by
  // the toolkit (it releases held keys when the focus leaves).
  std::set<SDL_Scancode> pressed_keys;
  // The toolkit re-presses held modifier keys when the focus arrives, in the same
  // tick as the focus event.
  std::optional<Uint32> focus_gained_at;

private:
  std::uint32_t destroyed_event_;
  std::map<WindowId, std::weak_ptr<sdl::SdlWindow>> windows_;
  bool exit_ = false;
  std::optional<Instant> wait_until_;
};

bool is_modifier(SDL_Scancode code) {
  return code == SDL_SCANCODE_LCTRL || code == SDL_SCANCODE_RCTRL || code == SDL_SCANCODE_LSHIFT ||
         code == SDL_SCANCODE_RSHIFT || code == SDL_SCANCODE_LALT || code == SDL_SCANCODE_RALT ||
         code == SDL_SCANCODE_LGUI || code == SDL_SCANCODE_RGUI || code == SDL_SCANCODE_MODE;
}

void deliver(ApplicationHandler& handler, ActiveLoop& loop, WindowId id, const WindowEvent& event) {
  if (loop.window(id) == nullptr) return;
  handler.window_event(loop, id, event);
}

void dispatch(const SDL_Event& e, ApplicationHandler& handler, ActiveLoop& loop, std::uint32_t wake_event,
              std::uint32_t destroyed_event) {
  if (e.type == wake_event) return;
  if (e.type == destroyed_event) {
    deliver(handler, loop, e.window.windowID, event::Destroyed{});
    return;
  }
  switch (e.type) {
    case SDL_QUIT:
      // The toolkit's answer to an interrupt or terminate signal, or to the last
      // window closing: every window is asked to close.
      loop.each_window([&](WindowId id, sdl::SdlWindow&) {
        if (loop.exiting()) return false;
        handler.window_event(loop, id, event::CloseRequested{});
        return true;
      });
      if (!loop.has_windows()) loop.exit();
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (auto window = loop.window(e.window.windowID)) {
            auto size = window->inner_size();
            deliver(handler, loop, e.window.windowID, event::Resized{size.width, size.height});
          }
          return;
        case SDL_WINDOWEVENT_CLOSE: deliver(handler, loop, e.window.windowID, event::CloseRequested{}); return;
        case SDL_WINDOWEVENT_EXPOSED:
          if (auto window = loop.window(e.window.windowID)) {
            window->request_redraw();
            deliver(handler, loop, e.window.windowID, event::Exposed{});
          }
          return;
        case SDL_WINDOWEVENT_FOCUS_GAINED: loop.focus_gained_at = e.window.timestamp; return;
        case SDL_WINDOWEVENT_FOCUS_LOST: loop.focus_gained_at.reset(); return;
        default: deliver(handler, loop, e.window.windowID, event::Other{}); return;
      }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool pressed = e.type == SDL_KEYDOWN;
      SDL_Scancode code = e.key.keysym.scancode;
      bool synthetic = false;
      if (pressed) {
        synthetic = is_modifier(code) && loop.focus_gained_at && *loop.focus_gained_at == e.key.timestamp;
        if (!synthetic) loop.pressed_keys.insert(code);
      } else {
        synthetic = loop.pressed_keys.erase(code) == 0;
      }
      deliver(handler, loop, e.key.windowID, event::KeyboardInput{pressed, synthetic});
      return;
    }
    case SDL_MOUSEMOTION:
      if (auto window = loop.window(e.motion.windowID)) {
        double scale = window->pixels_per_point();
        deliver(handler, loop, e.motion.windowID, event::CursorMoved{e.motion.x * scale, e.motion.y * scale});
      }
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      deliver(handler, loop, e.button.windowID, event::MouseInput{e.type == SDL_MOUSEBUTTONDOWN});
      return;
    case SDL_MOUSEWHEEL: deliver(handler, loop, e.wheel.windowID, event::MouseWheel{}); return;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: deliver(handler, loop, e.tfinger.windowID, event::Touch{}); return;
    default: return;
  }
}

Uint32 registered_events = 0;

}  // namespace

void ActiveLoop::deliver_waiting_input(ApplicationHandler& handler) {
  SDL_PumpEvents();
  // Window events stay queued (a resize or redraw must wait for the busy
  // call to end); the focus they report is noted now, since the rule for
  // synthetic keys reads it, and a close is answered now. The next pass reads
  // them again to the same effect.
  SDL_Event window_events[64];
  const int count = SDL_PeepEvents(window_events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count && !exit_; ++i) {
    const SDL_WindowEvent& w = window_events[i].window;
    if (w.event == SDL_WINDOWEVENT_FOCUS_GAINED) focus_gained_at = w.timestamp;
    if (w.event == SDL_WINDOWEVENT_FOCUS_LOST) focus_gained_at.reset();
    if (w.event == SDL_WINDOWEVENT_CLOSE) deliver(handler, *this, w.windowID, event::CloseRequested{});
  }
  // Input events are taken from the queue and handled as the next pass would.
  const std::pair<Uint32, Uint32> kinds[] = {{SDL_QUIT, SDL_QUIT},
                                             {SDL_KEYDOWN, SDL_KEYUP},
                                             {SDL_MOUSEMOTION, SDL_MOUSEWHEEL},
                                             {SDL_FINGERDOWN, SDL_FINGERMOTION},
                                             {destroyed_event_, destroyed_event_}};
  SDL_Event e;
  for (const auto& [first, last] : kinds) {
    while (!exit_ && SDL_PeepEvents(&e, 1, SDL_GETEVENT, first, last) == 1) {
      dispatch(e, handler, *this, 0, destroyed_event_);
    }
  }
}

void EventLoopProxy::wake() const {
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
  SDL_Event e{};
  e.type = event_type_;
  SDL_PushEvent(&e);
}

base::Result<EventLoop, Error> EventLoop::create() {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    return std::unexpected(Error{ErrorKind::Window, "an event loop already exists"});
  x11::prepare();
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
  // The CPU-drawn card presents through the plain window framebuffer. An
  // accelerated one would make a renderer that replaces the native window (and
  // so loses a preview's place inside its host window).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // This program is the screensaver: it must not keep the system's own screen
  // blanking from running (nor, in the preview, from starting).
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Any click ends a full-screen run, including the one that gives the focus.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return std::unexpected(Error{ErrorKind::Window, fmt::format("cannot start the window system: {}", SDL_GetError())});
  }
  // Keyboard input ends runs; text composition is never needed.
  SDL_StopTextInput();
  if (registered_events == 0) {
    registered_events = SDL_RegisterEvents(2);
    if (registered_events == static_cast<Uint32>(-1)) {
      registered_events = 0;
      SDL_Quit();
      return std::unexpected(Error{ErrorKind::Window, "cannot register the loop's events"});
    }
  }
  EventLoop loop(registered_events);
  loop.owns_video_ = true;
  return loop;
}

EventLoop::EventLoop(EventLoop&& other) noexcept : wake_event_(other.wake_event_), owns_video_(other.owns_video_) {
  other.owns_video_ = false;
}

EventLoop::~EventLoop() {
  if (owns_video_) SDL_Quit();
}

base::Result<void, Error> EventLoop::run(ApplicationHandler& handler) {
  const std::uint32_t destroyed_event = wake_event_ + 1;
  ActiveLoop loop(destroyed_event);
  handler.resumed(loop);
  Instant last_redraw{};
  SDL_Event e;
  while (!loop.exiting()) {
    while (!loop.exiting() && SDL_PollEvent(&e) != 0) dispatch(e, handler, loop, wake_event_, destroyed_event);
    if (loop.exiting()) break;
    loop.each_window([&](WindowId id, sdl::SdlWindow& window) {
      if (loop.exiting()) return false;
      if (window.take_redraw_request()) {
        last_redraw = std::chrono::steady_clock::now();
        handler.window_event(loop, id, event::RedrawRequested{});
      }
      return true;
    });
    if (loop.exiting()) break;
    loop.take_wait_until();
    handler.about_to_wait(loop);
    if (loop.exiting()) break;

    auto now = std::chrono::steady_clock::now();
    std::optional<Instant> deadline = loop.take_wait_until();
    bool redraw_pending = !loop.each_window(
        [](WindowId, sdl::SdlWindow& window) { return !window.redraw_requested(); });
    if (redraw_pending) {
      deadline = last_redraw + kMinimumWait;
      if (*deadline <= now) continue;
    } else if (deadline && *deadline < now + kMinimumWait) {
      deadline = now + kMinimumWait;
    }
    int got = 0;
    if (deadline) {
      auto wait = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
      int timeout = static_cast<int>(std::clamp<long long>(wait, 1, INT_MAX));
      got = SDL_WaitEventTimeout(&e, timeout);
    } else {
      got = SDL_WaitEvent(&e);
      if (got == 0)
        return std::unexpected(Error{ErrorKind::Window, fmt::format("waiting for events failed: {}", SDL_GetError())});
    }
    if (got != 0) dispatch(e, handler, loop, wake_event_, destroyed_event);
  }
  return {};
}

void set_cursor_visible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void attach_parent_console() {}

}  // namespace platform
