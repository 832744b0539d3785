// Engine CPU of drawing the clock face: the built-in movie played to its
// first frames, then its display list walked into a command list 1,000 times
// per iteration (the walk, the transforms, the shapes' handles and the
// commands; the backend is the null one, so no GPU work is measured here).
#include <benchmark/benchmark.h>

#include <cmath>

#include "base/file.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "render/null_backend.hpp"
#include "swf/container.hpp"
#include "base/testing/paths.hpp"

namespace display_render_bench {

using namespace kestrune;

std::shared_ptr<const SwfMovie> clock_face() {
  auto bytes = base::read_file_bounded(OSTREL_CLOCK_FACE_SWF, swf::read::MAX_DECOMPRESSED_LEN);
  if (!bytes) return nullptr;
  auto movie = SwfMovie::from_data(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                                   "file:///clock_face.swf");
  if (!movie) return nullptr;
  return std::make_shared<const SwfMovie>(std::move(*movie));
}

void BM_ClockFaceCommandList(benchmark::State& state) {
  const auto movie = clock_face();
  if (!movie) {
    state.SkipWithError("the built-in clock face cannot be read");
    return;
  }
  render::NullRenderer backend({550, 400, 1.0});
  std::size_t commands = 0;
  const auto count = [&](const render::CommandList& list, const std::vector<render::BitmapCacheEntry>&) {
    commands = list.commands().size();
  };
  PlayerHandle handle = PlayerBuilder()
                            .with_movie(movie)
                            .with_viewport_dimensions(550, 400, 1.0)
                            .with_renderer(display_object::render_seam(backend, {}, count))
                            .build();
  auto player = lock_player_or_die(*handle);
  for (int frame = 0; frame < 3; ++frame) player->run_frame();
  constexpr int kFrames = 1000;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) player->render();
    benchmark::DoNotOptimize(commands);
  }
  state.counters["commands"] = static_cast<double>(commands);
  state.counters["time_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * kFrames),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ClockFaceCommandList)->Unit(benchmark::kMillisecond);

}  // namespace display_render_bench
