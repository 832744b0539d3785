// The AS3 child list natives on one container of 10,000 script sprites:
// every child added, moved by setChildIndex and removed again; and
// getObjectsUnderPoint over 10,000 drawn shapes, half of them under the point.
// Goals: the add, move and remove round under 20 ms; the point query under 5 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/avm2/context.hpp"
#include "core/avm2/globals/display_containers.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/display_object/graphic.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "nested_clips.hpp"

namespace avm2_display_containers_bench {

using namespace kestrune;
namespace natives = avm2::globals::flash::display::display_object_container;

// Calls the container natives directly from C++ on display objects made in a running player. A
// shared helper builds the player from a small movie, runs one frame and passes on a script
// context. Each benchmark constructs its container and children in that context and keeps its
// whole timed loop inside the one call. The container itself is never added to a parent.
constexpr int kChildren = 10000;

template <class F>
void in_player(F&& f) {
  PlayerHandle handle = PlayerBuilder().with_movie(bench::nested_clips(1, "file:///containers.swf")).build();
  auto player = lock_player_or_die(*handle);
  player->run_frame();
  // The script context is local to this callback, so f has to finish all its work, timed loop
  // included, before it returns.
  player->with_context([&](UpdateContext& context) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    f(cx);
  });
}

std::vector<avm2::Value> made(avm2::Context& cx, avm2::ClassObject cls, int count) {
  std::vector<avm2::Value> out;
  for (int i = 0; i < count; ++i) out.push_back(*avm2::ClassObject::construct(cx, cls, {}));
  return out;
}

void BM_AddMoveRemoveTenThousandChildren(benchmark::State& state) {
  in_player([&](avm2::Context& cx) {
    const avm2::Value container = *avm2::ClassObject::construct(cx, cx.avm2.classes().sprite, {});
    const std::vector<avm2::Value> children = made(cx, cx.avm2.classes().sprite, kChildren);
    for (auto _ : state) {
      // Every pass starts from an empty container, because the last loop of the pass before took
      // all the children out again.
      for (const avm2::Value& child : children) {
        const avm2::Value args[] = {child};
        benchmark::DoNotOptimize(natives::add_child(cx, container, args));
      }
      // 7919 shares no factor with 10,000, so each index from 0 to 9,999 is a target exactly once:
      // child 1 goes to 7919, child 2 to 5838. All children are in by now, so every index is in
      // range, and the largest product, 79,182,081, fits an int.
      for (int i = 0; i < kChildren; ++i) {
        const avm2::Value args[] = {children[i], avm2::Value(static_cast<std::int32_t>((i * 7919) % kChildren))};
        benchmark::DoNotOptimize(natives::set_child_index(cx, container, args));
      }
      // Children leave in the order they were added, but the moves have scattered their positions,
      // so removal does not simply eat the list from the front.
      for (const avm2::Value& child : children) {
        const avm2::Value args[] = {child};
        benchmark::DoNotOptimize(natives::remove_child(cx, container, args));
      }
    }
  });
}
BENCHMARK(BM_AddMoveRemoveTenThousandChildren)->Unit(benchmark::kMillisecond);

void BM_ObjectsUnderPointOverTenThousandShapes(benchmark::State& state) {
  in_player([&](avm2::Context& cx) {
    const avm2::Value container = *avm2::ClassObject::construct(cx, cx.avm2.classes().sprite, {});
    const std::vector<avm2::Value> shapes = made(cx, cx.avm2.classes().shape, kChildren);
    for (int i = 0; i < kChildren; ++i) {
      const DisplayObject shape = *avm2::StageObject::display_object_of(shapes[i]);
      Drawing& drawing = *graphic::as_drawing(cx.mc, shape);
      drawing.start_fill(swf::FillStyle{swf::ColorFill{}});
      // The outline is a square of 200 twips, or 10 pixels, a side, closed by the return to the
      // origin.
      drawing.push_command(render::MoveTo{swf::Point{swf::Twips(0), swf::Twips(0)}});
      drawing.push_command(render::LineTo{swf::Point{swf::Twips(200), swf::Twips(0)}});
      drawing.push_command(render::LineTo{swf::Point{swf::Twips(200), swf::Twips(200)}});
      drawing.push_command(render::LineTo{swf::Point{swf::Twips(0), swf::Twips(200)}});
      drawing.push_command(render::LineTo{swf::Point{swf::Twips(0), swf::Twips(0)}});
      // Passing no style ends the fill opened above.
      drawing.start_fill(std::nullopt);
      // Every other shape lies away from the point.
      if (i % 2) display_object::set_x(cx.mc, shape, swf::Twips(4000));
      const avm2::Value args[] = {shapes[i]};
      (void)natives::add_child(cx, container, args);
    }
    // The point is in pixels: (5, 5) is 100 twips each way, the middle of the unmoved squares. The
    // moved ones begin at 4000 twips, 200 pixels, so 5,000 of the 10,000 shapes lie under it.
    const avm2::Value point_args[] = {avm2::Value(5.0), avm2::Value(5.0)};
    const avm2::Value point[] = {*avm2::ClassObject::construct(cx, cx.avm2.classes().point, point_args)};
    // The shapes and the point are ready before the loop, so only the query is timed.
    for (auto _ : state) benchmark::DoNotOptimize(natives::get_objects_under_point(cx, container, point));
  });
}
BENCHMARK(BM_ObjectsUnderPointOverTenThousandShapes)->Unit(benchmark::kMillisecond);

}  // namespace avm2_display_containers_bench
