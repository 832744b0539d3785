// The String pattern loops over a megabyte: a global replace with a RegExp
// (one match every 13 units), with "$&" expansion, with a text pattern, and a
// global split. Each run is one call of the native on a fresh 1 MiB subject
// over the real built-in library.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/string_interner.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/load_builtins.hpp"
#include "core/avm2/globals/regexp.hpp"
#include "core/avm2/globals/string.hpp"
#include "gc/arena.hpp"
#include "avm2_values_root.hpp"

namespace avm2_patterns_bench {

using namespace kestrune;
using namespace kestrune::avm2;

using Root = kestrune::testing::Avm2ValuesRoot;

// The piece is 13 ASCII characters, so 80,660 copies make 1,048,580 and the resize cuts four: the
// text ends in "hello wor".
std::string megabyte_text() {
  std::string text;
  while (text.size() < (1u << 20)) text += "hello world, ";
  text.resize(1u << 20);
  return text;
}

using Native = Result<Value> (*)(Context&, Value, std::span<const Value>);

// keep[0]: the subject; keep[1..]: the arguments.
void run_native(benchmark::State& state, Native native, const char* pattern, const char* flags,
                const char* replacement) {
  // The setup has a mutation of its own. What the loop needs later goes into root.keep, which
  // keeps it alive through the collections between iterations.
  gc::Arena<Root> arena(&Root::make);
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
    globals::load_builtins(cx);
    root.keep.push_back(Value(AvmString::new_utf8(mc, megabyte_text())));
    // Non-null flags make the pattern a RegExp object; null passes it as a plain String.
    if (flags) {
      const Value args[] = {Value(AvmString::new_utf8(mc, pattern)), Value(AvmString::new_utf8(mc, flags))};
      root.keep.push_back(RegExpObject::construct(cx, args).value());
    } else {
      root.keep.push_back(Value(AvmString::new_utf8(mc, pattern)));
    }
    // Without a replacement the native gets the pattern as its only argument, as split does here.
    if (replacement) root.keep.push_back(Value(AvmString::new_utf8(mc, replacement)));
  });
  for (auto _ : state) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, root.strings, root.avm2, root.avm2.builtins_domain, false, false};
      // Restarted before each call, so that the time of many iterations does not add up against
      // one update's limit.
      root.avm2.time_limit.begin_update();
      auto out = native(cx, root.keep[0], std::span<const Value>(root.keep).subspan(1));
      if (!out) state.SkipWithError("the native failed");
      benchmark::DoNotOptimize(out);
    });
    // Collects outside the mutation, so the large results do not pile up. This cost is inside the
    // timed loop.
    arena.collect_debt();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1 << 20));
}

void BM_GlobalReplace1MiB(benchmark::State& state) { run_native(state, &globals::string::replace, "o", "g", "0"); }
BENCHMARK(BM_GlobalReplace1MiB)->Unit(benchmark::kMillisecond);

// Each "world" becomes "[orworld]", so five characters grow to nine and every match expands both a
// group and the whole match.
void BM_GlobalReplaceExpanding1MiB(benchmark::State& state) {
  run_native(state, &globals::string::replace, "w(or)ld", "g", "[$1$&]");
}
BENCHMARK(BM_GlobalReplaceExpanding1MiB)->Unit(benchmark::kMillisecond);

// "zzz" does not occur in the text, so this times a search through the whole subject that finds
// nothing to replace.
void BM_TextReplace1MiB(benchmark::State& state) { run_native(state, &globals::string::replace, "zzz", nullptr, "y"); }
BENCHMARK(BM_TextReplace1MiB)->Unit(benchmark::kMillisecond);

// The separator falls between copies of the piece, giving 80,660 parts, the last being the cut
// "hello wor".
void BM_GlobalSplit1MiB(benchmark::State& state) { run_native(state, &globals::string::split, ", ", "g", nullptr); }
BENCHMARK(BM_GlobalSplit1MiB)->Unit(benchmark::kMillisecond);

}  // namespace avm2_patterns_bench
