// Vector.<int> over the built-in library: pushing one value at a time
// through the push native, and the indexed read and write loop the
// interpreter's fast path runs (`v[i] = v[i] + 1` over every index).
#include <benchmark/benchmark.h>

#include "avm2_standin.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/globals/vector.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/vector_object.hpp"
#include "gc/arena.hpp"

namespace avm2_vector_bench {

using namespace kestrune;
using namespace kestrune::avm2;

constexpr std::int32_t kElements = 10000;

using Machine = standin::BuiltinsMachine;

VectorObject empty_int_vector(Context& cx) {
  return VectorObject::from_vector(cx, VectorStorage::of_type(cx.avm2.class_defs().int_));
}

void BM_VectorIntPush(benchmark::State& state) {
  Machine machine;
  machine.run([&](Context& cx) {
    const VectorObject v = empty_int_vector(cx);
    for (auto _ : state) {
      // Cut back to empty: the element list keeps its capacity, so this
      // times the pushes rather than the allocator.
      v.storage_mut(cx)->resize(0);
      for (std::int32_t i = 0; i < kElements; ++i) {
        const Value arg[] = {Value(i)};
        benchmark::DoNotOptimize(globals::vector::push(cx, v, arg));
      }
    }
  });
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_VectorIntPush)->Unit(benchmark::kMicrosecond);

void BM_VectorIntIndexLoop(benchmark::State& state) {
  Machine machine;
  machine.run([&](Context& cx) {
    const VectorObject v = empty_int_vector(cx);
    v.storage_mut(cx)->resize(kElements);
    for (auto _ : state) {
      for (std::int32_t i = 0; i < kElements; ++i) {
        const Value x = *tobject::get_index_property(cx, v, static_cast<std::size_t>(i));
        benchmark::DoNotOptimize(
            tobject::set_index_property(cx, v, static_cast<std::size_t>(i), Value(x.as_integer() + 1)));
      }
    }
  });
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_VectorIntIndexLoop)->Unit(benchmark::kMicrosecond);

}  // namespace avm2_vector_bench
