// Single-pixel access of a BitmapData store: the path scripts that draw pixel
// by pixel take millions of times per frame.
#include <benchmark/benchmark.h>

#include <optional>

#include "core/bitmap/bitmap_data.hpp"
#include "core/bitmap/operations.hpp"
#include "gc/arena.hpp"
#include "render/null_backend.hpp"

namespace bitmap_data_bench {

using namespace kestrune;

struct Root {
  std::optional<BitmapDataWrapper> store;
  void trace(gc::Tracer& tracer) const { tracer.trace(store); }
};

// A set_pixel32 and a get_pixel32 of the same pixel on a 1024 x 1024 store,
// walking the store so that the dirty region keeps growing.
void BM_BitmapDataPixel32Pair(benchmark::State& state) {
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  render::NullRenderer renderer(render::ViewportDimensions{1024, 1024, 1.0});
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    root.store = BitmapDataWrapper::make(mc, *BitmapData::new_filled(mc, 1024, 1024, true, 0));
  });
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    BitmapContext context{mc, renderer};
    const BitmapDataWrapper store = *root.store;
    std::uint32_t i = 0;
    std::uint32_t sum = 0;
    for (auto _ : state) {
      const std::uint32_t x = i & 1023;
      const std::uint32_t y = (i >> 10) & 1023;
      bitmap::operations::set_pixel32(context, store, x, y, 0x80FF0000u | i);
      sum += bitmap::operations::get_pixel32(context, store, x, y);
      ++i;
    }
    benchmark::DoNotOptimize(sum);
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BitmapDataPixel32Pair);

}  // namespace bitmap_data_bench
