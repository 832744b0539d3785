// AS3 BitmapData natives called from script: a compiled loop of setPixel32
// then getPixel32 over 512 x 512 pixels (524,288 native calls) per run.
// Goal: one run under 150 ms.
#include <benchmark/benchmark.h>

#include "core/player/update_context.hpp"
#include "as3_document_run.hpp"

namespace avm2_bitmap_data_bench {

using namespace kestrune;

constexpr double kNativeCalls = 2.0 * 512 * 512;

void BM_As3SetGetPixel32(benchmark::State& state) {
  auto started = bench::start_movie(state, OSTREL_BENCH_SET_GET_PIXEL32_SWF);
  if (!started) return;
  auto& player = started->player;
  std::uint32_t expected = 0;
  for (auto _ : state) {
    player->with_context([&](UpdateContext& context) {
      const auto called = bench::call_document_run(context, state);
      if (!called) return;
      const auto& sum = *called;
      if (!sum || !sum->is_numeric()) {
        state.SkipWithError("run() failed");
        return;
      }
      const auto value = static_cast<std::uint32_t>(sum->is_integer() ? sum->as_integer() : sum->as_number());
      if (expected != 0 && value != expected) state.SkipWithError("run() answered differently");
      expected = value;
    });
  }
  state.counters["time_per_call"] = benchmark::Counter(
      kNativeCalls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_As3SetGetPixel32)->Unit(benchmark::kMillisecond);

}  // namespace avm2_bitmap_data_bench
