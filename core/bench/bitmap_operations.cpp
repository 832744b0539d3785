// Whole-store operations of BitmapData that scripts run once a frame on large
// stores: Perlin noise, a copy between two stores and a threshold test.
#include <benchmark/benchmark.h>

#include <optional>

#include "core/bitmap/bitmap_data.hpp"
#include "core/bitmap/operations.hpp"
#include "gc/arena.hpp"
#include "render/null_backend.hpp"

namespace bitmap_operations_bench {

using namespace kestrune;
namespace ops = bitmap::operations;

// Times whole-store bitmap operations through one shared harness. The harness fills two square
// stores in a first mutate call and keeps them in the root, whose trace must report both so that
// the collector still finds them afterwards. A second mutate call then runs the timing loop and
// hands both stores to the step of each benchmark. The stores are not refilled between iterations,
// so a step meets whatever the previous one wrote.
struct Root {
  std::optional<BitmapDataWrapper> first;
  std::optional<BitmapDataWrapper> second;
  void trace(gc::Tracer& tracer) const {
    tracer.trace(first);
    tracer.trace(second);
  }
};

// Runs `step(context, first, second)` once per iteration on two stores of
// `size` x `size`.
template <class Step>
void with_two_stores(benchmark::State& state, std::uint32_t size, Step&& step) {
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  render::NullRenderer renderer(render::ViewportDimensions{size, size, 1.0});
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    root.first = BitmapDataWrapper::make(mc, *BitmapData::new_filled(mc, size, size, true, 0x80FF4020));
    root.second = BitmapDataWrapper::make(mc, *BitmapData::new_filled(mc, size, size, true, 0));
  });
  // The loop runs inside a single mutate call, so entering the arena adds nothing to the time of
  // an iteration.
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    BitmapContext context{mc, renderer};
    for (auto _ : state) step(context, *root.first, *root.second);
  });
}

// Only the first store is written. The seed is fixed, so each iteration computes the same noise.
void BM_PerlinNoise512(benchmark::State& state) {
  with_two_stores(state, 512, [](BitmapContext& context, BitmapDataWrapper target, BitmapDataWrapper) {
    ops::perlin_noise(context, target,
                      {.base_x = 64, .base_y = 64, .octaves = 8, .seed = 7, .fractal_noise = true, .channels = 7});
  });
}
BENCHMARK(BM_PerlinNoise512)->Unit(benchmark::kMillisecond);

// The rectangle covers the whole store, 1024 x 1024 or 1,048,576 pixels, and source and target are
// separate stores, so no overlapping copy is measured.
void BM_CopyPixels1024(benchmark::State& state) {
  with_two_stores(state, 1024, [](BitmapContext& context, BitmapDataWrapper source, BitmapDataWrapper target) {
    ops::copy_pixels(context, target, source, {0, 0, 1024, 1024}, {0, 0}, false);
  });
}
BENCHMARK(BM_CopyPixels1024)->Unit(benchmark::kMillisecond);

// The source keeps its fill of 0x80FF4020 throughout. Under the mask 0xFF000000 that leaves
// 0x80000000, which is greater than 0x40000000, so every pixel passes the test.
void BM_Threshold1024(benchmark::State& state) {
  with_two_stores(state, 1024, [](BitmapContext& context, BitmapDataWrapper source, BitmapDataWrapper target) {
    const ops::ThresholdTest test{ops::ThresholdOperation::GreaterThan, 0x40000000, 0xFF00FF00, 0xFF000000, true};
    benchmark::DoNotOptimize(ops::threshold(context, target, source, {0, 0, 1024, 1024}, {0, 0}, test));
  });
}
BENCHMARK(BM_Threshold1024)->Unit(benchmark::kMillisecond);

}  // namespace bitmap_operations_bench
