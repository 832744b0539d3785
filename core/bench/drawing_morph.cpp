// Morph-shape frames: interpolating the real movies' morph shapes at a new
// ratio every iteration (tessellation excluded). The goal is well under 50 µs
// per frame, so that a morph animating over new ratios costs little per frame.
//   ostrel_core_bench --benchmark_filter=FrameAtRatio   through the definition's frame cache
//   ostrel_core_bench --benchmark_filter=Interpolate    the interpolation alone
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "morph_fixtures.hpp"
#include "core/drawing/morph_shape_static.hpp"
#include "base/testing/paths.hpp"

namespace kestrune {
namespace drawing_morph_bench {

const std::vector<testing::FixtureMorphShape>& fixtures() { return testing::fixture_morph_shapes(OSTREL_FIXTURES_DIR); }

std::size_t total_records() {
  std::size_t records = 0;
  for (const auto& f : fixtures()) records += f.morph.start.shape_records.size();
  return records;
}

// One frame of every fixture morph shape per iteration, each at a ratio not
// seen before, so every call builds (and the cache drops its oldest frame).
void BM_FrameAtRatio(benchmark::State& state) {
  std::vector<MorphShapeStatic> morphs;
  for (const auto& f : fixtures()) morphs.push_back(MorphShapeStatic::from_swf_tag(f.morph, nullptr));
  std::uint16_t ratio = 0;
  for (auto _ : state) {
    ratio = static_cast<std::uint16_t>(ratio + 257);
    for (MorphShapeStatic& morph : morphs) benchmark::DoNotOptimize(&morph.frame_at_ratio(ratio));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(morphs.size()));
  state.counters["shapes"] = static_cast<double>(morphs.size());
  state.counters["records"] = static_cast<double>(total_records());
  state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * morphs.size()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                      benchmark::Counter::kIs1000);
}
BENCHMARK(BM_FrameAtRatio)->Unit(benchmark::kMicrosecond);

// The largest fixture morph shape alone.
void BM_InterpolateLargest(benchmark::State& state) {
  const swf::DefineMorphShape* largest = nullptr;
  for (const auto& f : fixtures()) {
    if (!largest || f.morph.start.shape_records.size() > largest->start.shape_records.size()) largest = &f.morph;
  }
  if (!largest) {
    state.SkipWithError("no morph shapes in the fixtures");
    return;
  }
  std::uint16_t ratio = 0;
  for (auto _ : state) {
    ratio = static_cast<std::uint16_t>(ratio + 257);
    benchmark::DoNotOptimize(interpolate_morph(largest->start, largest->end, ratio));
  }
  state.counters["records"] = static_cast<double>(largest->start.shape_records.size());
}
BENCHMARK(BM_InterpolateLargest)->Unit(benchmark::kMicrosecond);

}  // namespace drawing_morph_bench
}  // namespace kestrune
