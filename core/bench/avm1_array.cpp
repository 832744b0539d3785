// Array natives a face script leans on: sorting a list of numbers and of
// records, and joining a list into text. Each iteration runs in its own
// mutation and the arena pays its debt after it, as the player does between
// frames, so the figures include the garbage the natives leave.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/clock.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/globals/array.hpp"
#include "avm1_bench_machine.hpp"
#include "core/avm1/headless_host.hpp"
#include "core/avm1/script_object.hpp"

namespace avm1_array_bench {

using namespace kestrune;
using namespace kestrune::avm1;

using avm1_bench_machine::Bench;

Value method(Activation& act, Value receiver, std::string_view name, std::vector<Value> args) {
  const AvmString n = act.strings().interner.intern_wstr(act.mc(), wstr::WStr::from_latin1(name));
  auto r = receiver.as_object_unchecked().call_method(act, n, args, ExecutionReason::FunctionCall);
  return r.value_or(Value());
}

std::vector<Value> shuffled_numbers(std::size_t n) {
  std::vector<Value> values;
  std::uint32_t x = 2463534242u;
  for (std::size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    values.emplace_back(static_cast<double>(x % 100000));
  }
  return values;
}

void BM_SortNumbers(benchmark::State& state) {
  Bench bench;
  const auto numbers = shuffled_numbers(static_cast<std::size_t>(state.range(0)));
  const double options = static_cast<double>(state.range(1));
  for (auto _ : state) {
    bench.run([&](Activation& act) {
      const Value a(globals::array::new_array(act, numbers));
      benchmark::DoNotOptimize(method(act, a, "sort", {Value(options)}));
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Default (string) order and NUMERIC.
BENCHMARK(BM_SortNumbers)->Args({1000, 0})->Args({1000, 16})->Unit(benchmark::kMicrosecond);

void BM_SortOnField(benchmark::State& state) {
  Bench bench;
  const auto numbers = shuffled_numbers(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    bench.run([&](Activation& act) {
      const AvmString field = act.strings().interner.intern_wstr(act.mc(), wstr::WStr::from_latin1("n"));
      std::vector<Value> records;
      for (const Value& n : numbers) {
        const Object o = Object::make(act.strings(), Value(act.prototypes().object));
        o.set_local_value(act, field, n);
        records.emplace_back(o);
      }
      const Value a(globals::array::new_array(act, records));
      benchmark::DoNotOptimize(method(act, a, "sortOn", {Value(field), Value(16.0)}));
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortOnField)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_Join(benchmark::State& state) {
  Bench bench;
  const auto numbers = shuffled_numbers(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    bench.run([&](Activation& act) {
      const Value a(globals::array::new_array(act, numbers));
      benchmark::DoNotOptimize(method(act, a, "join", {}));
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Join)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace avm1_array_bench
