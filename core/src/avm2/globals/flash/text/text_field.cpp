// flash.text::TextField: the instance allocator and the property natives.
// Every setter finds the field first, then converts its value, then changes
// the field and does what the change needs: a relayout, a redraw, or
// nothing. Other receivers get undefined and change nothing.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/avm2/globals/text.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/text_objects.hpp"
#include "core/display_object/display_object.hpp"
#include "core/html/format_values.hpp"
#include "../display/display_object_support.hpp"
#include "text_field_access.hpp"
#include "text_support.hpp"

namespace kestrune::avm2::text_natives {

// Implements TextField on top of the player's EditText display object. Allocation builds the field
// and its script object and links the two; from then on a native finds the field through its
// receiver and works on the field's record. Natives that may move text take a layout context as
// well, made from the player's display context. Flags, colours and render settings go through
// templates that take the bit or member as a parameter, so their natives mostly name what they
// touch. Measures, line counts and scroll limits are read from the layout, which field_of settles
// first when it is marked stale.
std::optional<PlayerText> player_text_of(Context& cx) {
  if (!cx.player) return std::nullopt;
  DisplayContext display = cx.player->display_context();
  return player_text(display);
}

// Leaves the layout alone, so a caller may get a field whose layout_stale mark is still set. Code
// that reads measures should go through field_of.
std::optional<EditText> unsettled_field_of(const Value& receiver) {
  const auto object = StageObject::display_object_of(receiver);
  if (!object) return std::nullopt;
  return EditText::from(*object);
}

// Brings a stale layout up to date before handing the field out. Without a player there is no
// layout context to do it with, and the field is returned with its layout still stale.
std::optional<EditText> field_of(Context& cx, const Value& receiver) {
  const auto field = unsettled_field_of(receiver);
  if (field && field->data().layout_stale)
    if (auto text = player_text_of(cx)) field->settle_layout(text->layout);
  return field;
}

// Hands out the address of the list itself, so a caller's changes go into the shared display
// state. The pointer is null without a player and must be checked.
std::vector<DisplayObject>* stale_layouts(Context& cx) {
  if (!cx.player) return nullptr;
  return &cx.player->display_context().state.stale_text_layouts;
}

}  // namespace kestrune::avm2::text_natives

namespace kestrune::avm2::globals::flash::text::text_field {

namespace {

using text_natives::arg;
using text_natives::on_field;
using text_natives::on_laid_out_field;

// Bounds 0 to 100 pixels on both axes, as a new TextField starts.
constexpr double kNewFieldPixels = 100.0;

// Invalidates the cached bitmap and does not lay the text out again, so it suits changes that move
// no glyph, such as a colour or the border.
void redraw(gc::Mutation& mc, EditText field) {
  kestrune::display_object::invalidate_cached_bitmap(mc, field.as_display_object());
}

// What set_flag does once the bit is stored. It is a template argument, so a setter contains just
// the branch it needs.
enum class After : std::uint8_t { Nothing, Redraw, Relayout };

// Inverted serves properties whose bit has the opposite sense: with NO_SELECT set, has() gives
// true, true != true is false, and selectable reads as false.
template <std::uint16_t Bit, bool Inverted = false>
Result<Value> get_flag(Context& cx, const Value& receiver) {
  return on_field(cx, receiver, [](EditText f) -> Result<Value> { return Value(f.data().has(Bit) != Inverted); });
}

template <std::uint16_t Bit, After Then, bool Inverted = false>
Result<Value> set_flag(Context& cx, const Value& receiver, std::span<const Value> args) {
  // The same comparison as in get_flag, turned round: selectable = true gives true != true, so the
  // bit is cleared. A boolean conversion yields no error, so nothing has to be undone if no field
  // is found.
  const bool on = arg(args, 0).coerce_to_boolean() != Inverted;
  const auto change = [&](EditText f, html::LayoutContext* layout) -> Result<Value> {
    std::uint16_t& flags = f.data_mut(cx.mc).flags;
    // The other bits of the word belong to other properties and must keep their values.
    flags = on ? (flags | Bit) : (flags & ~Bit);
    if constexpr (Then == After::Redraw) redraw(cx.mc, f);
    if constexpr (Then == After::Relayout) f.relayout(*layout);
    return Value();
  };
  // Just the relayout path has a layout context to pass. The other path passes null, which is
  // never dereferenced because change has no relayout branch in those instantiations.
  if constexpr (Then == After::Relayout) {
    return on_laid_out_field(cx, receiver, [&](EditText f, html::LayoutContext& layout) { return change(f, &layout); });
  } else {
    return on_field(cx, receiver, [&](EditText f) { return change(f, nullptr); });
  }
}

// Colours pass as 0xRRGGBB: alpha 255 in, ignored out.
using html::format_values::color_of_rgb;
using html::format_values::rgb_of;

template <auto Member>
Result<Value> get_colour(Context& cx, const Value& receiver) {
  return on_field(cx, receiver, [](EditText f) -> Result<Value> { return Value(rgb_of(f.data().*Member)); });
}

// Member points at a field of EditTextData, which lets the border and the background share this
// code. The number is converted before the record is opened, so a failed conversion leaves the old
// colour.
template <auto Member>
Result<Value> set_colour(Context& cx, const Value& receiver, std::span<const Value> args) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    const std::uint32_t rgb = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
    f.data_mut(cx.mc).*Member = color_of_rgb(rgb, 0xFF);
    redraw(cx.mc, f);
    return Value();
  });
}

// A string argument the natives refuse as null (#2007 with `name`).
Result<AvmString> non_null_string(Context& cx, const Value& v, std::string_view name) {
  if (v.is_null_or_undefined()) return std::unexpected(text_natives::null_parameter(cx, name));
  return v.coerce_to_string(cx);
}

// Read in both directions: the setter searches by name, the getter by mode. A new mode needs a row
// here, or the getter reports it as "none".
constexpr std::pair<std::string_view, AutoSizeMode> kAutoSizeNames[] = {
    {"none", AutoSizeMode::None},
    {"left", AutoSizeMode::Left},
    {"center", AutoSizeMode::Center},
    {"right", AutoSizeMode::Right},
};

// The grid-fit byte of the render settings by name.
constexpr std::pair<std::string_view, std::uint8_t> kGridFitNames[] = {
    {"none", 0},
    {"pixel", 1},
    {"subpixel", 2},
};

// NaN stays NaN; others are limited to ±limit, stored as a 32-bit float.
float clamped_setting(double n, double limit) {
  // Handled before std::clamp, which is not meant for NaN. Infinities need no such care and end at
  // the limit: with a limit of 400, minus infinity becomes -400.
  if (std::isnan(n)) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(std::clamp(n, -limit, limit));
}

// A 32-bit float of twips rounded to a 32-bit integer, ties to even: a
// non-finite value gives 0, 2^31 or more the smallest integer, and values
// below the range saturate; then in pixels.
double measure_pixels(float twips) {
  // Has to precede the integer conversion below, which is undefined for NaN and infinity.
  if (!std::isfinite(twips)) return 0.0;
  // Uses the current rounding mode, by default ties to even: 50.5 twips become 50, or 2.5 pixels,
  // and 51.5 become 52, or 2.6 pixels.
  const float r = std::nearbyint(twips);
  // The largest 32-bit integer, 2147483647, has no exact float; the next float up is 2^31, so this
  // tests for the first value that does not fit. The result is -107374182.4 pixels.
  if (r >= 2147483648.0f) return std::numeric_limits<std::int32_t>::min() / 20.0;
  if (r < -2147483648.0f) return std::numeric_limits<std::int32_t>::min() / 20.0;
  // Twenty twips make a pixel, so 1234 twips give 61.7.
  return static_cast<double>(static_cast<std::int32_t>(r)) / 20.0;
}

// Text positions with begin never above end; both are 0 when the field has no selection.
struct SelectionRange {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};
// The stored selection keeps its direction, so from may lie after to. From 7 to 3 gives begin 3
// and end 7.
SelectionRange selection_range(EditText f) {
  const auto& s = f.data().selection;
  if (!s) return {};
  return {std::min(s->from, s->to), std::max(s->from, s->to)};
}

}  // namespace

// ----- the allocator -----

Result<Object> text_field_allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  // Without a player no field can be laid out. The script object is still made, but with no
  // display object behind it, so the natives find no field in it.
  auto text = text_natives::player_text_of(cx);
  if (!text) return StageObject(ScriptObject::instance_record<StageObjectData>(cx.mc, class_object, std::nullopt));
  // The field belongs to the movie whose code is creating it, or to the root movie when no caller
  // is known.
  std::shared_ptr<const SwfMovie> movie = avm2::calling_movie(cx.avm2);
  if (!movie) movie = cx.player->root_movie();
  const EditText field = EditText::create(text->layout, movie, 0, 0, kNewFieldPixels, kNewFieldPixels);
  const DisplayObject object = field.as_display_object();
  DisplayContext ctx = cx.player->display_context();
  // Links the pair in both directions: the script object is made around the display object here,
  // and set_avm2_object below gives the display object its way back.
  const StageObject made = StageObject::for_display_object(cx, ClassObject(class_object), object);
  object.write(cx.mc).base.set(display_flags::script_placed, true);
  kestrune::display_object::set_avm2_object(ctx, object, Object(made));
  field.construct_avm1_object(ctx);
  // Comes last, so that the field already has its flag and its script object when construction is
  // reported as complete.
  kestrune::display_object::on_construction_complete(ctx, object);
  return Object(made);
}

// ----- flags -----

#define OSTREL_TEXT_FIELD_FLAG(name, bit, then)                                        \
  Result<Value> get_##name(Context& cx, Value receiver, std::span<const Value>) {      \
    return get_flag<EditTextFlag::bit>(cx, receiver);                                  \
  }                                                                                    \
  Result<Value> set_##name(Context& cx, Value receiver, std::span<const Value> args) { \
    return set_flag<EditTextFlag::bit, After::then>(cx, receiver, args);               \
  }
// The third argument is the follow-up. Border and background alter just the painting, while the
// four Relayout flags can change which glyphs are shown or where they stand. The two marked
// Nothing store their bit, and the call itself neither lays out nor redraws.
OSTREL_TEXT_FIELD_FLAG(border, BORDER, Redraw)
OSTREL_TEXT_FIELD_FLAG(background, HAS_BACKGROUND, Redraw)
OSTREL_TEXT_FIELD_FLAG(multiline, MULTILINE, Relayout)
OSTREL_TEXT_FIELD_FLAG(word_wrap, WORD_WRAP, Relayout)
OSTREL_TEXT_FIELD_FLAG(embed_fonts, USE_OUTLINES, Relayout)
OSTREL_TEXT_FIELD_FLAG(display_as_password, PASSWORD, Relayout)
OSTREL_TEXT_FIELD_FLAG(condense_white, CONDENSE_WHITE, Nothing)
OSTREL_TEXT_FIELD_FLAG(always_show_selection, ALWAYS_SHOW_SELECTION, Nothing)
#undef OSTREL_TEXT_FIELD_FLAG

Result<Value> get_selectable(Context& cx, Value receiver, std::span<const Value>) {
  return get_flag<EditTextFlag::NO_SELECT, true>(cx, receiver);
}
Result<Value> set_selectable(Context& cx, Value receiver, std::span<const Value> args) {
  // An existing selection is left as it is, and nothing is drawn again.
  return set_flag<EditTextFlag::NO_SELECT, After::Nothing, true>(cx, receiver, args);
}

Result<Value> get_border_color(Context& cx, Value receiver, std::span<const Value>) {
  return get_colour<&EditTextData::border_color>(cx, receiver);
}
Result<Value> set_border_color(Context& cx, Value receiver, std::span<const Value> args) {
  return set_colour<&EditTextData::border_color>(cx, receiver, args);
}
Result<Value> get_background_color(Context& cx, Value receiver, std::span<const Value>) {
  return get_colour<&EditTextData::background_color>(cx, receiver);
}
Result<Value> set_background_color(Context& cx, Value receiver, std::span<const Value> args) {
  return set_colour<&EditTextData::background_color>(cx, receiver, args);
}

Result<Value> get_max_chars(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [](EditText f) -> Result<Value> { return Value(f.data().max_chars); });
}
Result<Value> set_max_chars(Context& cx, Value receiver, std::span<const Value> args) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    // The limit is stored as converted, zero and negative numbers included. Text already in the
    // field is not shortened here.
    f.data_mut(cx.mc).max_chars = OSTREL_TRY(arg(args, 0).coerce_to_i32(cx));
    return Value();
  });
}

Result<Value> get_type(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    return text_natives::static_string(cx, f.data().has(EditTextFlag::READ_ONLY) ? "dynamic" : "input");
  });
}
Result<Value> set_type(Context& cx, Value receiver, std::span<const Value> args) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    // The name is converted and checked in full before the flags are touched, so after an error
    // the field keeps its type.
    const AvmString name = OSTREL_TRY(non_null_string(cx, arg(args, 0), "type"));
    bool read_only = false;
    if (name.as_wstr() == wstr::WStr::from_latin1("dynamic")) read_only = true;
    else if (name.as_wstr() != wstr::WStr::from_latin1("input"))
      return std::unexpected(text_natives::not_accepted(cx, "type"));
    std::uint16_t& flags = f.data_mut(cx.mc).flags;
    flags = read_only ? (flags | EditTextFlag::READ_ONLY) : (flags & ~EditTextFlag::READ_ONLY);
    return Value();
  });
}

Result<Value> get_auto_size(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    for (const auto& [name, mode] : kAutoSizeNames)
      if (mode == f.data().autosize) return text_natives::static_string(cx, name);
    // Reached when the stored mode has no row in the table.
    return text_natives::static_string(cx, "none");
  });
}
Result<Value> set_auto_size(Context& cx, Value receiver, std::span<const Value> args) {
  return on_laid_out_field(cx, receiver, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    const AvmString name = OSTREL_TRY(non_null_string(cx, arg(args, 0), "autoSize"));
    for (const auto& [text, mode] : kAutoSizeNames) {
      if (name.as_wstr() != wstr::WStr::from_latin1(text)) continue;
      // relayout is given no mode, so the new one must be in the record before the call.
      f.data_mut(cx.mc).autosize = mode;
      f.relayout(layout);
      return Value();
    }
    // No name matched, and the field has not been changed up to here.
    return std::unexpected(text_natives::not_accepted(cx, "autoSize"));
  });
}

Result<Value> get_anti_alias_type(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    return text_natives::static_string(cx, f.data().render_settings.is_advanced ? "advanced" : "normal");
  });
}
// Any other name changes nothing.
Result<Value> set_anti_alias_type(Context& cx, Value receiver, std::span<const Value> args) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    const AvmString name = OSTREL_TRY(non_null_string(cx, arg(args, 0), "antiAliasType"));
    // The match is exact, so "Advanced" is one of the names that leave the setting alone.
    if (name.as_wstr() == wstr::WStr::from_latin1("advanced")) f.data_mut(cx.mc).render_settings.is_advanced = true;
    else if (name.as_wstr() == wstr::WStr::from_latin1("normal")) f.data_mut(cx.mc).render_settings.is_advanced = false;
    return Value();
  });
}

Result<Value> get_grid_fit_type(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    for (const auto& [name, fit] : kGridFitNames)
      if (fit == f.data().render_settings.grid_fit) return text_natives::static_string(cx, name);
    // A stored byte outside the table, such as 3, also reads as "none".
    return text_natives::static_string(cx, "none");
  });
}
// Any other name selects none.
Result<Value> set_grid_fit_type(Context& cx, Value receiver, std::span<const Value> args) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    const AvmString name = OSTREL_TRY(non_null_string(cx, arg(args, 0), "gridFitType"));
    // 0 is the table's value for "none". After "pixel" has stored 1, an unknown name therefore
    // puts the byte back to 0 and does not keep the earlier choice.
    std::uint8_t chosen = 0;
    for (const auto& [text, fit] : kGridFitNames)
      if (name.as_wstr() == wstr::WStr::from_latin1(text)) chosen = fit;
    f.data_mut(cx.mc).render_settings.grid_fit = chosen;
    return Value();
  });
}

// Render settings held as 32-bit floats, clamped to ±Limit; 0 for other receivers.
template <float TextRenderSettings::*Member>
Result<Value> get_setting(Context& cx, const Value& receiver) {
  // Calls field_of directly, because another receiver must get the number 0 here and not
  // undefined.
  const auto field = text_natives::field_of(cx, receiver);
  if (!field) return Value(0);
  // The value went through a 32-bit float, so a script that sets 0.1 reads back about 0.100000001.
  return Value(static_cast<double>(field->data().render_settings.*Member));
}
template <float TextRenderSettings::*Member, int Limit>
Result<Value> set_setting(Context& cx, const Value& receiver, std::span<const Value> args) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    // Conversion can fail, and does so before the record is opened, so the old setting survives an
    // error.
    const double n = OSTREL_TRY(arg(args, 0).coerce_to_number(cx));
    f.data_mut(cx.mc).render_settings.*Member = clamped_setting(n, Limit);
    return Value();
  });
}

Result<Value> get_sharpness(Context& cx, Value receiver, std::span<const Value>) {
  return get_setting<&TextRenderSettings::sharpness>(cx, receiver);
}
Result<Value> set_sharpness(Context& cx, Value receiver, std::span<const Value> args) {
  // The two limits differ: 250 stays 250 as a sharpness but is stored as 200 for the thickness.
  return set_setting<&TextRenderSettings::sharpness, 400>(cx, receiver, args);
}
Result<Value> get_thickness(Context& cx, Value receiver, std::span<const Value>) {
  return get_setting<&TextRenderSettings::thickness>(cx, receiver);
}
Result<Value> set_thickness(Context& cx, Value receiver, std::span<const Value> args) {
  return set_setting<&TextRenderSettings::thickness, 200>(cx, receiver, args);
}

Result<Value> get_mouse_wheel_enabled(Context& cx, Value, std::span<const Value>) {
  display_natives::stub_getter(cx, "flash.text.TextField", "mouseWheelEnabled");
  // The setter below keeps nothing, so this reads true even after a script has set false.
  return Value(true);
}
Result<Value> set_mouse_wheel_enabled(Context& cx, Value, std::span<const Value>) {
  display_natives::stub_setter(cx, "flash.text.TextField", "mouseWheelEnabled");
  return Value();
}

// ----- text, formats and attachments -----

Result<Value> get_text(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> { return text_natives::string_value(cx, f.text()); });
}
Result<Value> set_text(Context& cx, Value receiver, std::span<const Value> args) {
  return on_laid_out_field(cx, receiver, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    // Checked once a field is found, so the null error is not raised for a receiver that is no
    // text field.
    const AvmString text = OSTREL_TRY(non_null_string(cx, arg(args, 0), "text"));
    f.set_text(layout, text.as_wstr());
    return Value();
  });
}

Result<Value> get_html_text(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver,
                  [&](EditText f) -> Result<Value> { return Value(AvmString::from_wstring(cx.mc, f.html_text())); });
}
Result<Value> set_html_text(Context& cx, Value receiver, std::span<const Value> args) {
  return on_laid_out_field(cx, receiver, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    const Value v = arg(args, 0);
    // Unlike the plain text setter, null is no error here; the field shows the word "null".
    const AvmString text = v.is_null_or_undefined() ? cx.intern("null") : OSTREL_TRY(v.coerce_to_string(cx));
    // Set after the conversion, so an error leaves the flag alone, and before set_html_text, which
    // is given just the layout and the text and can learn of the flag only from the field.
    f.data_mut(cx.mc).flags |= EditTextFlag::HTML;
    f.set_html_text(layout, text.as_wstr());
    return Value();
  });
}

Result<Value> get_length(Context& cx, Value receiver, std::span<const Value>) {
  // Counts 16-bit units and not characters: a surrogate pair adds two.
  return on_field(cx, receiver, [](EditText f) -> Result<Value> { return text_natives::index_value(f.text().len()); });
}

Result<Value> get_restrict(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    // The pattern as the script wrote it. No pattern gives null, which differs from an empty one.
    const auto& source = f.data().restrict.source;
    return source ? text_natives::string_value(cx, source->as_wstr()) : Value::null();
  });
}
Result<Value> set_restrict(Context& cx, Value receiver, std::span<const Value> args) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    const Value v = arg(args, 0);
    // Null lifts the restriction, while an empty string goes on as a pattern of its own.
    if (v.is_null_or_undefined()) {
      f.set_restrict(cx.mc, std::nullopt);
      return Value();
    }
    const AvmString pattern = OSTREL_TRY(v.coerce_to_string(cx));
    f.set_restrict(cx.mc, pattern.as_wstr());
    return Value();
  });
}

Result<Value> get_style_sheet(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [](EditText f) -> Result<Value> {
    const auto sheet = Object::from_handle(f.data().avm2_style_sheet);
    return sheet ? Value(*sheet) : Value::null();
  });
}
Result<Value> set_style_sheet(Context& cx, Value receiver, std::span<const Value> args) {
  return on_laid_out_field(cx, receiver, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    // A value that is not a StyleSheet, null included, gives no sheet and so detaches the current
    // one.
    const auto sheet = StyleSheetObject::from(arg(args, 0));
    EditTextData& record = f.data_mut(cx.mc);
    // The field is marked as HTML in both cases, also when the sheet is being taken away.
    record.flags |= EditTextFlag::HTML;
    // The script object is kept for the getter, so a script gets back the very object it assigned.
    // The engine's own sheet goes to the field separately below, and both must change together.
    if (sheet) record.avm2_style_sheet = Object(*sheet);
    else record.avm2_style_sheet.reset();
    f.set_style_sheet(layout, sheet ? std::optional<html::StyleSheet>((*sheet)->style_sheet) : std::nullopt);
    return Value();
  });
}

Result<Value> get_default_text_format(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    return Value(TextFormatObject::from_text_format(cx, f.data().spans().default_format));
  });
}
// Its set fields override the default's; null changes nothing.
Result<Value> set_default_text_format(Context& cx, Value receiver, std::span<const Value> args) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    if (const auto format = TextFormatObject::from(arg(args, 0))) f.set_new_text_format(cx.mc, format->format());
    return Value();
  });
}

Result<Value> get_text_color(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [](EditText f) -> Result<Value> {
    const auto& color = f.data().spans().default_format.color;
    // A default format without a colour reads as 0, which is black.
    return Value(color ? rgb_of(*color) : 0.0);
  });
}
// The whole text, then new text.
Result<Value> set_text_color(Context& cx, Value receiver, std::span<const Value> args) {
  return on_laid_out_field(cx, receiver, [&](EditText f, html::LayoutContext& layout) -> Result<Value> {
    html::TextFormat format;
    // Set fields of a format override the text's own, so display is emptied to leave the colour as
    // the one thing applied.
    format.display.reset();
    format.color = html::format_values::color_of_rgb(OSTREL_TRY(arg(args, 0).coerce_to_u32(cx)), 0);
    // This colours the text already there; the next call covers text added later. In an empty
    // field the range is 0 to 0, and only the second call has an effect.
    f.set_text_format(layout, 0, f.text().len(), format);
    f.set_new_text_format(cx.mc, format);
    return Value();
  });
}

// ----- scrolling and measures -----

Result<Value> get_scroll_h(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [](EditText f) -> Result<Value> { return Value(f.data().hscroll); });
}
// The argument's absolute value, at most maxScrollH (set_hscroll limits it
// and draws the field again).
Result<Value> set_scroll_h(Context& cx, Value receiver, std::span<const Value> args) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    // Widened to 64 bits first, because -2147483648 has no positive 32-bit counterpart. Its
    // absolute value, 2147483648, is then cut to 2147483647 so that the cast fits.
    const std::int64_t wanted = std::llabs(static_cast<std::int64_t>(OSTREL_TRY(arg(args, 0).coerce_to_i32(cx))));
    f.set_hscroll(cx.mc, static_cast<std::int32_t>(std::min<std::int64_t>(wanted, INT32_MAX)));
    return Value();
  });
}

Result<Value> get_scroll_v(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [](EditText f) -> Result<Value> { return text_natives::index_value(f.data().scroll); });
}
Result<Value> set_scroll_v(Context& cx, Value receiver, std::span<const Value> args) {
  return on_field(cx, receiver, [&](EditText f) -> Result<Value> {
    const std::int32_t line = OSTREL_TRY(arg(args, 0).coerce_to_i32(cx));
    f.set_scroll(cx.mc, static_cast<double>(line));  // drawn again when it changed
    return Value();
  });
}

Result<Value> get_max_scroll_h(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver,
                  [](EditText f) -> Result<Value> { return Value(static_cast<double>(f.max_hscroll())); });
}
Result<Value> get_max_scroll_v(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [](EditText f) -> Result<Value> { return text_natives::index_value(f.max_scroll()); });
}
Result<Value> get_bottom_scroll_v(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver,
                  [](EditText f) -> Result<Value> { return text_natives::index_value(f.bottom_scroll()); });
}
Result<Value> get_num_lines(Context& cx, Value receiver, std::span<const Value>) {
  // Counts laid-out lines, so a paragraph wrapped onto three rows counts as three.
  return on_field(cx, receiver,
                  [](EditText f) -> Result<Value> { return text_natives::index_value(f.data().layout.lines.size()); });
}

// Device-font widths follow the field's horizontal scale on the stage.
Result<Value> get_text_width(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [](EditText f) -> Result<Value> {
    float scale = 1.0f;
    // Text with embedded outlines keeps the factor 1. Otherwise the width is multiplied by d / a:
    // with a = 2 and d = 1, a width of 2000 twips counts as 1000, or 50 pixels. If a is 0 the
    // product is not finite, and measure_pixels turns it into 0.
    if (!f.data().has(EditTextFlag::USE_OUTLINES)) {
      const render::Matrix m = f.local_to_global_matrix();
      scale = m.d / m.a;
    }
    return Value(measure_pixels(static_cast<float>(f.data().layout.text_width) * scale));
  });
}
Result<Value> get_text_height(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [](EditText f) -> Result<Value> {
    // The height takes no scale factor, whichever kind of font is used.
    return Value(measure_pixels(static_cast<float>(f.data().layout.text_height)));
  });
}

// ----- the selection -----

Result<Value> get_caret_index(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver, [](EditText f) -> Result<Value> {
    const auto& s = f.data().selection;
    // The caret is the selection's to end, not its larger end: a selection from 7 to 3 has its
    // caret at 3. No selection reads as 0, the same as a caret at the start.
    return text_natives::index_value(s ? s->to : 0);
  });
}
Result<Value> get_selection_begin_index(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver,
                  [](EditText f) -> Result<Value> { return text_natives::index_value(selection_range(f).begin); });
}
Result<Value> get_selection_end_index(Context& cx, Value receiver, std::span<const Value>) {
  return on_field(cx, receiver,
                  [](EditText f) -> Result<Value> { return text_natives::index_value(selection_range(f).end); });
}
Result<Value> get_selected_text(Context& cx, Value receiver, std::span<const Value>) {
  const auto field = text_natives::field_of(cx, receiver);
  // Another receiver gets an empty string and not undefined, which is why this does not go through
  // on_field.
  if (!field) return Value(cx.common().empty_string());
  const wstr::WStr text = field->text();
  const SelectionRange range = selection_range(*field);
  // Both ends are limited to the text, since the stored selection may reach past it. On five
  // characters, 2 to 9 becomes 2 to 5, and 7 to 9 becomes 5 to 5, an empty slice; begin stays at
  // or below end.
  const std::uint32_t begin = std::min(range.begin, text.len());
  const std::uint32_t end = std::min(range.end, text.len());
  return text_natives::string_value(cx, text.slice(begin, end));
}

}  // namespace kestrune::avm2::globals::flash::text::text_field
