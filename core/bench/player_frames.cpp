// The cost of the frame clock itself: empty frames of a one-frame movie, as
// the screensaver runs them between redraws.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "one_frame_movie.hpp"

namespace player_frames_bench {

// 10,000 empty frames per iteration, each through a whole tick.
void BM_EmptyFrames(benchmark::State& state) {
  kestrune::PlayerHandle handle = kestrune::PlayerBuilder().with_movie(kestrune::testing::one_frame_movie(50)).build();
  auto player = kestrune::lock_player_or_die(*handle);
  const double frame_time = 1000.0 / player->frame_rate();
  constexpr int kFrames = 10'000;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) player->tick(frame_time);
    benchmark::DoNotOptimize(player->accumulated_time());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["time_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kFrames),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyFrames)->Unit(benchmark::kMillisecond);

// run_frame alone, without the tick around it.
void BM_RunFrame(benchmark::State& state) {
  kestrune::PlayerHandle handle = kestrune::PlayerBuilder().with_movie(kestrune::testing::one_frame_movie(50)).build();
  auto player = kestrune::lock_player_or_die(*handle);
  for (auto _ : state) player->run_frame();
}
BENCHMARK(BM_RunFrame);

}  // namespace player_frames_bench
