// The event loop on the toolkit's display-less video driver: delivery order,
// redraw coalescing, waking from other threads, and the minimum sleep.
#include "platform/event_loop.hpp"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Notes each call in the trace before running the test's own callback, so the trace keeps the
// order of delivery whatever the callback does. Callbacks left unset are skipped.
class ScriptedHandler final : public ApplicationHandler {
public:
  std::function<void(ActiveEventLoop&)> on_resumed;
  std::function<void(ActiveEventLoop&, const WindowEvent&)> on_event;
  std::function<void(ActiveEventLoop&)> on_wait;
  std::vector<std::string> trace;

  void resumed(ActiveEventLoop& loop) override {
    trace.push_back("resumed");
    if (on_resumed) on_resumed(loop);
  }
  // Only these three kinds of event reach the trace; the others are still passed to on_event. The
  // window's id is ignored, as the tests use at most one window.
  void window_event(ActiveEventLoop& loop, WindowId, const WindowEvent& event) override {
    if (std::holds_alternative<event::RedrawRequested>(event)) trace.push_back("redraw");
    if (std::holds_alternative<event::CloseRequested>(event)) trace.push_back("close");
    if (std::holds_alternative<event::Exposed>(event)) trace.push_back("exposed");
    if (on_event) on_event(loop, event);
  }
  void about_to_wait(ActiveEventLoop& loop) override {
    trace.push_back("wait");
    if (on_wait) on_wait(loop);
  }
};

// Gives each test a fresh event loop on the dummy video driver, so no display is needed.
class EventLoopTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Must be set before the loop is created, because SDL reads it when its video part starts. The
    // final 1 replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto made = EventLoop::create();
    ASSERT_TRUE(made.has_value()) << made.error().message;
    loop_.emplace(std::move(*made));
  }
  // Releasing the loop here lets the next test make its own, since only one may exist at a time.
  void TearDown() override { loop_.reset(); }
  std::optional<EventLoop> loop_;
};

// The fixture's loop is still alive here, so a second create has to fail, and with this message.
TEST_F(EventLoopTest, OnlyOneLoopAtATime) {
  auto second = EventLoop::create();
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error().message, "an event loop already exists");
}

// Two requests are made before the loop first gets to deliver, and the trace must then hold a
// single redraw.
TEST_F(EventLoopTest, RedrawRequestsBeforeDeliveryMakeOneRedraw) {
  ScriptedHandler handler;
  std::shared_ptr<Window> window;
  int passes = 0;
  handler.on_resumed = [&](ActiveEventLoop& loop) {
    WindowAttributes attributes;
    attributes.visible = false;
    auto made = loop.create_window(attributes);
    ASSERT_TRUE(made.has_value()) << made.error().message;
    window = *made;
    window->request_redraw();
    window->request_redraw();
  };
  handler.on_wait = [&](ActiveEventLoop& loop) {
    if (++passes == 2) loop.exit();
    // The short wait brings on the second pass, which ends the loop, without needing an event.
    loop.set_wait_until(std::chrono::steady_clock::now() + 10ms);
  };
  ASSERT_TRUE(loop_->run(handler).has_value());
  ASSERT_GE(handler.trace.size(), 3u);
  EXPECT_EQ(handler.trace[0], "resumed");
  EXPECT_EQ(std::count(handler.trace.begin(), handler.trace.end(), "redraw"), 1);
  // The test sets no size, so this is the default size of the attributes, in pixels.
  EXPECT_EQ(window->inner_size(), (PhysicalSize{800, 600}));
}

TEST_F(EventLoopTest, AnExposedWindowHearsOfItAndIsRedrawn) {
  ScriptedHandler handler;
  std::shared_ptr<Window> window;
  int passes = 0;
  handler.on_resumed = [&](ActiveEventLoop& loop) {
    WindowAttributes attributes;
    attributes.visible = false;
    auto made = loop.create_window(attributes);
    ASSERT_TRUE(made.has_value()) << made.error().message;
    window = *made;
  };
  // The first pass posts an exposure as the toolkit would, the second follows its delivery, and
  // the third ends the loop. The expected trace stops at the second wait, so what comes after it
  // is not checked.
  handler.on_wait = [&](ActiveEventLoop& loop) {
    if (++passes == 1) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = SDL_WINDOWEVENT_EXPOSED;
      e.window.windowID = static_cast<Uint32>(window->id());
      SDL_PushEvent(&e);
    }
    if (passes == 3) loop.exit();
    loop.set_wait_until(std::chrono::steady_clock::now() + 10ms);
  };
  ASSERT_TRUE(loop_->run(handler).has_value());
  const std::vector<std::string> expected{"resumed", "wait", "exposed", "redraw", "wait"};
  // Checked first and fatally, because the comparison below reads five entries.
  ASSERT_GE(handler.trace.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(handler.trace.begin(), handler.trace.begin() + 5), expected);
}

// Each pass asks to wait until a second ago. The loop must still sleep a little each time rather
// than spin: at a millisecond or more per pass, 100 ms allows about 100 passes, and the limit of
// 110 leaves some slack.
TEST_F(EventLoopTest, PastDeadlinesStillSleepTheMinimum) {
  ScriptedHandler handler;
  int passes = 0;
  auto start = std::chrono::steady_clock::now();
  handler.on_wait = [&](ActiveEventLoop& loop) {
    ++passes;
    if (std::chrono::steady_clock::now() - start >= 100ms) {
      loop.exit();
    } else {
      loop.set_wait_until(std::chrono::steady_clock::now() - 1s);
    }
  };
  ASSERT_TRUE(loop_->run(handler).has_value());
  // At least a millisecond per pass: a spinning loop would make many thousands.
  EXPECT_LE(passes, 110);
}

// The first pass asks for 120 s and then for 40 ms, and the time between the two passes shows
// which request was followed.
TEST_F(EventLoopTest, WaitsUntilTheInstantAskedFor) {
  ScriptedHandler handler;
  std::vector<std::chrono::steady_clock::time_point> passes;
  handler.on_wait = [&](ActiveEventLoop& loop) {
    passes.push_back(std::chrono::steady_clock::now());
    if (passes.size() == 2) {
      loop.exit();
    } else {
      loop.set_wait_until(passes.back() + 120s);
      loop.set_wait_until(passes.back() + 40ms);  // the later call of a pass wins
    }
  };
  ASSERT_TRUE(loop_->run(handler).has_value());
  ASSERT_EQ(passes.size(), 2u);
  // The toolkit's timer counts whole milliseconds, so the wake may come a tick
  // early. A wake at the first call's instant would be minutes late: no load
  // delays the asked one that long.
  EXPECT_GE(passes[1] - passes[0], 38ms);
  // Sixty seconds lies far above the 40 ms asked for last and well below the 120 s asked for
  // first, so a slow machine does not fail the test but following the wrong request does.
  EXPECT_LT(passes[1] - passes[0], 60s);
}

// No pass sets a wait deadline, so the loop sits waiting until the other thread wakes it through
// the proxy.
TEST_F(EventLoopTest, ProxyWakesALoopWaitingForEvents) {
  ScriptedHandler handler;
  auto proxy = loop_->create_proxy();
  int passes = 0;
  // These flags are shared between the loop's thread and the waker, hence atomic.
  std::atomic<bool> woke{false};
  std::atomic<bool> done{false};
  std::atomic<bool> forced{false};
  std::thread waker;
  handler.on_resumed = [&](ActiveEventLoop&) {
    waker = std::thread([&] {
      std::this_thread::sleep_for(30ms);
      // Set before the wake, so the pass that the wake brings on already sees it and ends the
      // loop.
      woke = true;
      proxy.wake();
      // If waking did not work the test must still end: after a minute the
      // loop is ended another way, and the test fails.
      const auto deadline = std::chrono::steady_clock::now() + 60s;
      while (!done && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
      if (!done) {
        // Marks the fallback before posting the quit, so a loop ended this way is told apart from
        // one ended by the wake.
        forced = true;
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
      }
    });
  };
  handler.on_wait = [&](ActiveEventLoop& loop) {
    // The first pass comes before any waiting, so it does not count. Asking for woke as well keeps
    // a pass caused by some other event from ending the loop early.
    if (++passes >= 2 && woke) loop.exit();
  };
  ASSERT_TRUE(loop_->run(handler).has_value());
  // Releases the waker from its minute of watching; it looks every 20 ms, so the join is short.
  // The join must come before the test returns, as the thread uses its local variables.
  done = true;
  waker.join();
  EXPECT_FALSE(forced) << "the wake did not end the wait";
  EXPECT_EQ(std::count(handler.trace.begin(), handler.trace.end(), "close"), 0);
}

}  // namespace
}  // namespace platform
