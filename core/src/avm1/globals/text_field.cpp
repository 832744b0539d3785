// TextField's declarations and its virtual properties. Each getter reads the
// field behind the receiver. Each setter finds the field, then coerces its
// value, so a coercion that throws leaves the field as it was, then changes
// the field and does what that change needs (a relayout, a redraw, or
// nothing). Other receivers get undefined before any coercion runs.
#include "core/avm1/globals/text_field.hpp"

#include <algorithm>

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/display/edit_text_binding.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/display_natives.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/globals/bitmap_filter.hpp"
#include "core/avm1/script_object.hpp"
#include "core/html/format_values.hpp"
#include "text_field_methods.hpp"

namespace kestrune::avm1::globals::text_field {

namespace {

// The target under which set_type logs its warning.
constexpr std::string_view kLogTarget = "kestrune_core::avm1::globals::text_field";

using wstr::WStr;

Value value_arg(std::span<const Value> args) { return args::at(args, 0); }

Value string_value(Activation& activation, WStr text) { return Value(AvmString::new_wstr(activation.mc(), text)); }
// For fixed names only; text that comes from a field goes through string_value.
Value static_string(Activation& activation, std::string_view text) {
  return Value(AvmString::new_static(activation.mc(), text));
}

using html::format_values::color_of_rgb;
using html::format_values::rgb_of;

// For changes that alter how the field is drawn but not where its text goes, such as colours and
// the border. Changes that move text call relayout instead.
void invalidate(gc::Mutation& mc, EditText field) {
  display_object::invalidate_cached_bitmap(mc, field.as_display_object());
}

// Runs f(field) on the receiver's field; undefined for other receivers.
template <class F>
Result<Value> on_field(Activation& activation, Object self, F&& f) {
  const auto field = field_of(activation, self);
  if (!field) return Value();
  // The callbacks return either a plain Value or a Result<Value>; both convert to the return type,
  // so getters that cannot fail stay short.
  return f(*field);
}

// Runs f(field, layout context) for setters that lay the text out again.
template <class F>
Result<Value> on_field_laid_out(Activation& activation, Object self, F&& f) {
  const auto field = field_of(activation, self);
  if (!field) return Value();
  // Kept in a local because f receives a reference to the layout inside it, which must stay valid
  // until f returns. If there is no access, the setter ends with undefined before f runs, so the
  // value is not coerced either.
  auto access = text_access(activation);
  if (!access) return Value();
  return f(*field, access->layout);
}

// ----- flags -----

enum class After : std::uint8_t { Nothing, Invalidate, Relayout };

// The bit is a template argument, so each flag gets its own plain function for the declaration
// table.
template <std::uint16_t Bit>
Result<Value> get_flag(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) { return Value(f.data().has(Bit)); });
}

// Shared setter for the properties held as one bit of the field's flags. `Then` names the work
// that must follow the change. `Inverted` is for bits that mean the opposite of their property:
// selectable = true gives on = false and clears NO_SELECT.
template <std::uint16_t Bit, After Then, bool Inverted = false>
Result<Value> set_flag(Activation& activation, Object self, std::span<const Value> args) {
  // Conversion to a boolean has no failure path here, so it can come before the receiver is
  // checked.
  const bool on = value_arg(args).as_bool(activation.swf_version()) != Inverted;
  return on_field_laid_out(activation, self, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    std::uint16_t& flags = f.data_mut(layout.mc).flags;
    // Changes this bit and leaves the rest. With flags 0b0110 and Bit 0b0010, switching off gives
    // 0b0100 and switching on again gives 0b0110.
    flags = on ? (flags | Bit) : (flags & ~Bit);
    if constexpr (Then == After::Invalidate) invalidate(layout.mc, f);
    // Must follow the write to the flags, since the new layout has to see the new value.
    if constexpr (Then == After::Relayout) f.relayout(layout);
    return Value();
  });
}

// The field stores the opposite, NO_SELECT, so the bit is negated here; the setter in the table
// does the same through `Inverted`.
Result<Value> get_selectable(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) { return Value(!f.data().has(EditTextFlag::NO_SELECT)); });
}

Result<Value> get_mouse_wheel_enabled(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) { return Value(f.data().mouse_wheel_enabled); });
}

// This is a bool of its own and not a bit of the flags, so set_flag cannot serve it. It needs no
// layout, hence on_field.
Result<Value> set_mouse_wheel_enabled(Activation& activation, Object self, std::span<const Value> args) {
  const bool on = value_arg(args).as_bool(activation.swf_version());
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    f.data_mut(activation.mc()).mouse_wheel_enabled = on;
    return Value();
  });
}

// ----- text and content -----

Result<Value> get_text(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> { return string_value(activation, f.text()); });
}

Result<Value> set_text(Activation& activation, Object self, std::span<const Value> args) {
  return on_field_laid_out(activation, self, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    const AvmString text = OSTREL_TRY(value_arg(args).to_string(activation));
    f.set_text(layout, text.as_wstr());
    // Comes after the text is set, because the binding is handed only the field and has to find
    // the new text there.
    propagate_text_binding(activation, f);
    return Value();
  });
}

Result<Value> get_html_text(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    // The markup is handed over as a string of its own, whereas get_text wraps a view of the
    // field's text.
    return Value(AvmString::from_wstring(activation.mc(), f.html_text()));
  });
}

Result<Value> set_html_text(Activation& activation, Object self, std::span<const Value> args) {
  return on_field_laid_out(activation, self, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    const AvmString text = OSTREL_TRY(value_arg(args).to_string(activation));
    f.set_html_text(layout, text.as_wstr());
    return Value();
  });
}

// Counts the 16-bit units of the plain text, without markup, so a surrogate pair counts as two.
Result<Value> get_length(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) { return Value(static_cast<double>(f.text().len())); });
}

// Undefined and Null give none; an empty text too where `empty_is_none`.
Result<std::optional<AvmString>> optional_text(Activation& activation, Value value, bool empty_is_none) {
  // Tested before the conversion, which would otherwise turn null into ordinary text and lose the
  // meaning "none".
  if (value.is_nullish()) return std::optional<AvmString>();
  const AvmString text = OSTREL_TRY(value.to_string(activation));
  if (empty_is_none && text.len() == 0) return std::optional<AvmString>();
  return std::optional<AvmString>(text);
}

// The name is kept with the display object and not with the text data. A field without one gives
// null, not undefined.
Result<Value> get_variable(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    const auto& name = f.as_display_object().get().variable_name;
    return name ? string_value(activation, name->as_wstr()) : Value::null();
  });
}

Result<Value> set_variable(Activation& activation, Object self, std::span<const Value> args) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    // With `false`, an empty text is passed on as an empty name and not as none; only null and
    // undefined give none.
    const auto name = OSTREL_TRY(optional_text(activation, value_arg(args), false));
    // The view points into `name`, which therefore has to stay in scope for the call.
    set_text_field_variable(activation, f, name ? std::optional<WStr>(name->as_wstr()) : std::nullopt);
    return Value();
  });
}

// Gives back the text the restriction was made from, or null when there is none.
Result<Value> get_restrict(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    const auto& source = f.data().restrict.source;
    return source ? string_value(activation, source->as_wstr()) : Value::null();
  });
}

Result<Value> set_restrict(Activation& activation, Object self, std::span<const Value> args) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    // Unlike in set_variable, an empty text counts as none here, so "" and null do the same.
    const auto source = OSTREL_TRY(optional_text(activation, value_arg(args), true));
    f.set_restrict(activation.mc(), source ? std::optional<WStr>(source->as_wstr()) : std::nullopt);
    return Value();
  });
}

// 0 is shown as null, so a script that assigns 0 reads back null.
Result<Value> get_max_chars(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) {
    const std::int32_t n = f.data().max_chars;
    return n == 0 ? Value::null() : Value(static_cast<double>(n));
  });
}

Result<Value> set_max_chars(Activation& activation, Object self, std::span<const Value> args) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    const std::uint32_t n = OSTREL_TRY(value_arg(args).to_u32(activation));
    // The value wraps into a signed number and is not clamped: -5 becomes 4294967291 as unsigned,
    // is stored as -5 and reads back as -5.
    f.data_mut(activation.mc()).max_chars = static_cast<std::int32_t>(n);
    return Value();
  });
}

// Only two answers are possible, since the type is a single bit: READ_ONLY set is "dynamic", clear
// is "input".
Result<Value> get_type(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    return static_string(activation, f.data().has(EditTextFlag::READ_ONLY) ? "dynamic" : "input");
  });
}

Result<Value> set_type(Activation& activation, Object self, std::span<const Value> args) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    const AvmString type = OSTREL_TRY(value_arg(args).to_string(activation));
    std::uint16_t& flags = f.data_mut(activation.mc()).flags;
    // Case is ignored, so "INPUT" works as well. The change only concerns the flag, so neither
    // layout nor drawing is renewed.
    if (type.as_wstr().eq_ignore_case(WStr::from_latin1("input"))) {
      flags &= ~EditTextFlag::READ_ONLY;
    } else if (type.as_wstr().eq_ignore_case(WStr::from_latin1("dynamic"))) {
      flags |= EditTextFlag::READ_ONLY;
    } else {
      // An unknown type is logged and the old type stays; the script sees no error.
      base::log::warn(kLogTarget, "Invalid TextField.type: {}", type.display());
    }
    return Value();
  });
}

// ----- colours -----

template <swf::Color EditTextState::*Member>
Result<Value> get_colour(Activation& activation, Object self, std::span<const Value>) {
  // The member pointer selects the colour, which lets the border and the background share this
  // pair of functions. The alpha part is left out of the answer.
  return on_field(activation, self, [](EditText f) { return Value(rgb_of(f.data().*Member)); });
}

// Opaque whatever the top byte held.
template <swf::Color EditTextState::*Member>
Result<Value> set_colour(Activation& activation, Object self, std::span<const Value> args) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    const std::uint32_t rgb = OSTREL_TRY(value_arg(args).to_u32(activation));
    // The top byte is replaced, so 0x80FF0000 is stored as opaque red and reads back as 0xFF0000.
    f.data_mut(activation.mc()).*Member = color_of_rgb(rgb, 0xFF);
    // The colour does not affect where the text lies, so a redraw is enough.
    invalidate(activation.mc(), f);
    return Value();
  });
}

Result<Value> get_text_color(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) {
    // Read from the default format and not from the characters, so a text with several colours
    // still gives one answer. Without a default colour the result is undefined.
    const auto& colour = f.data().spans().default_format.color;
    return colour ? Value(rgb_of(*colour)) : Value();
  });
}

// Colours the whole text and the text to come.
Result<Value> set_text_color(Activation& activation, Object self, std::span<const Value> args) {
  return on_field_laid_out(activation, self, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    const std::uint32_t rgb = OSTREL_TRY(value_arg(args).to_u32(activation));
    // Only the colour is filled in here, so this format is meant to change nothing else about the
    // text.
    html::TextFormat format;
    format.color = color_of_rgb(rgb, 0);
    // Two calls are needed: this one covers the characters already there, 0 to 5 for a text of
    // five, and the next one covers text added later.
    f.set_text_format(layout, 0, f.text().len(), format);
    f.set_new_text_format(layout.mc, format);
    return Value();
  });
}

// ----- scrolling and measurement -----

Result<Value> get_scroll(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) { return Value(static_cast<double>(f.data().scroll)); });
}

Result<Value> set_scroll(Activation& activation, Object self, std::span<const Value> args) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    // The number goes to the field unrounded, as a double, whereas set_hscroll cuts it to an
    // integer first.
    const double n = OSTREL_TRY(value_arg(args).to_number(activation));
    f.set_scroll(activation.mc(), n);
    return Value();
  });
}

// Computed by the field when asked. The table gives it no setter.
Result<Value> get_max_scroll(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) { return Value(static_cast<double>(f.max_scroll())); });
}

Result<Value> get_bottom_scroll(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) { return Value(static_cast<double>(f.bottom_scroll())); });
}

Result<Value> get_hscroll(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) { return Value(f.data().hscroll); });
}

Result<Value> set_hscroll(Activation& activation, Object self, std::span<const Value> args) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    // The conversion drops the fraction, so 12.7 scrolls to 12.
    const std::int32_t n = args::to_int32(OSTREL_TRY(value_arg(args).to_number(activation)));
    f.set_hscroll(activation.mc(), n);
    return Value();
  });
}

Result<Value> get_max_hscroll(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) { return Value(f.max_hscroll()); });
}

// One template serves both textWidth and textHeight; `Width` chooses which half of the measured
// pair is returned.
template <bool Width>
Result<Value> get_text_size(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) {
    const auto [width, height] = f.measure_text();
    // The measurement is in twips, 20 to a pixel, so 240 gives 12.
    return Value((Width ? width : height) / 20);
  });
}

// ----- layout and rendering -----

Result<Value> get_auto_size(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    switch (f.data().autosize) {
      case AutoSizeMode::Left: return static_string(activation, "left");
      case AutoSizeMode::Center: return static_string(activation, "center");
      case AutoSizeMode::Right: return static_string(activation, "right");
      // Covers the None mode as well as any value without a name of its own.
      default: return static_string(activation, "none");
    }
  });
}

Result<AutoSizeMode> auto_size_of(Activation& activation, Value value) {
  // Booleans are handled before the text conversion: true means Left, false means None. The string
  // "true" is not a boolean and falls through to None at the end.
  if (value.is_bool()) return value.as_bool_unchecked() ? AutoSizeMode::Left : AutoSizeMode::None;
  const WStr text = OSTREL_TRY(value.to_string(activation)).as_wstr();
  // Case is ignored, so "LEFT" works. Text that matches none of the names switches autosizing off;
  // it does not keep the old mode.
  if (text.eq_ignore_case(WStr::from_latin1("left"))) return AutoSizeMode::Left;
  if (text.eq_ignore_case(WStr::from_latin1("center"))) return AutoSizeMode::Center;
  if (text.eq_ignore_case(WStr::from_latin1("right"))) return AutoSizeMode::Right;
  return AutoSizeMode::None;
}

// Lays out again even when the mode stays.
Result<Value> set_auto_size(Activation& activation, Object self, std::span<const Value> args) {
  return on_field_laid_out(activation, self, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    const AutoSizeMode mode = OSTREL_TRY(auto_size_of(activation, value_arg(args)));
    // Stored before the relayout, which has to work with the new mode.
    f.data_mut(layout.mc).autosize = mode;
    f.relayout(layout);
    return Value();
  });
}

// The position in this array is the number stored in grid_fit, and both the getter and the setter
// rely on it: "pixel" is 1. Reordering the names would change the meaning of stored settings.
constexpr std::string_view kGridFitNames[] = {"none", "pixel", "subpixel"};

Result<Value> get_grid_fit_type(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    const std::uint8_t grid_fit = f.data().render_settings.grid_fit;
    // The limit keeps the index inside the array: a stored 3 or more reads as "subpixel".
    return static_string(activation, kGridFitNames[std::min<std::size_t>(grid_fit, 2)]);
  });
}

// Case counts; other texts change nothing.
Result<Value> set_grid_fit_type(Activation& activation, Object self, std::span<const Value> args) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    const AvmString text = OSTREL_TRY(value_arg(args).to_string(activation));
    // The names differ from each other, so at most one matches, and the field is opened for
    // writing only then.
    for (std::uint8_t i = 0; i < std::size(kGridFitNames); ++i)
      if (text.as_wstr() == WStr::from_latin1(kGridFitNames[i]))
        f.data_mut(activation.mc()).render_settings.grid_fit = i;
    return Value();
  });
}

Result<Value> get_anti_alias_type(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    // The setting is a single boolean, so these two names are the only answers.
    return static_string(activation, f.data().render_settings.is_advanced ? "advanced" : "normal");
  });
}

Result<Value> set_anti_alias_type(Activation& activation, Object self, std::span<const Value> args) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    const AvmString text = OSTREL_TRY(value_arg(args).to_string(activation));
    // The match is exact, so "Advanced" changes nothing. Any text other than the two names leaves
    // the setting as it was.
    if (text.as_wstr() == WStr::from_latin1("advanced")) f.data_mut(activation.mc()).render_settings.is_advanced = true;
    if (text.as_wstr() == WStr::from_latin1("normal")) f.data_mut(activation.mc()).render_settings.is_advanced = false;
    return Value();
  });
}

// The member pointer selects the setting, so thickness and sharpness share one getter and one
// setter.
template <float TextRenderSettings::*Member>
Result<Value> get_render_number(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self,
                  [](EditText f) { return Value(static_cast<double>(f.data().render_settings.*Member)); });
}

// Stored as a 32-bit float, without clamping.
template <float TextRenderSettings::*Member>
Result<Value> set_render_number(Activation& activation, Object self, std::span<const Value> args) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    const double n = OSTREL_TRY(value_arg(args).to_number(activation));
    // The narrowing shows when the value is read back: 0.5 returns unchanged, but 0.1 returns as
    // about 0.100000001. NaN is stored too.
    f.data_mut(activation.mc()).render_settings.*Member = static_cast<float>(n);
    return Value();
  });
}

// ----- other properties -----

Result<Value> get_tab_index(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [](EditText f) {
    const auto& index = f.as_display_object().get().interactive.tab_index;
    // A field without an index gives undefined, not null and not -1.
    return index ? Value(static_cast<double>(*index)) : Value();
  });
}

// Undefined, Null and -1 (4294967295) remove the field from the tab order.
Result<Value> set_tab_index(Activation& activation, Object self, std::span<const Value> args) {
  return on_field(activation, self, [&](EditText f) -> Result<Value> {
    const Value v = value_arg(args);
    std::optional<std::uint32_t> index;
    if (!v.is_nullish()) index = OSTREL_TRY(v.to_u32(activation));
    // An empty optional never equals a number, so this test also holds for null and undefined.
    // Other negatives stay: -2 is kept as 4294967294.
    if (index == 0xFFFF'FFFFu) index.reset();
    f.as_display_object().write(activation.mc()).interactive.tab_index = index;
    return Value();
  });
}

// The sheet as it was given; the field formats with the engine style table
// of a TextField.StyleSheet object, and with none for any other value.
Result<Value> get_style_sheet(Activation& activation, Object self, std::span<const Value>) {
  const auto field = field_of(activation, self);
  if (!field) return Value();
  // Returns the very object that was assigned, so a script can compare it with its own reference.
  // No stored object gives undefined.
  if (const auto sheet = Object::from_handle(field->data().avm1_style_sheet)) return Value(*sheet);
  return Value();
}

// Keeps two things apart: the script object, which the getter returns, and the engine sheet, which
// formats the text.
Result<Value> set_style_sheet(Activation& activation, Object self, std::span<const Value> args) {
  const Value value = value_arg(args);
  return on_field_laid_out(activation, self, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    std::optional<html::StyleSheet> sheet;
    std::optional<Avm1ObjectHandle> object;
    // The value is not coerced, so a string or a number counts as no sheet and clears the stored
    // object as well.
    if (const auto given = value.as_object()) {
      object = *given;
      // A plain object has no engine sheet: it reads back as styleSheet, but the field formats
      // without one.
      if (const auto* p = given->native().get<native::StyleSheet>()) sheet = p->sheet;
    }
    f.data_mut(activation.mc()).avm1_style_sheet = object;
    // Also called when there is no sheet, so that one assigned earlier stops applying.
    f.set_style_sheet(layout, sheet);
    return Value();
  });
}

Result<Value> get_filters(Activation& activation, Object self, std::span<const Value>) {
  return on_field(activation, self, [&](EditText f) {
    // Copied out so that the borrow of the filter cell ends with this statement, before any script
    // objects are built from the list.
    const std::vector<render::Filter> filters = f.as_display_object().get().base.filter_cell.borrow()->filters;
    // The array is built anew on each read, so adding a filter to it does not change the field; a
    // script has to assign the array back.
    return bitmap_filter::filters_to_array(activation, filters);
  });
}

Result<Value> set_filters(Activation& activation, Object self, std::span<const Value> args) {
  const auto field = field_of(activation, self);
  if (!field) return Value();
  // The whole list is converted before the field is touched, so an error part of the way through
  // leaves the old filters in place.
  auto filters = OSTREL_TRY(bitmap_filter::filters_of_list(activation, value_arg(args)));
  display_object::set_filters(activation.mc(), field->as_display_object(), std::move(filters));
  return Value();
}

constexpr Attribute DD = Attribute::DONT_DELETE;

// Builds the getter and the setter from the same bit, so the two cannot drift apart. It has no
// parameter for inversion, which is why "selectable" is declared in full in the table.
template <std::uint16_t Bit, After Then>
Declaration flag(std::string_view name) {
  return decl::property(name, get_flag<Bit>, set_flag<Bit, Then>);
}

}  // namespace

// Properties listed without a setter, such as "length" and "textWidth", are computed from the
// field and have no native way to be assigned. The version flags limit an entry to the SWF
// versions it belongs to. The table is static, so the returned span stays valid.
std::span<const Declaration> prototype_declarations() {
  using E = EditTextFlag;
  using S = EditTextState;
  using R = TextRenderSettings;
  static const Declaration table[] = {
      decl::method("replaceSel", replace_sel, DE_DD | VERSION_6),
      decl::method("getTextFormat", get_text_format, DE_DD | VERSION_6),
      decl::method("setTextFormat", set_text_format, DE_DD | VERSION_6),
      decl::method("removeTextField", remove_text_field, DE_DD | VERSION_6),
      decl::method("getNewTextFormat", get_new_text_format, DE_DD | VERSION_6),
      decl::method("setNewTextFormat", set_new_text_format, DE_DD | VERSION_6),
      decl::method("getDepth", display_natives::get_depth, DE_DD_RO | VERSION_6),
      decl::method("replaceText", replace_text, DE_DD | VERSION_7),
      decl::property("gridFitType", get_grid_fit_type, set_grid_fit_type, VERSION_8),
      decl::property("antiAliasType", get_anti_alias_type, set_anti_alias_type, VERSION_8),
      decl::property("thickness", get_render_number<&R::thickness>, set_render_number<&R::thickness>, VERSION_8),
      decl::property("sharpness", get_render_number<&R::sharpness>, set_render_number<&R::sharpness>, VERSION_8),
      decl::property("filters", get_filters, set_filters, DD | VERSION_8),
      decl::property("scroll", get_scroll, set_scroll),
      decl::property("maxscroll", get_max_scroll),
      decl::property("borderColor", get_colour<&S::border_color>, set_colour<&S::border_color>),
      decl::property("backgroundColor", get_colour<&S::background_color>, set_colour<&S::background_color>),
      decl::property("textColor", get_text_color, set_text_color),
      decl::property("tabIndex", get_tab_index, set_tab_index),
      decl::property("autoSize", get_auto_size, set_auto_size),
      decl::property("text", get_text, set_text),
      decl::property("type", get_type, set_type),
      decl::property("htmlText", get_html_text, set_html_text),
      decl::property("variable", get_variable, set_variable),
      decl::property("hscroll", get_hscroll, set_hscroll),
      decl::property("maxhscroll", get_max_hscroll),
      decl::property("maxChars", get_max_chars, set_max_chars),
      flag<E::USE_OUTLINES, After::Relayout>("embedFonts"),
      flag<E::HTML, After::Nothing>("html"),
      flag<E::BORDER, After::Invalidate>("border"),
      flag<E::HAS_BACKGROUND, After::Invalidate>("background"),
      flag<E::WORD_WRAP, After::Relayout>("wordWrap"),
      flag<E::PASSWORD, After::Relayout>("password"),
      flag<E::MULTILINE, After::Relayout>("multiline"),
      decl::property("selectable", get_selectable, set_flag<E::NO_SELECT, After::Nothing, true>),
      decl::property("length", get_length),
      decl::property("bottomScroll", get_bottom_scroll),
      decl::property("textWidth", get_text_size<true>),
      decl::property("textHeight", get_text_size<false>),
      decl::property("restrict", get_restrict, set_restrict),
      flag<E::CONDENSE_WHITE, After::Nothing>("condenseWhite"),
      decl::property("mouseWheelEnabled", get_mouse_wheel_enabled, set_mouse_wheel_enabled),
      decl::property("styleSheet", get_style_sheet, set_style_sheet),
  };
  // Has to be changed together with the table; a forgotten or doubled entry then stops the build.
  static_assert(std::size(table) == 43);
  return table;
}

}  // namespace kestrune::avm1::globals::text_field
