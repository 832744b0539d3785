/*
 * Records what the view and the application ask of windows, event loops and renderers, and answers
 * with whatever the test has set up. The fakes made along the way are owned by the code under
 * test, so their state sits in shared objects that the test holds as well. A test usually changes
 * those objects between calls and reads them afterwards, even when the renderer itself is gone.
 * Failures are asked for by setting a flag or an error beforehand.
 */
#pragma once
// Stand-ins for the window system and for face renderers, so that the view and
// the application can be driven without a display.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "support/renderer_error_printer.hpp"
#include "morvath/clock_renderer.hpp"
#include "morvath/renderer_factories.hpp"
#include "platform/event_loop.hpp"

namespace morvath::testing {

class FakeWindow final : public platform::Window {
public:
  platform::WindowId id() const override { return 7; }
  void set_visible(bool v) override {
    visible = v;
    ++visibility_changes;
  }
  void set_borderless_fullscreen() override { fullscreen = true; }
  void request_redraw() override { ++redraw_requests; }
  platform::PhysicalSize inner_size() const override { return {800, 600}; }
  double scale_factor() const override { return 1.0; }
  SDL_Window* sdl_window() const override { return nullptr; }

  bool visible = false;
  int visibility_changes = 0;
  bool fullscreen = false;
  int redraw_requests = 0;
};

class FakeLoop final : public platform::ActiveEventLoop {
public:
  base::Result<std::shared_ptr<platform::Window>, platform::Error> create_window(
      const platform::WindowAttributes& a) override {
    // Stored before the failure check, so a test can see what was asked for even when no window
    // comes of it.
    attributes = a;
    if (fail_window) return std::unexpected(platform::Error{platform::ErrorKind::Window, "no display"});
    // Kept under its own type and also handed out as a plain Window. Both pointers share one
    // object, so the test sees the calls made on it; a second creation replaces the pointer kept
    // here.
    window = std::make_shared<FakeWindow>();
    return std::shared_ptr<platform::Window>(window);
  }
  void exit() override { exited = true; }
  bool exiting() const override { return exited; }
  void set_wait_until(platform::Instant instant) override { wait_until = instant; }

  std::optional<platform::WindowAttributes> attributes;
  std::shared_ptr<FakeWindow> window;
  bool fail_window = false;
  bool exited = false;
  std::optional<platform::Instant> wait_until;
};

// Shared by a test and the renderers it hands out. It outlives them, and several renderers given
// the same log write into it one after the other.
struct RendererLog {
  std::vector<ClockTime> frames;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> resizes;
  // Returned as it stands by next_frame_time; rendering a frame does not move it on, so the test
  // must.
  std::optional<base::Clock::Monotonic> next_frame;
  std::optional<RendererError> frame_error;  // every frame fails with it while set
  // Called inside each frame, as a long script of the face would be.
  std::function<void()> during_frame;
  int pictures_lost = 0;
};

class FakeRenderer final : public ClockRenderer {
public:
  explicit FakeRenderer(std::shared_ptr<RendererLog> log) : log_(std::move(log)) {}
  RendererResult<void> render(const ClockTime& time) override {
    // The time is noted first, so a failing frame is counted too. The hook then runs before the
    // error is looked at, which lets it set or clear frame_error for this very frame.
    log_->frames.push_back(time);
    if (log_->during_frame) log_->during_frame();
    if (log_->frame_error) return std::unexpected(*log_->frame_error);
    return {};
  }
  void resize(std::uint32_t w, std::uint32_t h) override { log_->resizes.emplace_back(w, h); }
  std::optional<base::Clock::Monotonic> next_frame_time() const override { return log_->next_frame; }
  void picture_lost() override { ++log_->pictures_lost; }

private:
  std::shared_ptr<RendererLog> log_;
};

// A preparation that becomes ready (or fails) when told.
class FakePreparation final : public FacePreparation {
public:
  // The test's handle on a preparation that the code under test owns.
  struct Control {
    std::optional<Poll> result;  // NotReady while empty
    std::optional<base::Clock::Monotonic> indicator_frame;
    int polls = 0;
  };
  explicit FakePreparation(std::shared_ptr<Control> control) : control_(std::move(control)) {}
  Poll poll() override {
    ++control_->polls;
    if (!control_->result) return NotReady{};
    // A result is given out once. It is moved out and cleared, so later polls say NotReady again
    // until the test puts in another one.
    Poll out = std::move(*control_->result);
    control_->result.reset();
    return out;
  }
  std::optional<base::Clock::Monotonic> last_indicator_frame() const override { return control_->indicator_frame; }

private:
  std::shared_ptr<Control> control_;
};

// Factories whose SWF face is a FakeRenderer (or fails as told), and whose message
// card is a FakeRenderer too.
struct FakeFactories {
  // One log for each kind of face, so a test can tell whether the movie or the message card was
  // drawn.
  std::shared_ptr<RendererLog> swf_log = std::make_shared<RendererLog>();
  std::shared_ptr<RendererLog> message_log = std::make_shared<RendererLog>();
  std::shared_ptr<FakePreparation::Control> preparation = std::make_shared<FakePreparation::Control>();
  std::optional<RendererError> swf_error;
  std::optional<std::string> last_svg_text;
  std::optional<std::string> message_title;
  std::vector<std::string> message_details;
  RunEndCheck run_end;  // as the SWF face was given it

  // The factories hold a pointer to this object, so it must stay in place and outlive them.
  // Settings such as swf_error are read when a factory is called, not here, and may be changed
  // after make().
  RendererFactories make() {
    RendererFactories f;
    f.swf = [this](const SwfInput&, const RendererFactories::Window&, const Settings&,
                   const RunEndCheck& check) -> RendererResult<std::unique_ptr<ClockRenderer>> {
      // Kept even if the creation then fails, so the check can be called in both cases.
      run_end = check;
      if (swf_error) return std::unexpected(*swf_error);
      return std::make_unique<FakeRenderer>(swf_log);
    };
    f.svg = [this](std::string text, const Settings&,
                   const RendererFactories::Window&) -> RendererResult<std::unique_ptr<FacePreparation>> {
      last_svg_text = text;
      // Each preparation made here gets the same control, so a result set by the test goes to
      // whichever is polled first.
      return std::make_unique<FakePreparation>(preparation);
    };
    f.message = [this](const RendererFactories::Window&, std::string title,
                       std::vector<std::string> details) -> RendererResult<std::unique_ptr<ClockRenderer>> {
      message_title = title;
      message_details = std::move(details);
      return std::make_unique<FakeRenderer>(message_log);
    };
    return f;
  }
};

}  // namespace morvath::testing
