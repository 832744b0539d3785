// Placing 10,000 children at shuffled depths, walking render-list snapshots
// of them, and finding children by name among many: the container work of a
// large timeline.
#include <algorithm>
#include <numeric>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "core/display_object/display_object.hpp"
#include "gc/arena.hpp"

namespace display_containers_bench {

using namespace kestrune;

// Times inserting children in random depth order, walking snapshots of a child list, and looking
// children up by name. The root holds only the stage, and objects placed below it are reached
// through the stage's own trace, so each benchmark stores the stage first and then hangs its
// objects on it. The placement benchmark builds a new arena in every iteration because building is
// what it times. The other two build their tree once and time only reads.
struct Root {
  std::optional<DisplayObject> stage;
  void trace(gc::Tracer& tracer) const {
    if (stage) stage->trace(tracer);
  }
};

std::shared_ptr<const SwfMovie> movie() {
  auto m = std::make_shared<SwfMovie>();
  m->header.header.version = 8;
  return m;
}

// Holds each depth from 1 to n exactly once, so no placement lands on an occupied depth and n
// children remain at the end. The constant seed repeats the same order in every run of a build.
std::vector<std::int32_t> shuffled_depths(std::size_t n) {
  std::vector<std::int32_t> depths(n);
  std::iota(depths.begin(), depths.end(), 1);
  std::shuffle(depths.begin(), depths.end(), std::mt19937(12345));
  return depths;
}

void BM_PlaceAtShuffledDepths(benchmark::State& state) {
  const auto depths = shuffled_depths(static_cast<std::size_t>(state.range(0)));
  const auto m = movie();
  for (auto _ : state) {
    // A new arena starts each iteration with an empty list. Its creation and destruction, and the
    // making of the objects, therefore count in the measured time.
    gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      root.stage = display_object::make(mc, DisplayObjectKind::Stage, m);
      DisplayContext ctx{mc, *root.stage};
      const auto clip = display_object::make(mc, DisplayObjectKind::MovieClip, m);
      // The clip goes onto the stage before it gets children, which makes it and all that is
      // placed in it reachable from the root.
      display_object::replace_at_depth(ctx, *root.stage, clip, 0);
      for (const auto depth : depths)
        display_object::replace_at_depth(ctx, clip, display_object::make(mc, DisplayObjectKind::Graphic, m), depth);
      benchmark::DoNotOptimize(clip.get().children->num_children());
    });
  }
  // Counts one item per child placed in the clip; the clip's own placement is left out.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlaceAtShuffledDepths)->Arg(10000)->Unit(benchmark::kMillisecond);

// The children sit directly on the stage here. Each iteration takes 1,000 snapshots of 10,000
// children, which makes ten million child visits.
void BM_SnapshotIterations(benchmark::State& state) {
  const auto depths = shuffled_depths(10000);
  const auto m = movie();
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    root.stage = display_object::make(mc, DisplayObjectKind::Stage, m);
    DisplayContext ctx{mc, *root.stage};
    for (const auto depth : depths)
      display_object::replace_at_depth(ctx, *root.stage, display_object::make(mc, DisplayObjectKind::Graphic, m),
                                       depth);
  });
  for (auto _ : state) {
    arena.mutate([&](gc::Mutation&, Root& root) {
      // The sum needs 64 bits: depths 1 to 10,000 add up to 50,005,000, and 1,000 walks bring that
      // to 50,005,000,000.
      std::int64_t sum = 0;
      for (int i = 0; i < 1000; ++i)
        for (const auto& child : root.stage->get().children->snapshot()) sum += child.get().base.depth;
      benchmark::DoNotOptimize(sum);
    });
  }
}
BENCHMARK(BM_SnapshotIterations)->Unit(benchmark::kMillisecond);

// A name that no child has (a variable read through a path) and one that the
// last child has, both ways of comparing case, among N named children.
void BM_NameLookupAmongChildren(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto m = movie();
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    root.stage = display_object::make(mc, DisplayObjectKind::Stage, m);
    DisplayContext ctx{mc, *root.stage};
    for (std::int32_t depth = 1; depth <= n; ++depth) {
      const auto child = display_object::make(mc, DisplayObjectKind::MovieClip, m);
      // Names follow the depths, c1 at depth 1 up to c followed by n at depth n, so each is unique
      // and the last one belongs to the deepest child added.
      display_object::set_name(mc, child, wstr::WString::from_utf8_parts("c" + std::to_string(depth)));
      display_object::replace_at_depth(ctx, *root.stage, child, depth);
    }
  });
  // Matches no child, since every name is a "c" followed by digits.
  const auto missing = wstr::WStr::from_latin1("n");
  // Differs from the last child's name only in the capital letter: with n = 1000 it is "C1000"
  // against "c1000". It is found only when case is ignored, so its lookup below passes false.
  const std::string last_name = "C" + std::to_string(n);
  const auto last = wstr::WStr::from_latin1(last_name);
  for (auto _ : state) {
    arena.mutate([&](gc::Mutation&, Root& root) {
      for (int i = 0; i < 100; ++i) {
        benchmark::DoNotOptimize(display_object::child_by_name(*root.stage, missing, true));
        benchmark::DoNotOptimize(display_object::child_by_name(*root.stage, last, false));
      }
    });
  }
  // Each iteration does 100 rounds of two lookups, one that misses and one that hits.
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_NameLookupAmongChildren)->Arg(1000)->Arg(70000)->Unit(benchmark::kMicrosecond);

}  // namespace display_containers_bench
