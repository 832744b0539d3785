// Array natives a face script leans on: sorting a list of numbers and of
// records, and joining a list into text. Each iteration runs in its own
// mutation and the arena pays its debt after it, as the player does between
// frames, so the figures include the garbage the natives leave.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/clock.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/globals/array.hpp"
#include "core/avm1/headless_host.hpp"
#include "core/avm1/script_object.hpp"

namespace avm1_array_bench {

using namespace kestrune;
using namespace kestrune::avm1;

struct Root {
  AvmStringInterner strings;
  Avm1 avm1;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    t.trace(avm1);
  }
};

class Bench {
public:
  Bench()
      : arena_([](gc::Mutation& mc) {
          AvmStringInterner strings(mc);
          StringContext sc{mc, strings};
          Avm1 avm1(sc, 32);
          return Root{std::move(strings), std::move(avm1)};
        }) {
    timing_.begin_update(clock_.now());
  }

  // Runs f(activation) in a fresh mutation, then collects what it left.
  template <class F>
  void run(F&& f) {
    arena_.mutate([&](gc::Mutation& mc, Root& root) {
      timing_.begin_update(clock_.now());
      Context cx{mc, StringContext{mc, root.strings}, root.avm1, clock_, timing_, rng_, display_, player_};
      const DisplayHandle clip = HeadlessDisplay::make_root(cx, 8);
      Environment& env = cx.avm1.environment(8);
      Activation act(cx, ActivationIdentifier::root("[Bench]"), 8, env.global_scope, cx.avm1.constant_pool(), clip,
                     Value(env.global()));
      f(act);
    });
    arena_.collect_debt();
  }

private:
  base::SystemClock clock_;
  ScriptTiming timing_;
  AvmRng rng_{12345};
  HeadlessDisplay display_{8};
  HeadlessPlayer player_;
  gc::Arena<Root> arena_;
};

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
