// The shell with the time of day fixed, for display tests that compare what
// the window shows with a golden picture. Two forms:
//   ostrel_fixed_clock_host <face file> <seconds since midnight, UTC>
//     the face-file run of that file on 1 January 2026 at that time (run it
//     with TZ=UTC so that local time is the given time);
//   ostrel_fixed_clock_host --shell <ms since the epoch> <UTC offset, minutes> [arguments...]
//     the whole shell (/s, /p <window>, the settings options) playing the
//     built-in movie, whose player reads that instant and zone;
//   ostrel_fixed_clock_host --shell-first-frame <ms since the epoch> <UTC offset, minutes> [arguments...]
//     the same, drawing only its first frame and the one after it, so that
//     the window keeps what the start showed.
// SIGUSR1 moves the fixed time one second on. Frame pacing still follows the
// real monotonic clock.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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

std::atomic<int> g_seconds_on{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

void one_second_on(int) { g_seconds_on.fetch_add(1, std::memory_order_relaxed); }

class FixedWallClock final : public base::Clock {
public:
  FixedWallClock(Wall wall, std::optional<std::chrono::seconds> offset) : wall_(wall), offset_(offset) {}
  Monotonic now() const override { return std::chrono::steady_clock::now(); }
  Wall wall_now() const override { return wall_ + std::chrono::seconds(g_seconds_on.load(std::memory_order_relaxed)); }
  std::chrono::seconds local_offset() const override { return offset_ ? *offset_ : base::Clock::local_offset(); }

private:
  Wall wall_;
  std::optional<std::chrono::seconds> offset_;
};

// A face that draws its first frame (while the window is still hidden) and
// the frame after it (for the window just shown), then nothing more: what the
// window then keeps is what the start put there.
class FirstFrameOnly final : public morvath::ClockRenderer {
public:
  explicit FirstFrameOnly(std::unique_ptr<morvath::ClockRenderer> inner) : inner_(std::move(inner)) {}
  morvath::RendererResult<void> render(const morvath::ClockTime& time) override {
    if (calls_ >= 2) return {};
    ++calls_;
    return inner_->render(time);
  }
  void resize(std::uint32_t width, std::uint32_t height) override { inner_->resize(width, height); }
  std::optional<base::Clock::Monotonic> next_frame_time() const override {
    return calls_ >= 2 ? std::nullopt : inner_->next_frame_time();
  }

private:
  std::unique_ptr<morvath::ClockRenderer> inner_;
  int calls_ = 0;
};

int run_face_file(const std::string& face, const FixedWallClock& clock) {
  auto content = morvath::Content::from_file(face);
  if (!content) {
    std::fprintf(stderr, "Error: %s\n", content.error().message.c_str());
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
    std::fprintf(stderr, "Error: %s\n", !ran ? ran.error().message.c_str() : app.failure()->message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGUSR1, one_second_on);
  const std::vector<std::string> arguments(argv, argv + argc);
  if (argc >= 4 && (arguments[1] == "--shell" || arguments[1] == "--shell-first-frame")) {
    const bool first_frame_only = arguments[1] == "--shell-first-frame";
    const FixedWallClock clock(base::Clock::Wall(std::chrono::milliseconds(std::stoll(arguments[2]))),
                               std::chrono::minutes(std::stoll(arguments[3])));
    std::vector<std::string> shell{arguments[0]};
    shell.insert(shell.end(), arguments.begin() + 4, arguments.end());
    return morvath::windows::main(shell, [&clock, first_frame_only] {
      return morvath::Content::native(
          [&clock, first_frame_only](
              const std::shared_ptr<platform::Window>& window,
              const morvath::Settings& settings) -> morvath::RendererResult<std::unique_ptr<morvath::ClockRenderer>> {
            std::unique_ptr<morvath::ClockRenderer> face = OSTREL_TRY(morvath::renderer::swf::SwfRenderer::create(
                morvath::windows::built_in_movie(), window, settings, morvath::renderer::swf::window_gpu(), clock));
            if (first_frame_only) return std::make_unique<FirstFrameOnly>(std::move(face));
            return face;
          });
    });
  }
  if (argc != 3) {
    std::fputs(
        "usage: ostrel_fixed_clock_host <face file> <seconds since midnight>\n"
        "       ostrel_fixed_clock_host --shell <ms since the epoch> <UTC offset in minutes> [arguments...]\n"
        "       ostrel_fixed_clock_host --shell-first-frame <ms since the epoch> <UTC offset in minutes> "
        "[arguments...]\n",
        stderr);
    return 2;
  }
  base::log::init_from_env();
  // 1 January 2026, 00:00 UTC, plus the given time of day.
  const base::Clock::Wall midnight{std::chrono::seconds(1767225600)};
  return run_face_file(arguments[1],
                       FixedWallClock(midnight + std::chrono::seconds(std::stoll(arguments[2])), std::nullopt));
}
