// E4X parse and print of a one-megabyte document (records with namespaced
// elements, attributes in both quote styles, escaped text, comments) and of
// a document nested 10^5 levels deep. Both should grow linearly with the
// text; the megabyte should parse in well under 100 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/string_interner.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/e4x/parse.hpp"
#include "core/avm2/e4x/serialize.hpp"
#include "core/avm2/provisional_classes.hpp"
#include "gc/arena.hpp"

namespace avm2_e4x_bench {

using namespace kestrune;
using namespace kestrune::avm2;

struct Root {
  AvmStringInterner strings;
  Avm2 avm2;
  std::vector<e4x::E4XNode> nodes;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
    t.trace(nodes);
  }
  static Root make(gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    Avm2 avm2(mc, strings);
    install_provisional_classes(mc, strings, avm2);
    return Root{std::move(strings), std::move(avm2), {}};
  }
};

std::string megabyte_document() {
  std::string text = "<catalog xmlns=\"urn:catalog\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">";
  for (int i = 0; text.size() < (1u << 20); ++i) {
    const std::string n = std::to_string(i);
    text += "<item id=\"" + n + "\" kind='book'><dc:title>Record " + n +
            " &amp; its &lt;title&gt;</dc:title><price currency=\"EUR\">" + n +
            ".50</price><!-- note --><tags><tag>a</tag><tag>b</tag></tags></item>";
  }
  return text + "</catalog>";
}

std::string nested_document(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  text += "x";
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

// Printing is pretty for the megabyte; the nested document prints flat, since
// its pretty form is quadratic in the depth by design (each level indents).
void run(benchmark::State& state, const std::string& document, bool parse, bool pretty = true) {
  gc::Arena<Root> arena(&Root::make);
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    root.nodes = e4x::parse_utf8(cx, document, std::nullopt, {false, false, true}).value();
  });
  std::size_t printed = 0;
  for (auto _ : state) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
      root.avm2.xml_settings.pretty_printing = pretty;
      if (parse) {
        auto nodes = e4x::parse_utf8(cx, document, std::nullopt, {false, false, true});
        if (!nodes) state.SkipWithError("the parse failed");
        benchmark::DoNotOptimize(nodes);
      } else {
        auto text = e4x::xml_to_xml_string(cx, root.nodes.front());
        if (!text) state.SkipWithError("the print failed");
        else printed = text->len();
        benchmark::DoNotOptimize(text);
      }
    });
    arena.collect_debt();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(document.size()));
  if (!parse) state.counters["printed_units"] = static_cast<double>(printed);
}

void BM_E4XParseMegabyte(benchmark::State& state) { run(state, megabyte_document(), true); }
void BM_E4XPrintMegabyte(benchmark::State& state) { run(state, megabyte_document(), false); }
void BM_E4XParseNested(benchmark::State& state) { run(state, nested_document(static_cast<int>(state.range(0))), true); }
void BM_E4XPrintNested(benchmark::State& state) { run(state, nested_document(static_cast<int>(state.range(0))), false, false); }

BENCHMARK(BM_E4XParseMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_E4XPrintMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_E4XParseNested)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_E4XPrintNested)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace avm2_e4x_bench
