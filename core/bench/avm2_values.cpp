// The string-to-number grammar, number-to-string, and property lookup through
// vtables and dynamic maps.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/string_interner.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/provisional_classes.hpp"
#include "core/avm2/value.hpp"
#include "gc/arena.hpp"

namespace avm2_values_bench {

using namespace kestrune;
using namespace kestrune::avm2;

// The text is converted to a WStr once, so only the parse is timed.
void BM_StringToF64(benchmark::State& state, const char* text) {
  const wstr::WStr s = wstr::WStr::from_latin1(text);
  for (auto _ : state) benchmark::DoNotOptimize(value::string_to_f64(s, 19, true));
}
BENCHMARK_CAPTURE(BM_StringToF64, short_integer, "12345");
BENCHMARK_CAPTURE(BM_StringToF64, decimal, "3.14159265");
// 23 digits, more than a double can hold exactly, so the parse has to cope with digits beyond its
// precision.
BENCHMARK_CAPTURE(BM_StringToF64, long_mantissa, "12345678901234567890.123");
// Far above the largest double, about 1.8e308. A parser that scaled by one power of ten per step
// would take about a billion steps, so this case shows whether the exponent's size drives the
// cost.
BENCHMARK_CAPTURE(BM_StringToF64, huge_exponent, "1234567890123456e999999999");
// The same check towards zero.
BENCHMARK_CAPTURE(BM_StringToF64, tiny_exponent, "1234567890123456e-999999999");

void BM_NumberToString(benchmark::State& state, double n) {
  for (auto _ : state) benchmark::DoNotOptimize(value::number_to_string(n));
}
BENCHMARK_CAPTURE(BM_NumberToString, fraction, 0.1);
// 21 digits, just under the 1e21 from which ECMAScript switches to exponent form.
BENCHMARK_CAPTURE(BM_NumberToString, large, 123456789012345680000.0);
BENCHMARK_CAPTURE(BM_NumberToString, exponent, 1e-300);

// trace must visit each member that holds collected objects; one added without a line there could
// have its objects freed while still in use.
struct Root {
  AvmStringInterner strings;
  Avm2 avm2;
  std::vector<Value> keep;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
    t.trace(keep);
  }
};

// The order matters: Avm2 is built on the interner, and the classes are installed through both
// before they are moved into the Root.
Root make_root(gc::Mutation& mc) {
  AvmStringInterner strings(mc);
  Avm2 avm2(mc, strings);
  install_provisional_classes(mc, strings, avm2);
  return Root{std::move(strings), std::move(avm2), {}};
}

// Reads of a declared slot and of a dynamic property, 20 of each kind on the object.
void BM_PropertyLookup(benchmark::State& state, bool declared) {
  gc::Arena<Root> arena([](gc::Mutation& mc) { return make_root(mc); });
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    // The slots are added before the class and its object are made from this vtable, so the object
    // starts out with all 20.
    auto vt = mc.make<VTable>();
    for (int i = 0; i < 20; ++i)
      gc::Gc<VTable>::write(mc, vt).add_slot(cx.intern("slot" + std::to_string(i)), cx.public_namespace(),
                                             PropertyClass::any(), Value(i));
    const Namespace ns = cx.public_namespace();
    auto cls = mc.make<Class>(QName(ns, cx.intern("Bench")), root.avm2.class_defs().object, vt, false);
    Object o = ScriptObject::make(mc, cls, std::nullopt);
    for (int i = 0; i < 20; ++i)
      ScriptObject::set_dynamic_property(mc, o, cx.intern("dyn" + std::to_string(i)), Value(i));
    // Built before the loop, so interning is not timed. Both variants use the same kind of object,
    // with 20 slots and 20 dynamic properties, and differ only in this name; either lookup should
    // find 13.
    const Multiname name = cx.public_name(cx.intern(declared ? "slot13" : "dyn13"));
    for (auto _ : state) benchmark::DoNotOptimize(Value(o).get_property(name, cx));
  });
}
BENCHMARK_CAPTURE(BM_PropertyLookup, slot, true);
BENCHMARK_CAPTURE(BM_PropertyLookup, dynamic, false);

}  // namespace avm2_values_bench
