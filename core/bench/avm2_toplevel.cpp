// The top-level codings and parseInt over 1 and 4 MiB of text: each walks its
// input once, so the 4 MiB run should take four times as long as the 1 MiB
// one. Each run is one call of the native on text made before the loop.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/string_interner.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/globals/toplevel.hpp"
#include "gc/arena.hpp"
#include "avm2_values_root.hpp"

namespace avm2_toplevel_bench {

using namespace kestrune;
using namespace kestrune::avm2;

using Root = kestrune::testing::Avm2ValuesRoot;

using Native = Result<Value> (*)(Context&, Value, std::span<const Value>);

// `piece` repeated to `mebibytes` MiB of UTF-8.
std::string text_of(std::string_view piece, std::int64_t mebibytes) {
  const std::size_t size = static_cast<std::size_t>(mebibytes) << 20;
  std::string text;
  text.reserve(size + piece.size());
  while (text.size() < size) text += piece;
  return text;
}

void run_native(benchmark::State& state, Native native, std::string_view piece) {
  gc::Arena<Root> arena(&Root::make);
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
    globals::load_builtins(cx);
    root.keep.push_back(Value(AvmString::new_utf8(mc, text_of(piece, state.range(0)))));
  });
  for (auto _ : state) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      auto out = native(cx, Value(), std::span<const Value>(root.keep).first(1));
      if (!out) state.SkipWithError("the native failed");
      benchmark::DoNotOptimize(out);
    });
    arena.collect_debt();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (state.range(0) << 20));
}

void BM_EncodeUriComponent(benchmark::State& state) {
  run_native(state, &globals::toplevel::encode_uri_component, "a b\xC3\xA9/");
}
BENCHMARK(BM_EncodeUriComponent)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_DecodeUri(benchmark::State& state) { run_native(state, &globals::toplevel::decode_uri, "a%20b%C3%A9%2F"); }
BENCHMARK(BM_DecodeUri)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_Escape(benchmark::State& state) { run_native(state, &globals::toplevel::escape, "a b\xE2\x82\xAC+"); }
BENCHMARK(BM_Escape)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_Unescape(benchmark::State& state) { run_native(state, &globals::toplevel::unescape, "a%20b%u20AC%zz"); }
BENCHMARK(BM_Unescape)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_UnescapeMultiByte(benchmark::State& state) {
  run_native(state, &globals::toplevel::unescape_multi_byte, "%C3%A9%E2%82%ACx");
}
BENCHMARK(BM_UnescapeMultiByte)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// One digit run: the value reaches Infinity early and the walk goes on.
void BM_ParseIntDigits(benchmark::State& state) { run_native(state, &globals::toplevel::parse_int, "9"); }
BENCHMARK(BM_ParseIntDigits)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace avm2_toplevel_bench
