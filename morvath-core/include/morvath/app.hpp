#pragma once
// The application object the window event loop drives on the main thread: it
// makes the one window on the first resume, hands it to a View, turns window
// events into resizes, redraws and the end of the run, and decides before each
// wait when the loop must wake up again.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/clock.hpp"
#include "base/result.hpp"
#include "morvath/content.hpp"
#include "morvath/error.hpp"
#include "morvath/renderer_factories.hpp"
#include "morvath/settings.hpp"
#include "morvath/view.hpp"
#include "platform/event_loop.hpp"

namespace morvath {

// The screen-saver host's preview window and its inside size.
struct PreviewParent {
  platform::NativeWindowHandle handle;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
};

// A mouse that moves further than this from where it was first seen ends a run.
inline constexpr double kMouseMoveLimit = 10.0;
// The window is shown after its first frame, and at the latest this long
// after start, so that a face whose first frame takes long (its scripts, its
// shapes) still has a window that input can reach.
inline constexpr std::chrono::seconds kShowWindowAfter{1};
// While the window is hidden the loop checks this often whether to show it.
inline constexpr std::chrono::milliseconds kHiddenPoll{100};
// While a face is being prepared the loading indicator turns at this pace.
inline constexpr std::chrono::milliseconds kIndicatorFrame{16};

class App final : public platform::ApplicationHandler {
public:
  App(Content content, std::uint64_t update_interval_ms, const base::Clock& clock = base::SystemClock::instance(),
      RendererFactories factories = default_renderer_factories());

  // The built-in movie (always SWF).
  static App from_bytes(std::span<const std::uint8_t> bytes, std::uint64_t update_interval_ms);
  // A face file; fails with "Unsupported file format: ..." when its name gives no kind.
  [[nodiscard]] static Result<App> from_file(std::string path, std::uint64_t update_interval_ms);

  void set_preview_parent(std::optional<PreviewParent> parent) { preview_parent_ = parent; }
  void set_settings(const Settings& settings) { settings_ = settings; }
  void set_full_screen(bool on) { full_screen_ = on; }
  void set_exit_on_input(bool on) { exit_on_input_ = on; }
  void set_factories(RendererFactories factories) { factories_ = std::move(factories); }
  // Where face files are read from (the disk unless a test says otherwise).
  void set_file_reader(ReadFile read_file) { read_file_ = std::move(read_file); }

  void resumed(platform::ActiveEventLoop& loop) override;
  void window_event(platform::ActiveEventLoop& loop, platform::WindowId id,
                    const platform::WindowEvent& event) override;
  void about_to_wait(platform::ActiveEventLoop& loop) override;
  void show_window();
  // The fallback of showing the window once kShowWindowAfter has passed
  // without a first frame. Also reached from a long script's checks, so that input can
  // reach a window whose first frame a script holds.
  void show_window_if_overdue();

  // Why the run ended in failure (no window, no renderer, a failed preparation);
  // nothing when it ended as the user wanted.
  const std::optional<Error>& failure() const { return failure_; }
  bool window_shown() const { return window_shown_; }
  const View* view() const { return view_ ? &*view_ : nullptr; }
  const Settings& settings() const { return settings_; }

  // What the SWF face asks during a long script: the loop hands the App the
  // input waiting for the window, and the answer is whether the run must end.
  // Answers false outside the loop's calls into the App.
  RunEndCheck run_end_check() const;

private:
  // The running loop while it is inside one of the App's handlers.
  struct LoopInCall {
    platform::ActiveEventLoop* loop = nullptr;
    App* app = nullptr;
  };
  class InCall;
  void end_on_input(platform::ActiveEventLoop& loop, std::string_view reason);
  void fail(platform::ActiveEventLoop& loop, Error reason);

  std::optional<PreviewParent> preview_parent_;
  std::optional<std::pair<double, double>> first_cursor_position_;
  Content content_;
  std::optional<View> view_;
  const base::Clock* clock_;
  base::Clock::Monotonic start_;
  std::shared_ptr<platform::Window> window_;
  std::uint64_t update_interval_ms_;
  Settings settings_;
  bool full_screen_ = false;
  bool exit_on_input_ = false;
  bool window_shown_ = false;
  RendererFactories factories_;
  ReadFile read_file_ = read_text_file;
  std::optional<Error> failure_;
  std::shared_ptr<LoopInCall> in_call_ = std::make_shared<LoopInCall>();
};

}  // namespace morvath
