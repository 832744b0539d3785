// flash.text::StyleSheet: the natives behind the library's StyleSheet class,
// which parse CSS, convert CSS values and keep the engine's style table (the
// one attached text fields read) in step with the script's styles.
#include <optional>

#include "core/avm2/globals/text.hpp"
#include "core/avm2/text_objects.hpp"
#include "core/html/css_name.hpp"
#include "text_support.hpp"

namespace kestrune::avm2 {

Result<Object> StyleSheetObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(StyleSheetObject(
      ScriptObject::instance_record<StyleSheetObjectData>(cx.mc, class_object, html::StyleSheet::create(cx.mc))));
}

}  // namespace kestrune::avm2

namespace kestrune::avm2::globals::flash::text::style_sheet {

namespace {

using text_natives::arg;
using wstr::WStr;

// A String argument that is null reads as "null".
Result<AvmString> string_arg(Context& cx, std::span<const Value> args, std::size_t i) {
  const Value v = arg(args, i);
  if (v.is_null_or_undefined()) return cx.intern("null");
  return v.coerce_to_string(cx);
}

bool is_blank(std::uint16_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

int hex_digit(std::uint16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The hexadecimal digits after the first "#", at most six once trailing
// blanks are dropped; anything else gives 0.
std::uint32_t parse_color(WStr text) {
  std::optional<std::uint32_t> hash;
  for (std::uint32_t i = 0; i < text.len(); ++i)
    if (text[i] == '#') {
      hash = i;
      break;
    }
  if (!hash) return 0;
  std::uint32_t begin = *hash + 1;
  std::uint32_t end = text.len();
  while (end > begin && is_blank(text[end - 1])) --end;
  if (end - begin > 6) return 0;
  if (begin < end && text[begin] == '+') ++begin;
  if (begin == end) return 0;
  std::uint32_t value = 0;
  for (std::uint32_t i = begin; i < end; ++i) {
    const int digit = hex_digit(text[i]);
    if (digit < 0) return 0;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

Result<Object> style_sheet_allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return StyleSheetObject::allocator(cx, class_object);
}

Result<Value> clear_internal(Context& cx, Value receiver, std::span<const Value>) {
  if (const auto sheet = StyleSheetObject::from(receiver))
    (*sheet)->style_sheet.cell().borrow_mut(cx.mc)->styles.clear();
  return Value();
}

// A plain object of selectors, each a plain object of its declarations;
// empty when the text does not parse.
Result<Value> inner_parse_css(Context& cx, Value, std::span<const Value> args) {
  const AvmString css = OSTREL_TRY(string_arg(cx, args, 0));
  const Value result(ScriptObject::new_object(cx));
  const auto rules = html::StyleSheet::parse_css(css.as_wstr());
  if (!rules) return result;
  for (const auto& [selector, properties] : *rules) {
    const Value style(ScriptObject::new_object(cx));
    for (const auto& [name, value] : *properties) {
      const AvmString key = AvmString::new_wstr(cx.mc, html::style_sheet::css_name_to_property(name).view());
      OSTREL_TRY(style.set_property(cx.public_name(key), text_natives::string_value(cx, value), cx));
    }
    OSTREL_TRY(result.set_property(cx.public_name(AvmString::new_wstr(cx.mc, selector)), style, cx));
  }
  return result;
}

Result<Value> inner_parse_color(Context& cx, Value, std::span<const Value> args) {
  const AvmString color = OSTREL_TRY(string_arg(cx, args, 0));
  return text_natives::index_value(parse_color(color.as_wstr()));
}

Result<Value> inner_parse_font_family(Context& cx, Value, std::span<const Value> args) {
  const AvmString family = OSTREL_TRY(string_arg(cx, args, 0));
  return Value(AvmString::from_wstring(cx.mc, html::style_sheet::map_font_family(family.as_wstr())));
}

// A copy of the format under the selector as written; a null format removes it.
Result<Value> set_style_internal(Context& cx, Value receiver, std::span<const Value> args) {
  const auto sheet = StyleSheetObject::from(receiver);
  const Value selector = arg(args, 0);
  if (!sheet || selector.is_null_or_undefined()) return Value();
  const AvmString name = OSTREL_TRY(selector.coerce_to_string(cx));
  if (const auto format = TextFormatObject::from(arg(args, 1)))
    (*sheet)->style_sheet.set_style(cx.mc, name.as_wstr().to_owned(), format->format());
  else (*sheet)->style_sheet.remove_style(cx.mc, name.as_wstr());
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::text::style_sheet
