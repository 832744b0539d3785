// Stage3D natives called from script on the test renderer's context: 1,000
// setProgramConstantsFromMatrix (transposed, as programs read rows) and
// drawTriangles pairs per run, as one frame of a movie would send them, the
// context writing its line for each. Goal: one run under 2 ms.
#include <benchmark/benchmark.h>

#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "as3_document_run.hpp"
#include "preload_fixture.hpp"
#include "render/recording_backend.hpp"

namespace avm2_context3d_bench {

using namespace kestrune;

void BM_Context3DConstantsAndDraw(benchmark::State& state) {
  const auto movie = test::load_movie(OSTREL_BENCH_CONTEXT3D_SWF);
  if (!movie) {
    state.SkipWithError("the benchmark's movie cannot be read");
    return;
  }
  auto backend = std::make_unique<render::testing::RecordingRenderBackend>();
  const auto log = backend->context3d_log();
  PlayerHandle handle = PlayerBuilder().with_movie(movie).with_render_backend(std::move(backend)).build();
  auto player = lock_player_or_die(*handle);
  player->run_frame();
  for (auto _ : state) {
    // One update, as a frame's script runs, with its collection debt paid.
    player->apply_update([&](UpdateContext& context) {
      const auto called = bench::call_document_run(context, state);
      if (!called) return;
      const auto& pairs = *called;
      if (!pairs || !pairs->is_integer() || pairs->as_integer() != 1000) {
        state.SkipWithError("run() did not send its 1,000 pairs");
        return;
      }
    });
    // The context's lines of this run, kept no longer than the run.
    log->lines.clear();
  }
}
BENCHMARK(BM_Context3DConstantsAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace avm2_context3d_bench
