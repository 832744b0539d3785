// The per-frame cost of the load table when nothing loads, as in the
// screensaver: the preload, frame-end and retire passes of one frame.
#include <benchmark/benchmark.h>

#include "core/player/builder.hpp"
#include "core/player/load_manager.hpp"
#include "core/player/player.hpp"
#include "one_frame_movie.hpp"

namespace load_manager_bench {

// One iteration: the three passes over an empty table, inside one update.
void BM_LoadManagerPasses(benchmark::State& state) {
  kestrune::PlayerHandle handle = kestrune::PlayerBuilder().with_movie(kestrune::testing::one_frame_movie(50)).build();
  auto player = kestrune::lock_player_or_die(*handle);
  const kestrune::WorkLimit limit = kestrune::WorkLimit::unbounded();
  player->with_context([&](kestrune::UpdateContext& context) {
    const kestrune::EngineHooks& hooks = context.hooks;
    for (auto _ : state) {
      benchmark::DoNotOptimize(hooks.run_preloads(context, limit));
      hooks.dispatch_pending_load_events(context);
      hooks.retire_finished_loaders(context);
    }
  });
}
BENCHMARK(BM_LoadManagerPasses);

}  // namespace load_manager_bench
