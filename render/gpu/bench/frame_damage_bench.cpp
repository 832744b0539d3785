// The damage join of a frame that changes many draws at once (a script that
// adds thousands of shapes in one frame): every draw of the last frame moved,
// small squares strewn over a 1280 x 720 frame, at 100, 1,000 and 20,000
// changed draws. The time per draw should stay about the same.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "render/gpu/frame_damage.hpp"

namespace {

using namespace render;
using namespace render::gpu;

constexpr std::uint32_t kWidth = 1280;
constexpr std::uint32_t kHeight = 720;

FrameRecord strewn_squares(std::int64_t count, int shift) {
  CommandList list;
  std::uint32_t seed = 12345;
  const auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % bound;
  };
  for (std::int64_t i = 0; i < count; ++i) {
    const auto x = static_cast<std::int32_t>(next(kWidth - 8)) + shift;
    const auto y = static_cast<std::int32_t>(next(kHeight - 8));
    list.draw_rect(swf::Color{200, 40, 40, 255}, Matrix::create_box(6, 6, swf::Twips(20 * x), swf::Twips(20 * y)));
  }
  return *FrameRecord::of(swf::Color{0, 0, 0, 255}, list, {});
}

void BM_DamageJoin(benchmark::State& state) {
  const FrameRecord before = strewn_squares(state.range(0), 0);
  const FrameRecord after = strewn_squares(state.range(0), 3);
  for (auto _ : state) {
    auto areas = damaged_areas(before, after, kWidth, kHeight);
    benchmark::DoNotOptimize(areas);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DamageJoin)->Arg(100)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
