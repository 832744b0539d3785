// Date.parse and Date#toString through their natives over the real built-in
// library: each run is 100,000 calls, with the local zone read from the
// operating system at every call as the player does.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/string_interner.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/date.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "gc/arena.hpp"
#include "avm2_values_root.hpp"

namespace avm2_date_bench {

using namespace kestrune;
using namespace kestrune::avm2;

constexpr int kCalls = 100'000;

using Root = kestrune::testing::Avm2ValuesRoot;

using Native = Result<Value> (*)(Context&, Value, std::span<const Value>);

// keep[0]: a date of 5 January 2009 14:03:07.250 UTC; keep[1]: its toString text.
void run_calls(benchmark::State& state, Native native, bool with_text) {
  gc::Arena<Root> arena(&Root::make);
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
    globals::load_builtins(cx);
    const Value time(1'231'164'187'250.0);
    const Value date = ClassObject::construct(cx, cx.avm2.classes().date, std::span<const Value>(&time, 1)).value();
    root.keep.push_back(date);
    root.keep.push_back(globals::date::to_string(cx, date, {}).value());
  });
  for (auto _ : state) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      const std::span<const Value> args = with_text ? std::span<const Value>(root.keep).subspan(1)
                                                    : std::span<const Value>();
      for (int i = 0; i < kCalls; ++i) {
        auto out = native(cx, root.keep[0], args);
        if (!out || !(out->is_number() || out->is_string())) state.SkipWithError("the native failed");
        benchmark::DoNotOptimize(out);
      }
    });
    arena.collect_debt();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCalls);
}

void BM_DateParse100k(benchmark::State& state) { run_calls(state, &globals::date::parse, true); }
BENCHMARK(BM_DateParse100k)->Unit(benchmark::kMillisecond);

void BM_DateToString100k(benchmark::State& state) { run_calls(state, &globals::date::to_string, false); }
BENCHMARK(BM_DateToString100k)->Unit(benchmark::kMillisecond);

}  // namespace avm2_date_bench
