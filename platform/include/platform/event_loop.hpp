#pragma once
// The window event loop: runs on the main thread, delivers window events to an
// application handler, and sleeps between events until the instant the handler
// asks for. Other threads wake it through a proxy.
#include <memory>
#include <string>

#include "base/result.hpp"
#include "platform/error.hpp"
#include "platform/window.hpp"

namespace platform {

class ApplicationHandler;

// What the handler may do with the running loop.
class ActiveEventLoop {
public:
  virtual ~ActiveEventLoop() = default;
  [[nodiscard]] virtual base::Result<std::shared_ptr<Window>, Error> create_window(
      const WindowAttributes& attributes) = 0;
  // Ends the run once the current handler call returns.
  virtual void exit() = 0;
  virtual bool exiting() const = 0;
  // Sleep until this instant (or the next event) after the current pass. Each
  // pass starts with no instant, that is, waiting for the next event; a later
  // call in one pass replaces an earlier one.
  virtual void set_wait_until(Instant instant) = 0;
  // Hands the handler the input and close events waiting now (keys, mouse,
  // touch, close and destroy requests), ahead of the next pass; every other
  // event stays queued for it. For a handler busy in one long call (a script
  // running up to its time limit) that must still answer the user.
  virtual void deliver_waiting_input(ApplicationHandler& handler) {}
};

class ApplicationHandler {
public:
  virtual ~ApplicationHandler() = default;
  // The loop is ready for windows; called once, before any window event.
  virtual void resumed(ActiveEventLoop& loop) = 0;
  virtual void window_event(ActiveEventLoop& loop, WindowId window, const WindowEvent& event) = 0;
  // The pending events have been handled and the loop is about to sleep.
  virtual void about_to_wait(ActiveEventLoop& loop) = 0;
};

// Wakes a loop from any thread. Waking a loop that has ended does nothing.
class EventLoopProxy {
public:
  void wake() const;

private:
  friend class EventLoop;
  explicit EventLoopProxy(std::uint32_t event_type) : event_type_(event_type) {}
  std::uint32_t event_type_;
};

class EventLoop {
public:
  // Starts the window system. One loop per process, made and run on the main
  // thread; every window it made must be released before the loop is.
  [[nodiscard]] static base::Result<EventLoop, Error> create();
  EventLoop(EventLoop&& other) noexcept;
  EventLoop& operator=(EventLoop&&) = delete;
  ~EventLoop();

  [[nodiscard]] base::Result<void, Error> run(ApplicationHandler& handler);
  EventLoopProxy create_proxy() const { return EventLoopProxy(wake_event_); }

  // The shortest sleep between two passes: an instant already in the past, or a
  // redraw asked for right after the last one, still sleeps this long, so that a
  // handler whose schedule collapses to zero cannot make the loop spin.
  static constexpr std::chrono::milliseconds kMinimumWait{1};

private:
  explicit EventLoop(std::uint32_t wake_event) : wake_event_(wake_event) {}
  std::uint32_t wake_event_ = 0;
  bool owns_video_ = false;
};

}  // namespace platform
