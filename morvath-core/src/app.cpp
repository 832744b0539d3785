/*
 * Runs a window and its view from the event loop's callbacks. The resumed handler creates the
 * window hidden, makes the view for it, draws once and then shows the window; from there window
 * events resize, redraw or end the run, and about_to_wait picks the next wake time or asks for a
 * redraw. Failures are stored and end the loop. While a handler runs, a shared slot names the loop
 * and the App, so that long renderer work started inside it can still hand over input and learn
 * that the run must end.
 */
#include "morvath/app.hpp"

#include <cmath>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "morvath/timing.hpp"

namespace morvath {
namespace {
constexpr std::string_view kAppLog = "morvath_core::app";
}  // namespace

// Marks the App as inside a handler of `loop` for the call's duration; the
// outermost call clears the mark.
class App::InCall {
public:
  // Handlers nest when waiting input is delivered during a renderer call: the inner one finds the
  // loop already set and leaves the slot alone, so the outer call can go on asking after it
  // returns. The slot must be bound before it is tested, which the member order below ensures.
  InCall(App& app, platform::ActiveEventLoop& loop) : slot_(*app.in_call_), outer_(slot_.loop == nullptr) {
    if (outer_) slot_ = {&loop, &app};
  }
  ~InCall() {
    if (outer_) slot_ = {};
  }
  InCall(const InCall&) = delete;
  InCall& operator=(const InCall&) = delete;

private:
  LoopInCall& slot_;
  bool outer_;
};

// The check captures the slot, not this App, and finds the App through the mark at the moment it
// is asked.
RunEndCheck App::run_end_check() const {
  return [slot = in_call_] {
    // Outside a handler there is no loop to ask, so the run goes on.
    if (slot->loop == nullptr) return false;
    slot->app->show_window_if_overdue();
    // Only input and close events are handed over: their handlers never reach
    // the view, which is busy in the call that asks.
    slot->loop->deliver_waiting_input(*slot->app);
    return slot->loop->exiting();
  };
}

// The start time taken here is what the overdue test for showing the window counts from, so time
// spent before the window exists counts too.
App::App(Content content, std::uint64_t update_interval_ms, const base::Clock& clock, RendererFactories factories)
    : content_(std::move(content)),
      clock_(&clock),
      update_interval_ms_(update_interval_ms),
      factories_(std::move(factories)) {
  base::log::info(kAppLog, "Update interval: {} ms", update_interval_ms_);
  start_ = clock_->now();
}

App App::from_bytes(std::span<const std::uint8_t> bytes, std::uint64_t update_interval_ms) {
  return App(Content::from_bytes(bytes), update_interval_ms);
}

Result<App> App::from_file(std::string path, std::uint64_t update_interval_ms) {
  auto content = Content::from_file(std::move(path));
  if (!content) return std::unexpected(content.error());
  return App(std::move(*content), update_interval_ms);
}

// A later failure replaces the stored reason.
void App::fail(platform::ActiveEventLoop& loop, Error reason) {
  failure_ = std::move(reason);
  loop.exit();
}

void App::resumed(platform::ActiveEventLoop& loop) {
  // A repeated resume keeps the existing window and view.
  if (window_) return;
  const InCall in_call(*this, loop);
  Timing timing("Resume", *clock_);
  platform::WindowAttributes attributes;
  attributes.title = "Morvath";
  attributes.width = 800;
  attributes.height = 600;
  attributes.visible = false;
  // A parent with handle 0 counts as none, and the 800 by 600 window is made instead.
  if (preview_parent_ && preview_parent_->handle.value != 0) {
    attributes.width = preview_parent_->width;
    attributes.height = preview_parent_->height;
    attributes.size_is_physical = true;
    attributes.position = std::pair(0, 0);
    attributes.decorations = false;
    attributes.parent = preview_parent_->handle;
  }
  auto window = loop.create_window(attributes);
  if (!window) {
    base::log::error(kAppLog, "Window creation failed: {}", window.error().message);
    fail(loop, Error{ErrorKind::Platform, fmt::format("Window creation failed: {}", window.error().message)});
    return;
  }
  std::shared_ptr<platform::Window> shared = std::move(*window);
  if (full_screen_) shared->set_borderless_fullscreen();
  timing.phase("window creation");

  // Must be set before the view is made, because the factories carry it to the movie face; an
  // empty check would leave that face unable to ask.
  factories_.run_end = run_end_check();
  auto view = View::create(content_, shared, settings_, update_interval_ms_, *clock_, factories_, read_file_);
  if (!view) {
    base::log::error(kAppLog, "Renderer creation failed: {}", view.error().message);
    // Part of the window may already be on screen; end without a frame.
    window_ = std::move(shared);
    fail(loop, Error{ErrorKind::Renderer, fmt::format("Renderer creation failed: {}", view.error().message)});
    return;
  }
  timing.phase("renderer setup");
  timing.total();
  // Set before the first render, so that the run-end check can show an overdue window while that
  // render is still working.
  window_ = std::move(shared);
  view_.reset();
  view_.emplace(std::move(*view));

  // A face whose first frame may hold the loop for seconds (a movie's
  // scripts) is shown at once with its background: the screen is covered,
  // and a key reaches the window while the first frame is made.
  if (view_->shows_background_first()) {
    show_window();
    view_->draw_background();
  }
  if (auto rendered = view_->render(); rendered) {
    show_window();
    window_->request_redraw();
  } else {
    fail(loop, Error{ErrorKind::Renderer, fmt::format("Renderer preparation failed: {}", rendered.error().message)});
  }
}

// Stores no failure, unlike fail(): input is a normal end of the run.
void App::end_on_input(platform::ActiveEventLoop& loop, std::string_view reason) {
  base::log::info(kAppLog, "Exiting: {}", reason);
  loop.exit();
}

void App::window_event(platform::ActiveEventLoop& loop, platform::WindowId id, const platform::WindowEvent& event) {
  // While the window is still being set up there is no id to compare, so events pass.
  if (window_ && id != window_->id()) return;
  const InCall in_call(*this, loop);
  namespace ev = platform::event;
  std::visit(base::Overloaded{
                 [&](const ev::Resized& e) {
                   if (view_) view_->resize(e.width, e.height);
                 },
                 [&](const ev::CloseRequested&) {
                   base::log::info(kAppLog, "Window closed");
                   loop.exit();
                 },
                 [&](const ev::Destroyed&) {
                   base::log::info(kAppLog, "Window closed");
                   loop.exit();
                 },
                 [&](const ev::KeyboardInput& e) {
                   if (exit_on_input_ && !e.synthetic) end_on_input(loop, "key pressed");
                 },
                 [&](const ev::CursorMoved& e) {
                   if (!exit_on_input_) return;
                   // Distance is measured from the first position seen, not from the previous
                   // event, so slow drift adds up. With a first position of (100, 100), that event
                   // gives 0 and a later (103, 104) gives 5, which is compared with the limit.
                   if (!first_cursor_position_) first_cursor_position_ = std::pair(e.x, e.y);
                   double dx = e.x - first_cursor_position_->first;
                   double dy = e.y - first_cursor_position_->second;
                   if (std::hypot(dx, dy) > kMouseMoveLimit) end_on_input(loop, "mouse moved");
                 },
                 [&](const ev::MouseWheel&) {
                   if (exit_on_input_) end_on_input(loop, "mouse or touch input");
                 },
                 [&](const ev::MouseInput&) {
                   if (exit_on_input_) end_on_input(loop, "mouse or touch input");
                 },
                 [&](const ev::Touch&) {
                   if (exit_on_input_) end_on_input(loop, "mouse or touch input");
                 },
                 [&](const ev::RedrawRequested&) {
                   if (view_) {
                     if (auto rendered = view_->render(); !rendered) {
                       fail(loop, Error{ErrorKind::Renderer,
                                        fmt::format("Renderer preparation failed: {}", rendered.error().message)});
                     }
                   }
                   show_window();
                 },
                 [&](const ev::Exposed&) {
                   // The platform asks for the redraw that presents it.
                   if (view_) view_->picture_lost();
                 },
                 [&](const ev::Other&) {},
             },
             event);
}

void App::about_to_wait(platform::ActiveEventLoop& loop) {
  const InCall in_call(*this, loop);
  auto now = clock_->now();
  show_window_if_overdue();
  // Wakes the loop again while the window is hidden, so that the overdue test above is repeated
  // even if no event arrives.
  if (window_ && !window_shown_) loop.set_wait_until(now + kHiddenPoll);
  if (!view_) return;
  if (view_->preparing()) {
    auto last = view_->last_indicator_frame();
    // Paces the loading indicator by its last frame; before the first one the wait ends at once.
    // The redraw requested below is what polls the preparation, through render().
    loop.set_wait_until(last ? *last + kIndicatorFrame : now);
    if (window_) window_->request_redraw();
    return;
  }
  auto* renderer = view_->renderer();
  // A renderer that names its own next frame time takes precedence over the clock's update
  // schedule; without one the code below uses that schedule.
  auto wanted = renderer != nullptr ? renderer->next_frame_time() : std::nullopt;
  if (wanted) {
    if (now < *wanted) {
      loop.set_wait_until(*wanted);
    } else if (window_) {
      window_->request_redraw();
    }
    return;
  }
  // With the update due at 12.00 s and now at 11.75 s, the loop sleeps 0.25 s; at 12.00 s or later
  // nothing is left and a redraw is requested.
  auto left = view_->next_clock_update() - now;
  if (left > std::chrono::nanoseconds::zero()) {
    loop.set_wait_until(now + left);
  } else if (window_) {
    window_->request_redraw();
  }
}

// Called both between events and from the run-end check, so a long first frame does not keep the
// window hidden past the limit.
void App::show_window_if_overdue() {
  if (window_ && !window_shown_ && clock_->now() - start_ > kShowWindowAfter) show_window();
}

void App::show_window() {
  // Several paths call this; after the first showing it does nothing.
  if (window_shown_ || !window_) return;
  window_->set_visible(true);
  window_shown_ = true;
}

}  // namespace morvath
