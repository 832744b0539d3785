// The cost of the frame clock itself: empty frames of a one-frame movie, as
// the screensaver runs them between redraws.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/player/builder.hpp"
#include "core/player/player.hpp"

namespace {

std::shared_ptr<const kestrune::SwfMovie> one_frame_movie() {
  auto movie = std::make_shared<kestrune::SwfMovie>();
  movie->header.header.version = 10;
  movie->header.header.num_frames = 1;
  movie->header.header.frame_rate = swf::Fixed8::from_raw(50 * 256);
  movie->data = {0x00, 0x00};  // the End tag
  return movie;
}

// 10,000 empty frames per iteration, each through a whole tick.
void BM_EmptyFrames(benchmark::State& state) {
  kestrune::PlayerHandle handle =
      kestrune::PlayerBuilder().with_movie(one_frame_movie()).build();
  auto player = kestrune::lock_player_or_die(*handle);
  const double frame_time = 1000.0 / player->frame_rate();
  constexpr int kFrames = 10'000;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) player->tick(frame_time);
    benchmark::DoNotOptimize(player->accumulated_time());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["time_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kFrames), benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyFrames)->Unit(benchmark::kMillisecond);

// run_frame alone, without the tick around it.
void BM_RunFrame(benchmark::State& state) {
  kestrune::PlayerHandle handle =
      kestrune::PlayerBuilder().with_movie(one_frame_movie()).build();
  auto player = kestrune::lock_player_or_die(*handle);
  for (auto _ : state) player->run_frame();
}
BENCHMARK(BM_RunFrame);

}  // namespace
