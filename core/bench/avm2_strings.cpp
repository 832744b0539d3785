// AS3 strings and global names from script: a compiled loop in a method of a
// Sprite subclass that names the global class String (the search misses in
// the instance and in each class of its chain), makes one-unit strings from
// Number codes, and reads the length and calls indexOf of a typed local
// that may hold null (100,000 of each per run).
#include <benchmark/benchmark.h>

#include <optional>

#include "core/player/update_context.hpp"
#include "as3_document_run.hpp"

namespace avm2_strings_bench {

using namespace kestrune;

// What every run() answers: 99,800 finds of "xyz" and the last length, 500.
constexpr std::int32_t kRunResult = 100300;

void BM_As3StringsAndNames(benchmark::State& state) {
  auto started = bench::start_movie(state, OSTREL_BENCH_STRINGS_AND_NAMES_SWF);
  if (!started) return;
  auto& player = started->player;
  for (auto _ : state) {
    bool answered = false;
    player->with_context([&](UpdateContext& context) {
      const auto called = bench::call_document_run(context, state);
      if (!called) return;
      const auto& result = *called;
      answered = result && result->is_integer() && result->as_integer() == kRunResult;
      benchmark::DoNotOptimize(answered);
    });
    if (!answered) {
      state.SkipWithError("run() failed or answered another count");
      break;
    }
  }
}
BENCHMARK(BM_As3StringsAndNames)->Unit(benchmark::kMillisecond);

}  // namespace avm2_strings_bench
