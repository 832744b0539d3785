// The shell's face-file run with the time of day fixed, for display tests that
// compare what the window shows with a golden picture:
//   ostrel_fixed_clock_host <face file | built-in> <seconds since midnight, UTC>
// "built-in" plays the built-in movie, whose player reads the same fixed time.
// Run it with TZ=UTC so that local time is the given time. Frame pacing still
// follows the real monotonic clock.
#include <chrono>
#include <cstdio>
#include <string>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "morvath/app.hpp"
#include "morvath/content.hpp"
#include "morvath/renderer/swf/swf_renderer.hpp"
#include "morvath_windows/built_in_movie.hpp"
#include "morvath_windows/shell.hpp"
#include "platform/desktop.hpp"
#include "platform/event_loop.hpp"

namespace {

class FixedWallClock final : public base::Clock {
public:
  explicit FixedWallClock(Wall wall) : wall_(wall) {}
  Monotonic now() const override { return std::chrono::steady_clock::now(); }
  Wall wall_now() const override { return wall_; }

private:
  Wall wall_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: ostrel_fixed_clock_host <face file | built-in> <seconds since midnight>\n", stderr);
    return 2;
  }
  base::log::init_from_env();
  // 1 January 2026, 00:00 UTC, plus the given time of day.
  const base::Clock::Wall midnight{std::chrono::seconds(1767225600)};
  FixedWallClock clock(midnight + std::chrono::seconds(std::stoll(argv[2])));

  const std::string face = argv[1];
  auto content = face != "built-in"
                     ? morvath::Content::from_file(face)
                     : morvath::Content::native([&clock](const std::shared_ptr<platform::Window>& window,
                                                         const morvath::Settings& settings)
                                                    -> morvath::RendererResult<std::unique_ptr<morvath::ClockRenderer>> {
                         return OSTREL_TRY(morvath::renderer::swf::SwfRenderer::create(
                             morvath::windows::built_in_movie(), window, settings,
                             morvath::renderer::swf::window_gpu(), clock));
                       });
  if (!content) {
    std::fprintf(stderr, "Error: %s\n", content.error().c_str());
    return 1;
  }
  auto loop = platform::EventLoop::create();
  if (!loop) return 1;
  morvath::App app(std::move(*content), morvath::windows::kUpdateIntervalMs, clock);
  platform::set_cursor_visible(false);
  app.set_full_screen(true);
  app.set_exit_on_input(true);
  auto ran = loop->run(app);
  if (!ran || app.failure()) {
    std::fprintf(stderr, "Error: %s\n", !ran ? ran.error().message.c_str() : app.failure()->c_str());
    return 1;
  }
  return 0;
}
