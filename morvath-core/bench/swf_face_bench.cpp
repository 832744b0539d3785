// What the SWF face costs: building the player for the built-in clock movie,
// the whole start-up on a window, and 1,000 frames of the face in a window on a
// private X server. Each frame runs one movie frame (the clock moves 20 ms, one
// frame at 50 fps) and draws it. Per frame: "user_cpu_ms" is the main thread's
// time in user space (the tick, the command list, its recording and the
// driver's front end), "system_cpu_ms" its time in the kernel (presenting to the
// X server, waiting), "process_cpu_ms" every thread (the software driver
// rasterises on threads of its own). The engine's own share, without any GPU,
// is BM_SwfFaceEngineFrame. BM_SwfFaceLongRun plays the face headless for a
// night (4,320,000 frames, 24 hours at 50 fps) or a shorter run, on a clock
// that moves 20 ms a frame, and reports the resident memory after the first
// 3,000 frames and at the end with the collector's counters. Run with
// MORVATH_LOG=morvath_core::timing=info to see the start-up lines.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <fstream>

#include "base/clock.hpp"
#include "base/log.hpp"
#include "core/player/player.hpp"
#include "morvath/renderer/swf/player.hpp"
#include "morvath/renderer/swf/swf_renderer.hpp"
#include "morvath_windows/built_in_movie.hpp"
#include "render/null_backend.hpp"
#include "support/virtual_display.hpp"

namespace {

using namespace morvath;
using namespace morvath::renderer::swf;
using namespace std::chrono_literals;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

double ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

struct CpuTimes {
  double user_ms = 0;
  double system_ms = 0;
  static CpuTimes of(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return {ms(usage.ru_utime), ms(usage.ru_stime)};
  }
  double total() const { return user_ms + system_ms; }
};

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One X server and toolkit for the whole program.
morvath::testing::VirtualDisplay& display() {
  static morvath::testing::VirtualDisplay display(kWidth, kHeight);
  return display;
}

void start_logging() {
  static const bool started = [] {
    base::log::init_from_env();
    return true;
  }();
  (void)started;
}

// The player alone, on a backend that draws nothing: what "player build" costs.
void BM_SwfPlayerBuild(benchmark::State& state) {
  auto movie = load_embedded(morvath::windows::built_in_movie());
  if (!movie) return state.SkipWithError(movie.error().message.c_str());
  const auto shared = std::make_shared<const kestrune::SwfMovie>(std::move(*movie));
  for (auto _ : state) {
    auto player = build_player(std::make_unique<render::NullRenderer>(render::ViewportDimensions{kWidth, kHeight, 1.0}),
                               {}, {kWidth, kHeight, 1.0}, shared);
    benchmark::DoNotOptimize(player);
  }
}
BENCHMARK(BM_SwfPlayerBuild)->Unit(benchmark::kMillisecond);

// The whole set-up on a window: load, GPU context, device, backend, player.
void BM_SwfFaceStartUp(benchmark::State& state) {
  start_logging();
  if (!display().available()) return state.SkipWithError("no virtual X server");
  auto window = morvath::testing::TestWindow::create(kWidth, kHeight);
  if (!window) return state.SkipWithError(SDL_GetError());
  for (auto _ : state) {
    auto renderer = SwfRenderer::create(morvath::windows::built_in_movie(), window, {});
    if (!renderer) return state.SkipWithError(renderer.error().message.c_str());
    benchmark::DoNotOptimize(renderer);
  }
}
BENCHMARK(BM_SwfFaceStartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SwfFaceFrame(benchmark::State& state) {
  if (!display().available()) return state.SkipWithError("no virtual X server");
  auto window = morvath::testing::TestWindow::create(kWidth, kHeight);
  if (!window) return state.SkipWithError(SDL_GetError());
  base::ManualClock clock;
  auto renderer = SwfRenderer::create(morvath::windows::built_in_movie(), window, {}, window_gpu(), clock);
  if (!renderer) return state.SkipWithError(renderer.error().message.c_str());
  // The first frame makes the pipelines and registers the shapes.
  clock.advance(20ms);
  (void)(*renderer)->render({});
  const CpuTimes thread_before = CpuTimes::of(RUSAGE_THREAD);
  const CpuTimes process_before = CpuTimes::of(RUSAGE_SELF);
  for (auto _ : state) {
    clock.advance(20ms);
    (void)(*renderer)->render({});
  }
  const CpuTimes thread_after = CpuTimes::of(RUSAGE_THREAD);
  const double frames = static_cast<double>(state.iterations());
  state.counters["user_cpu_ms"] = (thread_after.user_ms - thread_before.user_ms) / frames;
  state.counters["system_cpu_ms"] = (thread_after.system_ms - thread_before.system_ms) / frames;
  state.counters["process_cpu_ms"] = (CpuTimes::of(RUSAGE_SELF).total() - process_before.total()) / frames;
}
BENCHMARK(BM_SwfFaceFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1000);

// The engine's own work in a frame of the face, on a backend that draws
// nothing: the tick (one movie frame) and the walk of the stage into a command list.
void BM_SwfFaceEngineFrame(benchmark::State& state) {
  auto movie = load_embedded(morvath::windows::built_in_movie());
  if (!movie) return state.SkipWithError(movie.error().message.c_str());
  base::ManualClock clock;
  auto handle = build_player(std::make_unique<render::NullRenderer>(render::ViewportDimensions{kWidth, kHeight, 1.0}),
                             {}, {kWidth, kHeight, 1.0}, std::make_shared<const kestrune::SwfMovie>(std::move(*movie)),
                             clock);
  auto player = kestrune::lock_player_or_die(*handle);
  double tick_ms = 0;
  double draw_ms = 0;
  for (auto _ : state) {
    clock.advance(20ms);
    const double start = thread_cpu_ms();
    player->tick(20.0);
    const double ticked = thread_cpu_ms();
    player->render();
    tick_ms += ticked - start;
    draw_ms += thread_cpu_ms() - ticked;
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["tick_cpu_ms"] = tick_ms / frames;
  state.counters["command_list_cpu_ms"] = draw_ms / frames;
}
BENCHMARK(BM_SwfFaceEngineFrame)->Unit(benchmark::kMillisecond)->Iterations(1000);

// Resident memory of this process, in KiB.
double resident_kib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void BM_SwfFaceLongRun(benchmark::State& state) {
  auto movie = load_embedded(morvath::windows::built_in_movie());
  if (!movie) return state.SkipWithError(movie.error().message.c_str());
  // 2024-03-15 10:08:42.600 UTC: the run crosses midnight, so the date fields change.
  base::ManualClock clock(base::Clock::Wall(std::chrono::milliseconds(1710497322600)));
  clock.set_local_offset(1h);
  auto handle = build_player(std::make_unique<render::NullRenderer>(render::ViewportDimensions{kWidth, kHeight, 1.0}),
                             {}, {kWidth, kHeight, 1.0}, std::make_shared<const kestrune::SwfMovie>(std::move(*movie)),
                             clock);
  auto player = kestrune::lock_player_or_die(*handle);
  const auto frame = [&] {
    clock.advance(20ms);
    player->tick(20.0);
    player->render();
  };
  const std::int64_t frames = state.range(0);
  constexpr std::int64_t kWarmUp = 3000;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kWarmUp; ++i) frame();
    const double warm_kib = resident_kib();
    const std::size_t collections_before = player->heap_metrics().collections;
    // What is live, with the garbage of the frames so far collected.
    player->collect_all();
    const gc::Metrics warm = player->heap_metrics();
    for (std::int64_t i = kWarmUp; i < frames; ++i) frame();
    // Collections the run made by itself, apart from the two asked for here.
    const std::size_t collections_in_run = player->heap_metrics().collections - warm.collections;
    player->collect_all();
    const gc::Metrics end = player->heap_metrics();
    state.counters["rss_after_3000_kib"] = warm_kib;
    state.counters["rss_end_kib"] = resident_kib();
    state.counters["rss_growth_kib"] = resident_kib() - warm_kib;
    state.counters["heap_live_kib_after_3000"] = static_cast<double>(warm.live_bytes) / 1024.0;
    state.counters["heap_live_kib_end"] = static_cast<double>(end.live_bytes) / 1024.0;
    state.counters["heap_live_objects_end"] = static_cast<double>(end.live_objects);
    state.counters["heap_live_objects_after_3000"] = static_cast<double>(warm.live_objects);
    state.counters["collections_first_3000"] = static_cast<double>(collections_before);
    state.counters["collections_in_run"] = static_cast<double>(collections_in_run);
    state.counters["freed_objects"] = static_cast<double>(end.freed_objects);
  }
}
BENCHMARK(BM_SwfFaceLongRun)->Arg(50'000)->Arg(4'320'000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
