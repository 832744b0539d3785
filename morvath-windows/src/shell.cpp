#include "morvath_windows/shell.hpp"

#include <cstdio>
#include <cstdlib>

#include "base/log.hpp"
#include "gpu/device.hpp"
#include "morvath/app.hpp"
#include "morvath/renderer/gpu_context/driver_preload.hpp"
#include "morvath/renderer/gpu_context/window_image.hpp"
#include "morvath/timing.hpp"
#include "morvath_windows/command_line.hpp"
#include "morvath_windows/config_dialog.hpp"
#include "morvath_windows/registry_settings.hpp"
#include "platform/desktop.hpp"
#include "platform/event_loop.hpp"

namespace morvath::windows {
namespace {

constexpr std::string_view kShellLog = "morvath_windows";

void set_up_logging() {
  base::log::init_from_env();
  if (const char* path = std::getenv("MORVATH_LOG_FILE"); path != nullptr) {
    if (auto error = base::log::log_to_file(path)) {
      std::fputs(fmt::format("Cannot open log file {}: {}\n", path, *error).c_str(), stderr);
    }
  }
}

// The status of a run's end; a failure's reason goes to standard error.
int exit_status(const Result<void>& result) {
  if (result) return 0;
  std::fputs(fmt::format("Error: {}\n", result.error()).c_str(), stderr);
  return 1;
}

// Runs the loop with the app; a run that ended because the face could not be
// made or drawn is a failure, not a success. The process ends here, with the
// face still held: a face of hundreds of thousands of objects and drawings
// takes most of a second to free piece by piece, which would keep the user's
// key or the system's terminate signal waiting, while the system takes all of
// it back at once when the process ends (the window, the GPU's work in flight).
[[noreturn]] void run_loop(platform::EventLoop& loop, App& app) {
  Result<void> result;
  if (auto ran = loop.run(app); !ran) {
    result = std::unexpected(Error::from_platform(ran.error()));
  } else if (app.failure()) {
    result = std::unexpected(*app.failure());
  }
  const int status = exit_status(result);
  // What the devices would keep as they go is kept now.
  gpu::save_pipeline_caches();
  std::fflush(nullptr);
  std::_Exit(status);
}

Result<void> run_full_screen(std::span<const std::string> arguments, const BuiltInContent& built_in) {
  Timing timing("Shell");
  auto loop = platform::EventLoop::create();
  if (!loop) return std::unexpected(Error::from_platform(loop.error()));
  timing.phase("event loop creation");
  App app(built_in(), kUpdateIntervalMs);
  app.set_settings(run_settings(arguments));
  platform::set_cursor_visible(false);
  app.set_full_screen(true);
  app.set_exit_on_input(true);
  run_loop(*loop, app);
}

Result<void> run_preview(std::span<const std::string> arguments, const BuiltInContent& built_in) {
  auto loop = platform::EventLoop::create();
  if (!loop) return std::unexpected(Error::from_platform(loop.error()));
  App app(built_in(), kUpdateIntervalMs);
  app.set_settings(run_settings(arguments));
  const std::string& handle_text = arguments[1];
  std::optional<PreviewParent> parent;
  if (auto handle = parse_window_handle(handle_text)) {
    auto size = platform::native_window_client_size(platform::NativeWindowHandle{*handle});
    if (!size) {
      // The host's window is gone (or never was): a window of our own would
      // be one that nobody asked for and that input does not close.
      base::log::error(kShellLog, "Invalid preview window handle: {}", handle_text);
      return std::unexpected(Error{ErrorKind::Platform, fmt::format("No window has the handle {}", handle_text)});
    }
    parent = PreviewParent{platform::NativeWindowHandle{*handle}, std::max<std::uint32_t>(size->width, 1),
                           std::max<std::uint32_t>(size->height, 1)};
  }
  if (!parent) base::log::error(kShellLog, "Invalid preview window handle: {}", handle_text);
  app.set_preview_parent(parent);
  run_loop(*loop, app);
}

Result<void> run_settings_dialog() {
  Settings stored = load_settings(kProductName);
  // Saved from inside the dialog, so that a failure is shown there and the
  // user's edits stay on screen to try again or cancel.
  auto save = [](const Settings& edited) -> Result<void> {
    if (auto saved = save_settings(kProductName, edited); !saved) {
      base::log::error(kShellLog, "Cannot save settings: {}", saved.error().describe());
      return std::unexpected(Error{ErrorKind::Settings, saved.error().describe()});
    }
    return {};
  };
  auto edited = config_dialog::run(kProductName, kVersionText, kNoticeText, stored, save);
  if (!edited) {
    base::log::error(kShellLog, "Cannot show settings dialog: {}", edited.error());
    // The user asked for the dialog and got nothing: that is not a success.
    return std::unexpected(edited.error().within("Cannot show settings dialog"));
  }
  return {};
}

}  // namespace

Settings run_settings(std::span<const std::string> arguments) {
  return load_settings(kProductName).overridden_by(settings::apply_command_line(arguments));
}

Result<void> run_screensaver(std::span<const std::string> arguments, const BuiltInContent& built_in) {
  return run_full_screen(arguments, built_in);
}

int main(std::span<const std::string> arguments, const BuiltInContent& built_in) {
  platform::attach_parent_console();
  set_up_logging();
  std::span<const std::string> after_program = arguments.empty() ? arguments : arguments.subspan(1);

  Result<void> result;
  std::optional<std::string> first;
  if (!after_program.empty()) first = after_program[0];
  ModeChoice choice = choose_mode(first, path_exists);
  // The faces' drivers load beside the window system's start; the settings
  // dialog draws nothing with them.
  std::optional<renderer::gpu_context::DriverPreload> drivers;
  if (choice.mode != Mode::Settings) {
    renderer::gpu_context::choose_software_driver_threads();
    drivers.emplace();
  }
  switch (choice.mode) {
    case Mode::FullScreen: result = run_screensaver(after_program, built_in); break;
    case Mode::Settings: result = run_settings_dialog(); break;
    case Mode::Preview:
      if (after_program.size() < 2) {
        base::log::error(kShellLog, "Preview mode requires window handle");
        return 1;
      }
      result = run_preview(after_program, built_in);
      break;
    case Mode::File: {
      auto loop = platform::EventLoop::create();
      if (!loop) {
        result = std::unexpected(Error::from_platform(loop.error()));
        break;
      }
      auto app = App::from_file(choice.path, kUpdateIntervalMs);
      if (!app) {
        result = std::unexpected(app.error());
        break;
      }
      app->set_settings(run_settings(after_program));
      platform::set_cursor_visible(false);
      app->set_full_screen(true);
      app->set_exit_on_input(true);
      run_loop(*loop, *app);
    }
  }
  return exit_status(result);
}

}  // namespace morvath::windows
