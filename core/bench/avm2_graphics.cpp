// AS3 Graphics natives on the root clip: a script that draws 10,000 lines
// and one rounded rectangle every frame, for 100 frames, without clearing
// (the drawing grows towards its command cap). Tessellation is not part of
// it: the drawing registers with a backend only when it is rendered.
// Goal: 2 ms a frame.
#include <benchmark/benchmark.h>

#include "core/avm2/context.hpp"
#include "core/avm2/globals/graphics.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "nested_clips.hpp"

namespace avm2_graphics_bench {

using namespace kestrune;
namespace graphics = avm2::globals::flash::display::graphics;

constexpr int kFrames = 100;
constexpr int kLinesPerFrame = 10000;

void BM_LinesAndARoundRectEachFrame(benchmark::State& state) {
  PlayerHandle handle = PlayerBuilder().with_movie(bench::nested_clips(1, "file:///nested_clips.swf")).build();
  auto player = lock_player_or_die(*handle);
  player->run_frame();
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      player->with_context([&](UpdateContext& context) {
        avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
        const DisplayObject root = *context.display_stage->get().children->child_at_depth(0);
        const avm2::Value receiver(
            avm2::Object(avm2::StageObject::for_display_object(cx, cx.avm2.classes().graphics, root)));
        if (frame == 0) (void)graphics::clear(cx, receiver, {});
        const avm2::Value style[] = {avm2::Value(2.0), avm2::Value(0xFF0000)};
        (void)graphics::line_style(cx, receiver, style);
        for (int i = 0; i < kLinesPerFrame; ++i) {
          const avm2::Value to[] = {avm2::Value(static_cast<double>(i % 640) + 0.5),
                                    avm2::Value(static_cast<double>((i * 7) % 480) - 0.25)};
          benchmark::DoNotOptimize(graphics::line_to(cx, receiver, to));
        }
        const avm2::Value rect[] = {avm2::Value(10.0), avm2::Value(10.0), avm2::Value(200.0), avm2::Value(100.0),
                                    avm2::Value(30.0), avm2::Value(20.0)};
        benchmark::DoNotOptimize(graphics::draw_round_rect(cx, receiver, rect));
      });
    }
  }
  state.counters["time_per_frame"] =
      benchmark::Counter(static_cast<double>(kFrames), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_LinesAndARoundRectEachFrame)->Unit(benchmark::kMillisecond);

}  // namespace avm2_graphics_bench
