// flash.xml::XMLDocument's reader: the engine's pull parser over the source,
// its events checked for nesting and handed to the library's parseXML as one
// flat array, from which the ActionScript side builds the nodes.
#include <string>
#include <string_view>
#include <vector>

#include "common/xml_entities.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/flash_xml.hpp"
#include "core/avm2/object.hpp"
#include "core/xml/markup_text.hpp"
#include "core/xml/pull_parser.hpp"

namespace kestrune::avm2::globals::flash::xml::xml_document {

namespace {

namespace px = kestrune::xml;

// The memory budget is read this often: each event makes a string in the
// arena, and the event array itself lives outside it.
constexpr std::uint32_t kBudgetPollEvents = 1024;

struct EventWriter {
  Context& cx;
  ArrayStorage out;

  Value text(std::string_view utf8) { return Value(AvmString::new_utf8(cx.mc, utf8)); }
  void push(EventKind kind, Value value, Value extra = Value::null()) {
    out.push(Value(static_cast<std::int32_t>(kind)));
    out.push(value);
    out.push(extra);
  }
};

}  // namespace

Result<Value> read_events(Context& cx, Value, std::span<const Value> args) {
  const Value source_arg = arg(args, 0);
  const bool ignore_white = arg(args, 1).coerce_to_boolean();
  std::string source;
  if (source_arg.is_string()) {
    const AvmString text = source_arg.as_string();
    // The UTF-8 copy lives outside the arena for the read: a unit takes at
    // most two bytes there (three for a wide string).
    if (!cx.mc.fits(std::size_t{text.len()} * (text.is_wide() ? 3 : 2)))
      return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
    source = text.as_wstr().to_utf8_lossy().into_string();
  }

  EventWriter writer{cx, {}};
  // The names of the open elements as written; an end tag must close the last.
  std::vector<std::string_view> open;
  std::vector<px::Attribute> attributes;
  px::PullParser parser(source);
  bool done = false;
  std::uint32_t until_poll = kBudgetPollEvents;
  while (!done) {
    if (--until_poll == 0) {
      until_poll = kBudgetPollEvents;
      if (cx.mc.over_budget() || !cx.mc.fits(static_cast<std::size_t>(writer.out.length()) * sizeof(Value)))
        return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
    }
    auto next = parser.next();
    if (!next) break;
    const px::Event& event = *next;
    switch (event.kind) {
      case px::EventKind::StartTag: {
        if (event.text.empty() || !event.read_attributes(attributes)) {
          done = true;
          break;
        }
        ArrayStorage pairs;
        for (const px::Attribute& a : attributes) {
          auto decoded = px::unescape_avm1(a.value);
          if (!decoded) {
            done = true;
            break;
          }
          pairs.push(writer.text(a.name));
          pairs.push(Value(AvmString::new_utf8_cow(cx.mc, std::move(*decoded))));
        }
        if (done) break;
        writer.push(EventKind::StartTag, writer.text(event.text), ArrayObject::from_storage(cx, std::move(pairs)));
        open.push_back(event.text);
        break;
      }
      case px::EventKind::EndTag:
        if (open.empty() || open.back() != event.text) {
          done = true;
          break;
        }
        open.pop_back();
        writer.push(EventKind::EndTag, Value::null());
        break;
      case px::EventKind::Text:
      case px::EventKind::Cdata: {
        if (event.text.empty() || (ignore_white && px::is_blank(event.text))) break;
        if (event.kind == px::EventKind::Cdata) {
          writer.push(EventKind::Text, writer.text(event.text));
          break;
        }
        auto decoded = px::unescape_avm1(event.text);
        if (!decoded) {
          done = true;
          break;
        }
        writer.push(EventKind::Text, Value(AvmString::new_utf8_cow(cx.mc, std::move(*decoded))));
        break;
      }
      case px::EventKind::ProcessingInstruction:
        if (px::is_xml_declaration(event.text))
          writer.push(EventKind::XmlDeclaration, writer.text("<?" + std::string(event.text) + "?>"));
        break;
      case px::EventKind::Declaration:
        if (px::starts_with_ignore_case(event.text, "DOCTYPE"))
          writer.push(EventKind::DocType, writer.text("<!" + std::string(event.text) + ">"));
        break;
      case px::EventKind::Comment:
      case px::EventKind::EmptyElement: break;
      case px::EventKind::Eof: done = true; break;
    }
  }
  return Value(ArrayObject::from_storage(cx, std::move(writer.out)));
}

}  // namespace kestrune::avm2::globals::flash::xml::xml_document
