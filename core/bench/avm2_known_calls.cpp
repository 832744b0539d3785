// AS3 calls of a known method and typed arithmetic from compiled script:
// fib(24) by recursion through a method of the document class on a typed
// int (46,367 calls of one CallMethod each, arguments copied as they are),
// the same through a method inherited by the receiver's class, and
// 2,000,000 turns of a loop of int and Number arithmetic on typed locals.
#include <benchmark/benchmark.h>

#include <optional>

#include "core/player/update_context.hpp"
#include "as3_document_run.hpp"

namespace avm2_known_calls_bench {

using namespace kestrune;

// Runs the document's method `name` once per iteration; each run must
// answer `expected`.
void run_method(benchmark::State& state, const char* name, double expected) {
  auto started = bench::start_movie(state, OSTREL_BENCH_KNOWN_CALLS_SWF);
  if (!started) return;
  auto& player = started->player;
  for (auto _ : state) {
    std::optional<double> answer;
    player->with_context([&](UpdateContext& context) {
      const auto called = bench::call_document_run(context, state, name);
      if (!called) return;
      const auto& result = *called;
      if (!result || !result->is_numeric()) {
        state.SkipWithError("the method failed");
        return;
      }
      answer = result->is_integer() ? result->as_integer() : result->as_number();
    });
    if (!answer) break;
    if (*answer != expected) {
      state.SkipWithError("the method gave a different answer");
      break;
    }
  }
}

void BM_As3KnownMethodCalls(benchmark::State& state) { run_method(state, "calls", 46368); }
BENCHMARK(BM_As3KnownMethodCalls)->Unit(benchmark::kMillisecond);

void BM_As3InheritedMethodCalls(benchmark::State& state) { run_method(state, "inheritedCalls", 46368); }
BENCHMARK(BM_As3InheritedMethodCalls)->Unit(benchmark::kMillisecond);

void BM_As3TypedArithmetic(benchmark::State& state) { run_method(state, "arithmetic", 63); }
BENCHMARK(BM_As3TypedArithmetic)->Unit(benchmark::kMillisecond);

}  // namespace avm2_known_calls_bench
