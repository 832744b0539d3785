// The AVM1 XML class reading a large document: parseXML of 1 MiB of text in
// 20,000 elements with attributes and text. Each iteration runs in its own
// mutation and the arena pays its debt after it, as the player does between
// frames, so the figures include the garbage of the tree it replaces.
#include <benchmark/benchmark.h>

#include <string>

#include "base/clock.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/headless_host.hpp"
#include "core/avm1/script_object.hpp"

namespace avm1_xml_bench {

using namespace kestrune;
using namespace kestrune::avm1;

struct Root {
  AvmStringInterner strings;
  Avm1 avm1;
  std::optional<Object> document;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    t.trace(avm1);
    t.trace(document);
  }
};

// 20,000 elements of the same size, padded to 1 MiB in all.
std::string document_text() {
  constexpr std::size_t kElements = 20'000;
  constexpr std::size_t kSize = std::size_t{1} << 20;
  const std::string open = "<list>";
  const std::string close = "</list>";
  const std::size_t each = (kSize - open.size() - close.size()) / kElements;
  std::string text = open;
  for (std::size_t i = 0; i < kElements; ++i) {
    std::string item = "<item n=\"" + std::to_string(i) + "\" kind=\"entry\">";
    const std::string end = "</item>";
    item += std::string(each - item.size() - end.size(), 'x') + end;
    text += item;
  }
  text += std::string(kSize - text.size() - close.size(), ' ') + close;
  return text;
}

void BM_Avm1XmlParse1MB(benchmark::State& state) {
  gc::Arena<Root> arena([](gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    StringContext sc{mc, strings};
    Avm1 avm1(sc, 32);
    return Root{std::move(strings), std::move(avm1), std::nullopt};
  });
  base::SystemClock clock;
  ScriptTiming timing;
  AvmRng rng{12345};
  HeadlessDisplay display{8};
  HeadlessPlayer player;
  const std::string text = document_text();
  auto run = [&](auto&& f) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      timing.begin_update(clock.now());
      Context cx{mc, StringContext{mc, root.strings}, root.avm1, clock, timing, rng, display, player};
      const DisplayHandle clip = HeadlessDisplay::make_root(cx, 8);
      Environment& env = cx.avm1.environment(8);
      Activation act(cx, ActivationIdentifier::root("[Bench]"), 8, env.global_scope, cx.avm1.constant_pool(), clip,
                     Value(env.global()));
      f(act, root);
    });
    arena.collect_debt();
  };
  run([&](Activation& act, Root& root) {
    root.document = act.prototypes().xml_constructor.construct(act, {}).value().as_object_unchecked();
  });
  for (auto _ : state) {
    run([&](Activation& act, Root& root) {
      const Value args[] = {Value(AvmString::new_utf8(act.mc(), text))};
      auto parsed = root.document->call_method(act, AvmString::new_static(act.mc(), "parseXML"), args,
                                               ExecutionReason::FunctionCall);
      benchmark::DoNotOptimize(parsed);
      auto status = root.document->get(act, AvmString::new_static(act.mc(), "status"));
      if (!parsed || !status || !status->is_number() || status->as_number_unchecked() != 0)
        state.SkipWithError("the document did not parse");
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Avm1XmlParse1MB)->Unit(benchmark::kMillisecond);

}  // namespace avm1_xml_bench
