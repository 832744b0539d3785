// The AVM1 side of shared objects and remoting: an object of many members
// written to an AMF tree and read back, what a flush of a large `data` and
// the next run's getLocal cost. Each iteration runs in its own mutation; the
// object is built with the timer paused.
#include <benchmark/benchmark.h>

#include <string>

#include "base/clock.hpp"
#include "core/avm1/activation.hpp"
#include "avm1_bench_machine.hpp"
#include "core/avm1/amf/conversion.hpp"
#include "core/avm1/headless_host.hpp"
#include "core/avm1/script_object.hpp"

namespace avm1_amf_bench {

using namespace kestrune;
using namespace kestrune::avm1;

using avm1_bench_machine::Bench;

// Numbers, strings and small nested objects, in turn.
Object wide_object(Activation& act, int members) {
  const Object object = Object::make(act.strings(), Value(act.prototypes().object));
  const AvmString x = AvmString::new_utf8(act.mc(), "x");
  for (int i = 0; i < members; ++i) {
    const AvmString name = AvmString::new_utf8(act.mc(), "m" + std::to_string(i));
    Value value;
    switch (i % 3) {
      case 0: value = Value(i * 0.5); break;
      case 1: value = Value(AvmString::new_utf8(act.mc(), "text " + std::to_string(i))); break;
      default: {
        const Object nested = Object::make(act.strings(), Value(act.prototypes().object));
        nested.set_local_value(act, x, Value(double(i)));
        value = Value(nested);
      }
    }
    object.set_local_value(act, name, value);
  }
  return object;
}

void BM_Avm1AmfSerialize(benchmark::State& state) {
  Bench bench;
  const int members = static_cast<int>(state.range(0));
  for (auto _ : state) {
    bench.run([&](Activation& act) {
      state.PauseTiming();
      const Object object = wide_object(act, members);
      state.ResumeTiming();
      const auto node = avm1::amf::serialize_value(act, Value(object));
      avm1::amf::ReferenceCache cache;
      benchmark::DoNotOptimize(avm1::amf::to_avm1(act, node, cache));
    });
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Avm1AmfSerialize)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace avm1_amf_bench
