// AS3 display-object geometry natives on a clip five levels below the root:
// 100,000 rounds of writing x and y, reading them back and mapping a point
// to the stage with localToGlobal.
// Goal: one run of 100,000 rounds under 20 ms.
#include <benchmark/benchmark.h>

#include "core/avm2/context.hpp"
#include "core/avm2/globals/display_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "nested_clips.hpp"

namespace avm2_display_geometry_bench {

using namespace kestrune;
namespace natives = avm2::globals::flash::display::display_object_natives;

constexpr std::uint8_t kLevels = 5;
constexpr int kRounds = 100000;

// One run per mutation, as a frame's scripts run: the points made are
// collected between runs.
void run_rounds(benchmark::State& state, bool with_local_to_global) {
  PlayerHandle handle = PlayerBuilder().with_movie(bench::nested_clips(kLevels, "file:///nested_clips.swf")).build();
  auto player = lock_player_or_die(*handle);
  player->run_frame();
  for (auto _ : state) {
    // An update as a script's run is one: its garbage is collected by the
    // collection debt it leaves, paid at the update's end.
    player->apply_update([&](UpdateContext& context) {
      avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
      DisplayObject leaf = *context.display_stage->get().children->child_at_depth(0);
      while (leaf.get().children && leaf.get().children->child_at_depth(1))
        leaf = *leaf.get().children->child_at_depth(1);
      const auto target = avm2::Object::from_handle(leaf.get().avm2_object);
      const avm2::Value point_args[] = {avm2::Value(3.5), avm2::Value(-2.25)};
      const auto point = avm2::ClassObject::construct(cx, cx.avm2.classes().point, point_args);
      if (!target || !point) {
        state.SkipWithError("the nested clips or the point were not built");
        return;
      }
      const avm2::Value receiver(*target);
      double sum = 0;
      for (int i = 0; i < kRounds; ++i) {
        const avm2::Value x[] = {avm2::Value(static_cast<double>(i % 640) + 0.25)};
        const avm2::Value y[] = {avm2::Value(static_cast<double>(i % 480) - 0.5)};
        (void)natives::set_x(cx, receiver, x);
        (void)natives::set_y(cx, receiver, y);
        sum += natives::get_x(cx, receiver, {})->expect_f64() + natives::get_y(cx, receiver, {})->expect_f64();
        if (!with_local_to_global) continue;
        const avm2::Value args[] = {*point};
        benchmark::DoNotOptimize(natives::local_to_global(cx, receiver, args));
      }
      benchmark::DoNotOptimize(sum);
    });
  }
}
void BM_PositionWritesReadsAndLocalToGlobal(benchmark::State& state) { run_rounds(state, true); }
BENCHMARK(BM_PositionWritesReadsAndLocalToGlobal)->Unit(benchmark::kMillisecond);
// The same without localToGlobal: the share of the position natives.
void BM_PositionWritesAndReads(benchmark::State& state) { run_rounds(state, false); }
BENCHMARK(BM_PositionWritesAndReads)->Unit(benchmark::kMillisecond);

}  // namespace avm2_display_geometry_bench
