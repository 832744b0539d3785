// The XML natives that change or walk a whole tree, run inside a player
// update as a frame's scripts are (the garbage of each run is collected at
// the update's end): 10,000 appendChild calls on one element, normalize of
// an XMLList of 10^5 adjacent texts (the texts of one element), and
// descendants("*") of a one-megabyte document.
// Goal: each under 50 ms.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "core/avm2/context.hpp"
#include "core/avm2/e4x/parse.hpp"
#include "core/avm2/e4x/xml_object.hpp"
#include "core/avm2/globals/xml_changes.hpp"
#include "core/avm2/globals/xml_queries.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "nested_clips.hpp"

namespace avm2_e4x_changes_bench {

using namespace kestrune;
using avm2::e4x::E4XNode;

// Also the child count each run must end with, since every run starts from a new, empty root.
constexpr int kAppends = 10'000;
constexpr int kTexts = 100'000;

// One frame has already run when the handle is returned. The lock taken here is a temporary that
// ends with its statement, so a caller can take its own.
PlayerHandle as3_player() {
  PlayerHandle handle = PlayerBuilder().with_movie(bench::nested_clips(1, "file:///xml_changes.swf")).build();
  lock_player_or_die(*handle)->run_frame();
  return handle;
}

// Wraps a new node in an XmlObject because the natives take their receiver and arguments as script
// values.
avm2::XmlObject element(avm2::Context& cx, std::string_view name) {
  return avm2::XmlObject::make(cx, E4XNode::element(cx.mc, std::nullopt, cx.intern(name), std::nullopt));
}

// 10,000 appends of the values `make_child` gives to one new element.
template <class MakeChild>
void run_appends(benchmark::State& state, MakeChild make_child) {
  // The values come from `make_child` inside the timed loop, so the cost of making each child is
  // part of the result.
  PlayerHandle handle = as3_player();
  auto player = lock_player_or_die(*handle);
  for (auto _ : state) {
    player->apply_update([&](UpdateContext& context) {
      avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
      const avm2::XmlObject root = element(cx, "list");
      for (int i = 0; i < kAppends; ++i) {
        const avm2::Value child[] = {make_child(cx)};
        if (!avm2::globals::xml::append_child(cx, avm2::Value(root), child)) {
          state.SkipWithError("appendChild failed");
          return;
        }
      }
      // Counts the nodes themselves, not the native's answers. The string variant must pass it
      // too: 10,000 appends of "t" have to leave 10,000 separate text nodes, not one merged text.
      if (root.node().content()->children.size() != kAppends) state.SkipWithError("wrong child count");
    });
  }
}

void BM_XmlAppendChild(benchmark::State& state) {
  run_appends(state, [](avm2::Context& cx) { return avm2::Value(element(cx, "item")); });
}
BENCHMARK(BM_XmlAppendChild)->Unit(benchmark::kMillisecond);

// The same with strings, which become text nodes.
void BM_XmlAppendChildText(benchmark::State& state) {
  run_appends(state, [](avm2::Context& cx) { return avm2::Value(cx.intern("t")); });
}
BENCHMARK(BM_XmlAppendChildText)->Unit(benchmark::kMillisecond);

// Building the texts is not timed.
void BM_XmlListNormalizeTexts(benchmark::State& state) {
  PlayerHandle handle = as3_player();
  auto player = lock_player_or_die(*handle);
  for (auto _ : state) {
    player->apply_update([&](UpdateContext& context) {
      // Normalizing merges the texts in place, so one tree serves for one run only and must be
      // rebuilt here, off the clock. The clock runs again before the update ends, so the work at
      // its end is still timed.
      state.PauseTiming();
      avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
      const avm2::XmlObject root = element(cx, "texts");
      const AvmString unit = cx.intern("t");
      for (int i = 0; i < kTexts; ++i) root.node().append_child(cx.mc, E4XNode::text(cx.mc, unit, std::nullopt));
      const avm2::Value list = *avm2::globals::xml::children(cx, avm2::Value(root), {});
      state.ResumeTiming();
      if (!avm2::globals::xml_list::normalize(cx, list, {})) state.SkipWithError("normalize failed");
      // Looks at the parent element, not at the list: the merge must reach the tree itself, taking
      // 100,000 children down to 1.
      if (root.node().content()->children.size() != 1) state.SkipWithError("the texts were not merged");
    });
  }
}
BENCHMARK(BM_XmlListNormalizeTexts)->Unit(benchmark::kMillisecond);

std::string megabyte_document() {
  std::string text = "<catalog xmlns:dc=\"http://purl.org/dc/elements/1.1/\">";
  // The size is tested before each record is added, so the text passes 1,048,576 bytes by less
  // than one record, plus the closing tag. A record takes 117 bytes and three times the digits of
  // `i` (120 for record 0), which makes 8,154 records.
  for (int i = 0; text.size() < (1u << 20); ++i) {
    const std::string n = std::to_string(i);
    text += "<item id=\"" + n + "\"><dc:title>Record " + n + "</dc:title><price currency=\"EUR\">" + n +
            ".50</price><tags><tag>a</tag><tag>b</tag></tags></item>";
  }
  return text + "</catalog>";
}

// The document is parsed once and kept as a root of the player's arena.
void BM_XmlDescendantsMegabyte(benchmark::State& state) {
  PlayerHandle handle = as3_player();
  auto player = lock_player_or_die(*handle);
  const std::string document = megabyte_document();
  // Holds the parsed tree between updates, where a plain node pointer could not be relied on.
  // Being declared after the player, it is destroyed before it.
  std::optional<gc::DynamicRoot<avm2::e4x::E4XNodeData>> kept;
  player->apply_update([&](UpdateContext& context) {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    auto nodes = avm2::e4x::parse_utf8(cx, document, std::nullopt, {});
    // A failed parse, or one that gives other than a single top node, leaves `kept` empty, which
    // is tested after the update.
    if (!nodes || nodes->size() != 1) return;
    kept = context.dynamic_roots.stash(context.mc, nodes->front().ptr());
  });
  if (!kept) {
    state.SkipWithError("the document did not parse");
    return;
  }
  std::size_t found = 0;
  for (auto _ : state) {
    player->apply_update([&](UpdateContext& context) {
      avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
      // Only the script wrapper is new in each run; the node under it is the one stashed above.
      const avm2::XmlObject doc = avm2::XmlObject::make(cx, E4XNode(context.dynamic_roots.fetch(context.mc, *kept)));
      const avm2::Value any[] = {avm2::Value(cx.intern("*"))};
      const auto list = avm2::globals::xml::descendants(cx, avm2::Value(doc), any);
      if (!list) {
        state.SkipWithError("descendants failed");
        return;
      }
      // Overwritten by each run, not summed, so the counter shows the size of one result list.
      found = avm2::XmlListObject::from(*list)->length();
    });
  }
  state.counters["descendants"] = static_cast<double>(found);
}
BENCHMARK(BM_XmlDescendantsMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace avm2_e4x_changes_bench
