// ByteArray.writeObject and readObject of an array of 100,000 small objects
// (a string, an int, a float and a Boolean each, as records of a remoting
// answer would be) under AMF3, over the real built-in library.
#include <benchmark/benchmark.h>

#include <string>

#include "common/string_interner.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/byte_array.hpp"
#include "core/avm2/globals/json.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "gc/arena.hpp"
#include "avm2_values_root.hpp"

namespace avm2_amf_objects_bench {

using namespace kestrune;
using namespace kestrune::avm2;
namespace natives = globals::flash::utils::byte_array;

using Root = kestrune::testing::Avm2ValuesRoot;

constexpr int kObjects = 100'000;

// Builds the records as JSON text, which run() parses into script objects. Record 101 comes out as
// name "record 1", id 101, ratio 101.5 and active true: ids and ratios differ in every record,
// while the names repeat after 100.
std::string records() {
  std::string text = "[";
  for (int i = 0; i < kObjects; ++i) {
    // The comma goes before each record but the first, so the array has no trailing comma.
    if (i) text += ',';
    text += R"({"name":"record )" + std::to_string(i % 100) + R"(","id":)" + std::to_string(i) + R"(,"ratio":)" +
            std::to_string(i) + R"(.5,"active":true})";
  }
  return text + "]";
}

Value new_byte_array(Context& cx) {
  return Value(Object(cx.avm2.classes().byte_array)).construct({}, cx).value();
}

// keep[0]: the records; keep[1]: a byte array holding them written.
void run(benchmark::State& state, bool write) {
  gc::Arena<Root> arena(&Root::make);
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
    globals::load_builtins(cx);
    const Value args[] = {Value(AvmString::new_utf8(mc, records())), Value::null()};
    // The root holds both values because later mutations use them again, and the order of the two
    // pushes fixes their indices.
    root.keep.push_back(globals::json::parse(cx, Value(), args).value());
    root.keep.push_back(new_byte_array(cx));
    const Value objects[] = {root.keep[0]};
    // This write runs in both modes, outside the timed loop, since reading needs bytes to start
    // from.
    if (!natives::write_object(cx, root.keep[1], objects)) state.SkipWithError("writeObject failed");
  });
  for (auto _ : state) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      root.avm2.time_limit.begin_update();
      Result<Value> out;
      if (write) {
        const Value objects[] = {root.keep[0]};
        // A new byte array each time keeps the output from piling up behind that of earlier
        // iterations.
        out = natives::write_object(cx, new_byte_array(cx), objects);
      } else {
        const ByteArrayObject bytes = *ByteArrayObject::from(root.keep[1]);
        // Each read leaves the position past the object, so it goes back to 0 for the next one to
        // find the same bytes.
        bytes->storage().borrow_mut(mc, bytes.ptr)->position = 0;
        out = natives::read_object(cx, root.keep[1], {});
      }
      if (!out) state.SkipWithError("the native failed");
      benchmark::DoNotOptimize(out);
    });
    // Collection runs between mutations but inside the timed loop, so the figures include its
    // cost.
    arena.collect_debt();
  }
  // Items are objects, not calls: 10 iterations count as 1,000,000.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kObjects);
}

void BM_WriteObject100kSmallObjects(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_WriteObject100kSmallObjects)->Unit(benchmark::kMillisecond);

void BM_ReadObject100kSmallObjects(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_ReadObject100kSmallObjects)->Unit(benchmark::kMillisecond);

}  // namespace avm2_amf_objects_bench
