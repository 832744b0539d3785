// E4X parse and print of a one-megabyte document (records with namespaced
// elements, attributes in both quote styles, escaped text, comments) and of
// a document nested 10^5 levels deep. Both should grow linearly with the
// text; the megabyte should parse in well under 100 ms.
//
// XML objects over a parsed document: `doc.item.@id` on 10,000 items (one
// list read per item, their parts appended into one list) and a for-each
// over a list of 10^5 items (an XML object made for each entry on first
// use). Goals: 10 ms and 20 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/string_interner.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/e4x/parse.hpp"
#include "core/avm2/e4x/serialize.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/provisional_classes.hpp"
#include "core/avm2/tobject.hpp"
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

std::string items_document(int count) {
  std::string text = "<doc>";
  for (int i = 0; i < count; ++i) text += "<item id=\"" + std::to_string(i) + "\"><v>" + std::to_string(i) + "</v></item>";
  return text + "</doc>";
}

template <class Body>
void run_objects(benchmark::State& state, int count, Body body) {
  gc::Arena<Root> arena(&Root::make);
  const std::string document = items_document(count);
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    root.nodes = e4x::parse_utf8(cx, document, std::nullopt, {}).value();
  });
  for (auto _ : state) {
    arena.mutate([&](gc::Mutation& mc, Root& root) {
      Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
      if (!body(cx, XmlObject::make(cx, root.nodes.front()))) state.SkipWithError("the read failed");
    });
    // The collection between mutations traces the whole document: it is
    // the arena's cost, timed by the collector's own benchmarks.
    state.PauseTiming();
    arena.collect_debt();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}

void BM_XmlItemAttributeRead(benchmark::State& state) {
  run_objects(state, static_cast<int>(state.range(0)), [](Context& cx, XmlObject doc) {
    const Multiname item = cx.public_name(cx.intern("item"));
    const Multiname id(NamespaceSet::single(cx.public_namespace()), cx.intern("id"), ATTRIBUTE);
    auto items = doc.get_property_local(cx, item);
    if (!items) return false;
    auto ids = XmlListObject::from(*items)->get_property_local(cx, id);
    if (!ids) return false;
    benchmark::DoNotOptimize(ids);
    return XmlListObject::from(*ids)->length() == static_cast<std::size_t>(XmlListObject::from(*items)->length());
  });
}

void BM_XmlForEach(benchmark::State& state) {
  run_objects(state, static_cast<int>(state.range(0)), [](Context& cx, XmlObject doc) {
    auto items = doc.get_property_local(cx, cx.public_name(cx.intern("item")));
    if (!items) return false;
    const Object list = items->as_object();
    std::size_t seen = 0;
    for (std::uint32_t i = tobject::get_next_enumerant(cx, list, 0).value(); i != 0;
         i = tobject::get_next_enumerant(cx, list, i).value()) {
      auto v = tobject::get_enumerant_value(cx, list, i);
      if (!v || !v->is_kind(ObjectKind::XmlObject)) return false;
      ++seen;
    }
    return seen == XmlListObject::from(list)->length();
  });
}

BENCHMARK(BM_XmlItemAttributeRead)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlForEach)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace avm2_e4x_bench
