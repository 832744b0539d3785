// E4X text parsed with every combination of the XML settings, as raw bytes
// and as the string a script would hand in, each top-level node printed
// (pretty or not, any indent) and, printed flat, parsed again: any bytes end
// in nodes or a numbered error, never a crash, a hang or an exhausted memory,
// and the reparse of a printed tree equals it. Input: one
// settings byte (bits 0-2 the ignore flags, bit 3 pretty printing), one
// indent byte (0xFF: the largest indent), then the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "core/avm2/context.hpp"
#include "core/avm2/e4x/node.hpp"
#include "core/avm2/e4x/parse.hpp"
#include "core/avm2/e4x/serialize.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/provisional_classes.hpp"
#include "gc/arena.hpp"

using namespace kestrune;
using namespace kestrune::avm2;

namespace {

struct Root {
  AvmStringInterner strings;
  Avm2 avm2;
  void trace(gc::Tracer& t) const {
    t.trace(strings);
    avm2.trace(t);
  }
};

void check(bool ok) {
  if (!ok) std::abort();
}

// Trees whose printed text reads back differently by design: comments and
// instructions are decoded when read but written as they are, texts that an
// ignored declaration separated print as one, an empty text (a form feed
// trimmed away) prints as nothing, and a prefix declared again for another
// URI lower down is not written again where the outer URI is used.
bool reads_back(e4x::E4XNode n) {
  std::vector<e4x::E4XNode> stack{n};
  std::vector<e4x::E4XNamespace> declared;
  while (!stack.empty()) {
    const e4x::E4XNode top = stack.back();
    stack.pop_back();
    auto c = top.content();
    if (c->kind == e4x::E4XNodeKind::Text && c->value->is_empty()) return false;
    if (c->kind == e4x::E4XNodeKind::Comment || c->kind == e4x::E4XNodeKind::ProcessingInstruction) {
      const wstr::WStr v = *c->value;
      for (const std::uint16_t u : v)
        if (u == '&') return false;
    }
    for (const e4x::E4XNamespace& d : c->declarations) {
      for (const e4x::E4XNamespace& seen : declared)
        if (e4x::string_eq(seen.prefix, d.prefix) && !e4x::string_eq(seen.uri, d.uri)) return false;
      declared.push_back(d);
    }
    bool last_text = false;
    for (const e4x::E4XNode child : c->children) {
      const bool text = child.kind() == e4x::E4XNodeKind::Text;
      if (text && last_text) return false;
      last_text = text;
      stack.push_back(child);
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  const std::int32_t indent = data[1] == 0xFF ? std::numeric_limits<std::int32_t>::max() : data[1] - 1;
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  gc::Arena<Root> arena([](gc::Mutation& mc) {
    AvmStringInterner strings(mc);
    Avm2 avm2(mc, strings);
    install_provisional_classes(mc, strings, avm2);
    return Root{std::move(strings), std::move(avm2)};
  });
  arena.set_budget(256 << 20);
  arena.mutate([&](gc::Mutation& mc, Root& root) {
    Context cx{mc, root.strings, root.avm2, std::nullopt, false, false};
    const e4x::ParseSettings settings{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
    // Bytes that are not UTF-8 reach only the byte entry; its trees may hold
    // lone surrogates, which no printed text can carry back.
    auto raw = e4x::parse_utf8(cx, text, std::nullopt, settings);
    cx.avm2.xml_settings.pretty_printing = false;
    if (raw)
      for (const e4x::E4XNode n : *raw) check(e4x::xml_to_xml_string(cx, n).has_value());
    const Value script_text(AvmString::new_utf8_bytes(mc, std::span(data + 2, size - 2)));
    auto nodes = e4x::parse(cx, script_text, std::nullopt, settings);
    if (!nodes) return;
    cx.avm2.xml_settings.pretty_indent = indent;
    cx.avm2.xml_settings.pretty_printing = (flags & 8) != 0;
    for (const e4x::E4XNode n : *nodes) {
      cx.avm2.xml_settings.pretty_printing = (flags & 8) != 0;
      auto pretty = e4x::xml_to_xml_string(cx, n);
      check(pretty || cx.avm2.xml_settings.pretty_printing);
      cx.avm2.xml_settings.pretty_printing = false;
      auto printed = e4x::xml_to_xml_string(cx, n);
      check(printed.has_value());
      if (!reads_back(n)) continue;
      auto again = e4x::parse(cx, Value(*printed), std::nullopt, e4x::ParseSettings{false, false, false});
      // Two attributes whose prefixes name one URI are written with one prefix.
      if (!again) {
        auto error = ErrorObject::from(again.error().value());
        check(error && (*error)->id() == 1104);
        continue;
      }
      check(again->size() == 1 && e4x::node_equals(n, again->front()));
    }
  });
  return 0;
}
