/*
 * Gives scripts the native methods behind a style sheet object and keeps its data in step with the
 * engine. A receiver carries two script maps, `_css` with plain copies of the styles and `_styles`
 * with the formats made from them, and may also hold an engine sheet as its native data. Parsed
 * CSS rules and direct calls meet in set_style, which fills the maps, has the receiver's
 * "transform" turn the style into a text format and passes that format on to the engine sheet.
 * Reading a style or the list of names uses `_css` alone.
 */
#include "core/avm1/globals/style_sheet.hpp"

#include <cmath>

#include "base/result.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/global_functions.hpp"
#include "core/avm1/globals/text_format.hpp"
#include "core/avm1/value.hpp"
#include "core/html/css_name.hpp"
#include "core/html/style_sheet.hpp"

namespace kestrune::avm1::globals::style_sheet {

namespace {

using wstr::WStr;

AvmString key(Activation& activation, std::string_view name) { return AvmString::new_static(activation.mc(), name); }

// "font-family" as a script property name: "fontFamily".
AvmString css_name_to_property(Activation& activation, WStr name) {
  return AvmString::new_wstr(activation.mc(), html::style_sheet::css_name_to_property(name).view());
}

// A plain copy of a style object: each enumerable property's stored value,
// read along the chain; anything but an object gives null.
Result<Value> copy_style(Activation& activation, Value style) {
  // A name set to null or to a primitive is therefore stored with null in `_css` and still shows
  // up in get_style_names.
  if (!style.is_object()) return Value::null();
  const Object source = style.as_object_unchecked();
  const Object copy = Object::make(activation.strings(), Value(activation.prototypes().object));
  for (const AvmString name : source.get_keys(activation, false)) {
    // The copy is shallow: a property that holds an object refers to that same object in both.
    const Value value = OSTREL_TRY(source.get_stored_on_chain(activation, name));
    OSTREL_TRY(copy.set(activation, name, value));
  }
  return Value(copy);
}

// parseInt without radix, then to a 32-bit integer.
Result<std::int32_t> integer(Activation& activation, Value v) {
  // Parsing stops at the first character that does not belong to the number, so "12px" gives 12.
  const AvmString text = OSTREL_TRY(v.to_string(activation));
  return args::to_int32(parse_int(text.as_wstr(), std::nullopt));
}

// Gives no map of its own when the property is missing: set_style creates both maps first, while
// the getters work on whatever object the stored value coerces to.
Result<Object> map_of(Activation& activation, Object self, std::string_view name) {
  const Value v = OSTREL_TRY(self.get_stored_on_chain(activation, key(activation, name)));
  return v.coerce_to_object(activation);
}

// Stores one style in both maps and, where possible, in the engine sheet. Any step that throws
// ends the call, and what earlier steps stored stays: a throwing "transform" leaves the new copy
// in `_css` but no new entry in `_styles`.
Result<Value> set_style(Activation& activation, Object self, std::span<const Value> args) {
  for (const std::string_view name : {"_styles", "_css"}) {
    // A map that is already there is kept, so styles set earlier survive.
    if (self.has_property(activation, key(activation, name))) continue;
    OSTREL_TRY(self.set(activation, key(activation, name),
                        Value(array_object::empty(activation.strings(), activation.prototypes().array))));
  }
  // Both maps are fetched before the name is converted. If that conversion runs script that calls
  // clear, this call goes on writing to the old maps.
  const Object css = OSTREL_TRY(map_of(activation, self, "_css"));
  const Object styles = OSTREL_TRY(map_of(activation, self, "_styles"));
  const AvmString name = OSTREL_TRY(args::at(args, 0).to_string(activation));
  const Value style = args::at(args, 1);
  OSTREL_TRY(css.set(activation, name, OSTREL_TRY(copy_style(activation, style))));
  // A second copy, so a script "transform" that changes its argument cannot alter the one kept in
  // `_css`.
  const Value transform_args[] = {OSTREL_TRY(copy_style(activation, style))};
  // Called by name on the receiver, so a script that replaces "transform" decides the format.
  const Value format =
      OSTREL_TRY(self.call_method(activation, key(activation, "transform"), transform_args, ExecutionReason::Special));
  OSTREL_TRY(styles.set(activation, name, format));
  // Looked up only after the script call, so no pointer into the receiver's native data is held
  // while script runs.
  const auto* sheet = self.native().get<native::StyleSheet>();
  // A null style gives a null format here with the native transform, hence no record, and the
  // engine sheet is left as it is.
  const auto record = format.is_object() ? text_format::record_of(format.as_object_unchecked()) : std::nullopt;
  // The engine sheet is keyed by the lower-case name, while the maps keep the name as given:
  // "Title" goes in as "title". The format is cloned, so later changes to the format object do not
  // reach the sheet.
  if (sheet && record)
    sheet->sheet.set_style(activation.mc(), name.as_wstr().to_ascii_lowercase(), record->borrow()->format.clone());
  return Value();
}

// Puts new arrays in place instead of emptying the old ones, so a script that still holds an old
// map keeps its entries.
Result<Value> clear(Activation& activation, Object self, std::span<const Value>) {
  for (const std::string_view name : {"_styles", "_css"})
    OSTREL_TRY(self.set(activation, key(activation, name),
                        Value(array_object::empty(activation.strings(), activation.prototypes().array))));
  return Value();
}

Result<Value> get_style_names(Activation& activation, Object self, std::span<const Value>) {
  const Object css = OSTREL_TRY(map_of(activation, self, "_css"));
  std::vector<Value> names;
  for (const AvmString name : css.get_keys(activation, false)) names.emplace_back(name);
  return Value(array_object::from_values(activation.strings(), activation.prototypes().array, names));
}

// Returns a fresh copy, so changing the result does not change the stored style. A name that is
// not found reads as undefined, which copy_style turns into null.
Result<Value> get_style(Activation& activation, Object self, std::span<const Value> args) {
  const Object css = OSTREL_TRY(map_of(activation, self, "_css"));
  const AvmString name = OSTREL_TRY(args::at(args, 0).to_string(activation));
  return copy_style(activation, OSTREL_TRY(css.get_stored_on_chain(activation, name)));
}

// "#" and exactly six characters that read as a hexadecimal number.
std::optional<swf::Color> css_color(Value v) {
  // Only a string value can match; a number such as 0xFF0000 gives none.
  const auto s = v.as_string();
  if (!s) return std::nullopt;
  const WStr text = s->as_wstr();
  if (text.len() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t rgb = 0;
  // A plus sign right after the "#" is passed over as a sign, so "#+0FF00" is read from its five
  // digits as 0x00FF00.
  for (std::uint32_t i = 1; i < 7; ++i) {
    const std::uint16_t c = text[i];
    std::uint32_t digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c == '+' && i == 1) continue;
    else return std::nullopt;
    rgb = rgb * 16 + digit;
  }
  // Six digits fill 24 bits, and each cast keeps the low eight: "#FF8000" gives red 255, green 128
  // and blue 0.
  return swf::Color{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb), 0};
}

// Case counts, so "Bold" is not "bold". Only textAlign is lower-cased before it is compared.
bool text_is(AvmString text, std::string_view expected) { return text.as_wstr() == WStr::from_latin1(expected); }

// The style object's properties, in this order, each setting one field.
Result<html::TextFormat> format_of_style(Activation& activation, Object style) {
  html::TextFormat f;
  // Cleared so that a style without "display" leaves the field unset.
  f.display.reset();
  const std::uint8_t version = activation.swf_version();
  auto read = [&](std::string_view name) { return style.get_stored_on_chain(activation, key(activation, name)); };
  auto str = [&](Value v) { return v.to_string(activation); };

  if (const auto c = css_color(OSTREL_TRY(read("color")))) f.color = *c;
  // Any defined value other than "none" and "inline" means Block, null included.
  if (const Value v = OSTREL_TRY(read("display")); !v.is_undefined()) {
    const AvmString t = OSTREL_TRY(str(v));
    f.display = text_is(t, "none") ? html::TextDisplay::None
                : text_is(t, "inline") ? html::TextDisplay::Inline
                                       : html::TextDisplay::Block;
  }
  // Tested for truth, not just for undefined: an empty family leaves the font unset. For the
  // numeric properties tested this way, the number 0 leaves the field unset too.
  if (const Value v = OSTREL_TRY(read("fontFamily")); v.as_bool(version)) {
    const AvmString t = OSTREL_TRY(str(v));
    f.font = html::SharedText(html::style_sheet::map_font_family(t.as_wstr()));
  }
  if (const Value v = OSTREL_TRY(read("fontSize")); !v.is_undefined()) {
    // Zero and negative sizes are dropped: "12px" sets 12, "-3" sets nothing.
    const std::int32_t size = OSTREL_TRY(integer(activation, v));
    if (size > 0) f.size = size;
  }
  {
    // Needs no test for undefined: the text it converts to matches neither name, so italic stays
    // unset.
    const AvmString t = OSTREL_TRY(str(OSTREL_TRY(read("fontStyle"))));
    if (text_is(t, "normal")) f.italic = false;
    else if (text_is(t, "italic")) f.italic = true;
  }
  {
    const AvmString t = OSTREL_TRY(str(OSTREL_TRY(read("fontWeight"))));
    if (text_is(t, "normal")) f.bold = false;
    else if (text_is(t, "bold")) f.bold = true;
  }
  if (const Value v = OSTREL_TRY(read("kerning")); !v.is_undefined()) {
    // Only the string "true" is matched by name. Other values are read as integers, so "1" turns
    // kerning on and "0" turns it off.
    if (v.is_string() && text_is(v.as_string_unchecked(), "true")) f.kerning = true;
    else f.kerning = OSTREL_TRY(integer(activation, v)) != 0;
  }
  if (const Value v = OSTREL_TRY(read("leading")); v.as_bool(version)) f.leading = OSTREL_TRY(integer(activation, v));
  if (const Value v = OSTREL_TRY(read("letterSpacing")); v.as_bool(version)) {
    const AvmString t = OSTREL_TRY(str(v));
    // Takes the parsed number as it is, without the 32-bit conversion the other lengths go
    // through.
    f.letter_spacing = parse_int(t.as_wstr(), std::nullopt);
  }
  // Negative margins become 0, so "-5" sets a margin of 0 and does not leave it unset.
  if (const Value v = OSTREL_TRY(read("marginLeft")); v.as_bool(version))
    f.left_margin = std::max(0, OSTREL_TRY(integer(activation, v)));
  if (const Value v = OSTREL_TRY(read("marginRight")); v.as_bool(version))
    f.right_margin = std::max(0, OSTREL_TRY(integer(activation, v)));
  if (const Value v = OSTREL_TRY(read("textAlign")); !v.is_undefined()) {
    // This string owns the text that `t` only views, so it has to live as long as the comparisons.
    const wstr::WString lower = OSTREL_TRY(str(v)).as_wstr().to_ascii_lowercase();
    const WStr t = lower.as_wstr();
    if (t == WStr::from_latin1("left")) f.align = html::TextAlign::Left;
    else if (t == WStr::from_latin1("center")) f.align = html::TextAlign::Center;
    else if (t == WStr::from_latin1("right")) f.align = html::TextAlign::Right;
    else if (t == WStr::from_latin1("justify")) f.align = html::TextAlign::Justify;
  }
  if (const Value v = OSTREL_TRY(read("textDecoration")); !v.is_undefined()) {
    const AvmString t = OSTREL_TRY(str(v));
    if (text_is(t, "none")) f.underline = false;
    else if (text_is(t, "underline")) f.underline = true;
  }
  if (const Value v = OSTREL_TRY(read("textIndent")); v.as_bool(version)) f.indent = OSTREL_TRY(integer(activation, v));
  return f;
}

// Null and undefined give null, an object gives its format, and any other value gives a format
// object with nothing read into it. The receiver is not used.
Result<Value> transform(Activation& activation, Object, std::span<const Value> args) {
  const Value style = args::at(args, 0);
  if (style.is_nullish()) return Value::null();
  html::TextFormat format;
  format.display.reset();
  if (style.is_object()) format = OSTREL_TRY(format_of_style(activation, style.as_object_unchecked()));
  return Value(text_format::new_object(activation, std::move(format)));
}

Result<Value> parse_css(Activation& activation, Object self, std::span<const Value> args) {
  const AvmString text = OSTREL_TRY(args::at(args, 0).to_string(activation));
  // The whole text is parsed before anything is stored, so a text that fails to parse returns
  // false and leaves the styles alone.
  auto rules = html::StyleSheet::parse_css(text.as_wstr());
  if (!rules) return Value(false);
  for (const auto& [selector, properties] : *rules) {
    if (selector.is_empty()) continue;
    const Object style = Object::make(activation.strings(), Value(activation.prototypes().object));
    for (const auto& [name, value] : *properties)
      style.define_value(activation.mc(), css_name_to_property(activation, name),
                         Value(AvmString::new_wstr(activation.mc(), value)), Attribute::None);
    const Value set_args[] = {Value(AvmString::new_wstr(activation.mc(), selector)), Value(style)};
    // Calls the native function directly, so a script's own "setStyle" is bypassed, though its
    // "transform" still runs. If one rule throws, the rules before it stay stored.
    OSTREL_TRY(set_style(activation, self, set_args));
  }
  return Value(true);
}

}  // namespace

// Attaches an engine sheet only to an object without native data, so a second call on the same
// object keeps its sheet and styles.
Result<Value> construct(Activation& activation, Object self, std::span<const Value>) {
  if (self.native_is(NativeKind::None))
    self.set_native(activation.mc(), NativeObject(native::StyleSheet{html::StyleSheet::create(activation.mc())}));
  return Value(self);
}

// True means that the request was handed to the player, not that the sheet has loaded. Without
// arguments nothing is requested.
Result<Value> load(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value(false);
  const AvmString url = OSTREL_TRY(args[0].to_string(activation));
  Request request;
  request.url = url.as_wstr().to_utf8_lossy().into_string();
  activation.context().player.load_style_sheet(self, std::move(request));
  return Value(true);
}

// "parse" and "parseCSS" share one function. The table is static, so the returned span stays
// valid.
std::span<const Declaration> prototype_declarations() {
  constexpr Attribute A = DE_DD_RO | VERSION_7;
  static const Declaration t[] = {
      decl::method("setStyle", set_style, A), decl::method("clear", clear, A),
      decl::method("getStyleNames", get_style_names, A), decl::method("load", load, A),
      decl::method("getStyle", get_style, A), decl::method("transform", transform, A),
      decl::method("parseCSS", parse_css, A), decl::method("parse", parse_css, A)};
  return t;
}

}  // namespace kestrune::avm1::globals::style_sheet
