// JSON.parse and JSON.stringify of a one-megabyte document over the real
// built-in library: an array of records, each an object of a string, an
// int, a float, a Boolean, a null and a small array, as a web service would
// send them. Parse runs on the text; stringify on the values parse made.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/string_interner.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/json.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "gc/arena.hpp"
#include "avm2_values_root.hpp"

namespace avm2_json_bench {

using namespace kestrune;
using namespace kestrune::avm2;

using Root = kestrune::testing::Avm2ValuesRoot;

std::string megabyte_document() {
  std::string text = "[";
  for (int i = 0; text.size() < (1u << 20); ++i) {
    if (i) text += ',';
    text += R"({"name":"record number )" + std::to_string(i) + R"( with a \"quoted\" word","id":)" + std::to_string(i) +
            R"(,"ratio":)" + std::to_string(i) + R"(.125,"active":true,"parent":null,"tags":["a","bc",)" +
            std::to_string(i % 97) + "]}";
  }
  return text + "]";
}

// keep[0]: the text; keep[1]: the parsed document.
void run(benchmark::State& state, bool parse) {
  gc::Arena<Root> arena(&Root::make);
  const std::string document = megabyte_document();
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
    globals::load_builtins(cx);
    root.keep.push_back(Value(AvmString::new_utf8(mc, document)));
    const Value args[] = {root.keep[0], Value::null()};
    root.keep.push_back(globals::json::parse(cx, Value(), args).value());
  });
  for (auto _ : state) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      root.avm2.time_limit.begin_update();
      const Value parse_args[] = {root.keep[0], Value::null()};
      const Value stringify_args[] = {root.keep[1], Value::null(), Value::null()};
      auto out = parse ? globals::json::parse(cx, Value(), parse_args)
                       : globals::json::stringify(cx, Value(), stringify_args);
      if (!out) state.SkipWithError("the native failed");
      benchmark::DoNotOptimize(out);
    });
    arena.collect_debt();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(document.size()));
}

void BM_JsonParse1MiB(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_JsonParse1MiB)->Unit(benchmark::kMillisecond);

void BM_JsonStringify1MiB(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_JsonStringify1MiB)->Unit(benchmark::kMillisecond);

}  // namespace avm2_json_bench
