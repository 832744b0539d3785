// flash.xml::XMLNode's one native: the escaping its toString applies to text
// values and attribute values.
#include <algorithm>
#include <string_view>

#include "core/avm2/context.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/flash_xml.hpp"

namespace kestrune::avm2::globals::flash::xml::xml_node {

namespace {

// The entity of a special character, or empty for any other unit. Each
// character is replaced on its own, so one pass gives what replacing "&"
// first and then the other four would.
std::string_view entity_of(std::uint16_t unit) {
  switch (unit) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    default: return {};
  }
}

}  // namespace

Result<Value> _escape_xml(Context& cx, Value, std::span<const Value> args) {
  // Declared String: a string, or null (undefined when the argument is left out).
  const Value text = arg(args, 0);
  const AvmString source = text.is_string() ? text.as_string() : cx.common().str_null();
  const wstr::WStr units = source.as_wstr();
  if (std::none_of(units.begin(), units.end(), [](std::uint16_t u) { return !entity_of(u).empty(); }))
    return Value(source);
  wstr::WString out;
  for (const std::uint16_t u : units) {
    const std::string_view entity = entity_of(u);
    if (entity.empty()) {
      out.push_unit(u);
    } else {
      for (const char c : entity) out.push_byte(static_cast<std::uint8_t>(c));
    }
  }
  return Value(AvmString::from_wstring(cx.mc, std::move(out)));
}

}  // namespace kestrune::avm2::globals::flash::xml::xml_node
