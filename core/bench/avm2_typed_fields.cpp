// AS3 typed fields and typed calls from script: a compiled loop of reads and
// writes of Number fields of class instances taken from an Array into typed
// locals (600,000 slot reads, 200,000 slot writes and coercions per run),
// then 200,000 calls of a method on int parameters returning int.
#include <benchmark/benchmark.h>

#include <optional>

#include "core/player/update_context.hpp"
#include "as3_document_run.hpp"

namespace avm2_typed_fields_bench {

using namespace kestrune;

// The fields' part, 319,800,000, and the calls' part, 224,033.
constexpr double kFirstRunSum = 320024033;

void BM_As3TypedFields(benchmark::State& state) {
  auto started = bench::start_movie(state, OSTREL_BENCH_TYPED_FIELDS_SWF);
  if (!started) return;
  auto& player = started->player;
  std::optional<double> first;
  for (auto _ : state) {
    player->with_context([&](UpdateContext& context) {
      const auto called = bench::call_document_run(context, state);
      if (!called) return;
      const auto& sum = *called;
      if (!sum || !sum->is_numeric()) {
        state.SkipWithError("run() failed");
        return;
      }
      const double value = sum->is_integer() ? sum->as_integer() : sum->as_number();
      // Later runs start from the fields the earlier ones grew; the first
      // one's sum is known.
      if (!first) first = value;
      benchmark::DoNotOptimize(value);
    });
  }
  if (first && *first != kFirstRunSum) state.SkipWithError("the first run() answered a different sum");
}
BENCHMARK(BM_As3TypedFields)->Unit(benchmark::kMillisecond);

}  // namespace avm2_typed_fields_bench
