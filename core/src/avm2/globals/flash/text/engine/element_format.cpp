// flash.text.engine::ElementFormat and FontDescription: plain records behind
// native accessors. The named settings are stored as positions of their
// enumerations; `locked` is kept but never consulted.
#include <cmath>

#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/text_engine.hpp"
#include "core/avm2/text_engine_objects.hpp"
#include "engine_support.hpp"

namespace kestrune::avm2 {

// The locale is a string from the context, which a default member initializer could not reach, so
// it is filled in here; the other settings start with the record's own defaults.
Result<Object> ElementFormatObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(ElementFormatObject(ScriptObject::instance_record<ElementFormatObjectData>(
      cx.mc, class_object, ElementFormatRecord{.locale = cx.common().str_en()})));
}

// Like the format above, but only the font name needs the context; it starts empty.
Result<Object> FontDescriptionObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(FontDescriptionObject(ScriptObject::instance_record<FontDescriptionObjectData>(
      cx.mc, class_object, FontDescriptionRecord{.font_name = cx.common().empty_string()})));
}

}  // namespace kestrune::avm2

namespace kestrune::avm2::globals::flash::text::engine {

using text_engine::Enumeration;
using text_engine::position_arg;

namespace {

// A getter's answer on a receiver of the record's kind, else undefined; a
// setter's change likewise, else nothing.
template <class Handle, class Read>
Result<Value> read(const Value& receiver, Read read_value) {
  // A receiver of another kind gives undefined, not an error. `read_value` sees the record by
  // reference, so it should return a value made from it and keep no reference to it.
  const auto self = Handle::from(receiver);
  if (!self) return Value();
  return read_value(self->get());
}
// `write_value` runs while the record is open for writing. Setters therefore coerce and check
// their argument first: coercion can run script code that reads the same record, and a refused
// argument must leave the old setting in place.
template <class Handle, class Write>
Result<Value> write(Context& cx, const Value& receiver, Write write_value) {
  if (const auto self = Handle::from(receiver)) write_value(*self->write(cx.mc));
  return Value();
}

}  // namespace

namespace element_format {

Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return ElementFormatObject::allocator(cx, class_object);
}

// The named settings: the getter gives the name, the setter takes exactly the
// names of its enumeration.
#define OSTREL_ELEMENT_FORMAT_NAME(native, field, enumeration, property)                                  \
  Result<Value> get_##native(Context& cx, Value receiver, std::span<const Value>) {                      \
    return read<ElementFormatObject>(                                                                    \
        receiver, [&](const ElementFormatRecord& r) { return text_engine::name_value(cx, enumeration, r.field); }); \
  }                                                                                                      \
  Result<Value> set_##native(Context& cx, Value receiver, std::span<const Value> args) {                 \
    const std::uint8_t position = OSTREL_TRY(position_arg(cx, arg(args, 0), enumeration, property));     \
    return write<ElementFormatObject>(cx, receiver, [&](ElementFormatRecord& r) { r.field = position; }); \
  }
// Each use defines a `get_` and `set_` pair over one byte of the record. Both halves get the same
// enumeration, because the stored position means nothing without it: a position written under one
// enumeration and read under another would give the wrong name. `alignmentBaseline` takes any
// TextBaseline name, including the one that `dominantBaseline` refuses.
OSTREL_ELEMENT_FORMAT_NAME(alignment_baseline, alignment_baseline, Enumeration::TextBaseline, "alignmentBaseline")
OSTREL_ELEMENT_FORMAT_NAME(break_opportunity, break_opportunity, Enumeration::BreakOpportunity, "breakOpportunity")
OSTREL_ELEMENT_FORMAT_NAME(digit_case, digit_case, Enumeration::DigitCase, "digitCase")
OSTREL_ELEMENT_FORMAT_NAME(digit_width, digit_width, Enumeration::DigitWidth, "digitWidth")
OSTREL_ELEMENT_FORMAT_NAME(kerning, kerning, Enumeration::Kerning, "kerning")
OSTREL_ELEMENT_FORMAT_NAME(ligature_level, ligature_level, Enumeration::LigatureLevel, "ligatureLevel")
OSTREL_ELEMENT_FORMAT_NAME(text_rotation, text_rotation, Enumeration::TextRotation, "textRotation")
#undef OSTREL_ELEMENT_FORMAT_NAME

Result<Value> get_dominant_baseline(Context& cx, Value receiver, std::span<const Value>) {
  // Reads from the same enumeration as `alignmentBaseline`, so the positions of the two settings
  // can be compared directly.
  return read<ElementFormatObject>(receiver, [&](const ElementFormatRecord& r) {
    return text_engine::name_value(cx, Enumeration::TextBaseline, r.dominant_baseline);
  });
}
// Every baseline but "useDominantBaseline", which names this very setting.
Result<Value> set_dominant_baseline(Context& cx, Value receiver, std::span<const Value> args) {
  // The final `true` is what shuts out "useDominantBaseline". The result is an enumerator, not a
  // position, and is cast when stored, so the enumerators have to stay in the order of the
  // TextBaseline names the getter uses.
  const auto baseline = OSTREL_TRY(text_engine::baseline_arg(cx, arg(args, 0), "dominantBaseline", true));
  return write<ElementFormatObject>(
      cx, receiver, [&](ElementFormatRecord& r) { r.dominant_baseline = static_cast<std::uint8_t>(baseline); });
}

// Written out instead of made by the macro because the setter has its own conversion; the stored
// byte is a position like the others.
Result<Value> get_typographic_case(Context& cx, Value receiver, std::span<const Value>) {
  return read<ElementFormatObject>(receiver, [&](const ElementFormatRecord& r) {
    return text_engine::name_value(cx, Enumeration::TypographicCase, r.typographic_case);
  });
}
Result<Value> set_typographic_case(Context& cx, Value receiver, std::span<const Value> args) {
  const Value value = arg(args, 0);
  // Null and undefined get the error for a missing parameter, while a string that names no case
  // gets the one for a value that is not accepted. Testing null first keeps it from being coerced
  // to the text "null" and reported as a bad name.
  if (value.is_null_or_undefined()) return std::unexpected(text_natives::null_parameter(cx, "typographicCase"));
  const AvmString text = OSTREL_TRY(value.coerce_to_string(cx));
  // Gives an enumerator that is cast to the stored byte, so its numbering must agree with the
  // TypographicCase positions that the getter turns into names.
  const auto typographic_case = text_engine::typographic_case_from_name(text.as_wstr());
  if (!typographic_case) return std::unexpected(text_natives::not_accepted(cx, "typographicCase"));
  return write<ElementFormatObject>(
      cx, receiver, [&](ElementFormatRecord& r) { r.typographic_case = static_cast<std::uint8_t>(*typographic_case); });
}

// The numbers: each setter its own rule for NaN and the range.
#define OSTREL_ELEMENT_FORMAT_NUMBER(native, field, adjust)                                             \
  Result<Value> get_##native(Context&, Value receiver, std::span<const Value>) {                       \
    return read<ElementFormatObject>(receiver, [](const ElementFormatRecord& r) { return Value(r.field); }); \
  }                                                                                                    \
  Result<Value> set_##native(Context& cx, Value receiver, std::span<const Value> args) {               \
    const double given = OSTREL_TRY(arg(args, 0).coerce_to_number(cx));                                 \
    const double value = OSTREL_TRY(adjust(cx, given));                                                 \
    return write<ElementFormatObject>(cx, receiver, [&](ElementFormatRecord& r) { r.field = value; });  \
  }

namespace {
// For the baseline shift: negative numbers, infinities and NaN are all kept and read back
// unchanged.
Result<double> as_given(Context&, double v) { return v; }
// For the two trackings: only NaN is replaced, so negative tracking stays possible.
Result<double> nan_as_zero(Context&, double v) { return std::isnan(v) ? 0.0 : v; }
// NaN needs its own test because `std::clamp` compares with less-than, which is false for NaN, and
// would hand it back. So 1.5 becomes 1, -0.25 becomes 0 and NaN becomes 0.
Result<double> clamp_alpha(Context&, double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }
// The one rule here that can refuse: -1 is an invalid parameter and the old size stays. NaN is not
// less than zero, so it passes the first test and ends as 0. There is no upper limit.
Result<double> font_size(Context& cx, double v) {
  if (v < 0) return std::unexpected(text_engine::invalid_parameter(cx));
  return std::isnan(v) ? 0.0 : v;
}
}  // namespace

// Each setter coerces, applies the rule named last, and only then writes, so a failure in either
// earlier step leaves the record untouched. Every rule has the same signature, even those that
// cannot fail, so that the macro can treat them alike. In the last use `font_size` is at once the
// suffix of the natives, the field and the rule.
OSTREL_ELEMENT_FORMAT_NUMBER(alpha, alpha, clamp_alpha)
OSTREL_ELEMENT_FORMAT_NUMBER(baseline_shift, baseline_shift, as_given)
OSTREL_ELEMENT_FORMAT_NUMBER(tracking_left, tracking_left, nan_as_zero)
OSTREL_ELEMENT_FORMAT_NUMBER(tracking_right, tracking_right, nan_as_zero)
OSTREL_ELEMENT_FORMAT_NUMBER(font_size, font_size, font_size)
#undef OSTREL_ELEMENT_FORMAT_NUMBER

// Alpha in the top byte: past the signed 32-bit range the answer is a Number.
Result<Value> get_color(Context&, Value receiver, std::span<const Value>) {
  // The record keeps the bytes as red, green, blue, alpha, while the script's number has alpha on
  // top, so the order is turned around here. Bytes 0x33, 0x66, 0x99, 0xFF give 0xFF336699, which
  // is 4281558681 and past the signed range; with alpha 0 the same colour is 3368601.
  return read<ElementFormatObject>(receiver, [](const ElementFormatRecord& r) {
    const std::uint32_t rgba = (std::uint32_t{r.color[3]} << 24) | (std::uint32_t{r.color[0]} << 16) |
                               (std::uint32_t{r.color[1]} << 8) | r.color[2];
    return text_natives::index_value(rgba);
  });
}
// Takes the alpha byte as given: a plain 0x336699 stores alpha 0, not full opacity, and reads back
// as the same number.
Result<Value> set_color(Context& cx, Value receiver, std::span<const Value> args) {
  // The conversion wraps modulo 2^32 and does not refuse negative numbers, so -1 becomes
  // 0xFFFFFFFF and sets all four bytes to 255.
  const std::uint32_t value = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  return write<ElementFormatObject>(cx, receiver, [&](ElementFormatRecord& r) {
    // The casts keep the low byte of each shift. For 0xFF336699, shifting by 16 leaves 0xFF33,
    // which is cut to 0x33. The order must mirror the one in `get_color`.
    r.color = {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
               static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 24)};
  });
}

// Null as long as no description has been stored.
Result<Value> get_font_description(Context&, Value receiver, std::span<const Value>) {
  return read<ElementFormatObject>(receiver, [](const ElementFormatRecord& r) {
    return r.font_description ? Value(*r.font_description) : Value::null();
  });
}
Result<Value> set_font_description(Context& cx, Value receiver, std::span<const Value> args) {
  const Value value = arg(args, 0);
  // Refusing null means that a description, once set, can be replaced through this setter but not
  // taken away.
  if (value.is_null_or_undefined()) return std::unexpected(text_natives::null_parameter(cx, "fontDescription"));
  return write<ElementFormatObject>(cx, receiver,
                                    [&](ElementFormatRecord& r) { r.font_description = value.as_object(); });
}

Result<Value> get_locale(Context&, Value receiver, std::span<const Value>) {
  return read<ElementFormatObject>(receiver, [](const ElementFormatRecord& r) { return Value(r.locale); });
}
// Null is refused under the property's name. The string is not compared with a list of known
// locales here, so what a script sets is what it reads back.
Result<Value> set_locale(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString locale = OSTREL_TRY(text_engine::non_null_string(cx, arg(args, 0), "locale"));
  return write<ElementFormatObject>(cx, receiver, [&](ElementFormatRecord& r) { r.locale = locale; });
}

Result<Value> get_locked(Context&, Value receiver, std::span<const Value>) {
  return read<ElementFormatObject>(receiver, [](const ElementFormatRecord& r) { return Value(r.locked); });
}
Result<Value> set_locked(Context& cx, Value receiver, std::span<const Value> args) {
  // Boolean coercion cannot fail, so there is no early return here; null and undefined count as
  // false. A script can also set the flag back to false, as nothing here makes it final.
  const bool locked = arg(args, 0).coerce_to_boolean();
  return write<ElementFormatObject>(cx, receiver, [&](ElementFormatRecord& r) { r.locked = locked; });
}

}  // namespace element_format

namespace font_description {

Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return FontDescriptionObject::allocator(cx, class_object);
}

// The same pattern as the named settings of ElementFormat, over the other record: the getter maps
// the stored position to its name, and the setter resolves the name before it opens the record, so
// an unknown name changes nothing.
#define OSTREL_FONT_DESCRIPTION_NAME(native, field, enumeration, property)                                  \
  Result<Value> get_##native(Context& cx, Value receiver, std::span<const Value>) {                        \
    return read<FontDescriptionObject>(receiver, [&](const FontDescriptionRecord& r) {                     \
      return text_engine::name_value(cx, enumeration, r.field);                                            \
    });                                                                                                    \
  }                                                                                                        \
  Result<Value> set_##native(Context& cx, Value receiver, std::span<const Value> args) {                   \
    const std::uint8_t position = OSTREL_TRY(position_arg(cx, arg(args, 0), enumeration, property));       \
    return write<FontDescriptionObject>(cx, receiver, [&](FontDescriptionRecord& r) { r.field = position; }); \
  }
// In each use the enumeration must be the one the field was written with, and the last argument is
// the property name handed to the check of the setter's argument.
OSTREL_FONT_DESCRIPTION_NAME(font_weight, font_weight, Enumeration::FontWeight, "fontWeight")
OSTREL_FONT_DESCRIPTION_NAME(font_posture, font_posture, Enumeration::FontPosture, "fontPosture")
OSTREL_FONT_DESCRIPTION_NAME(font_lookup, font_lookup, Enumeration::FontLookup, "fontLookup")
OSTREL_FONT_DESCRIPTION_NAME(rendering_mode, rendering_mode, Enumeration::RenderingMode, "renderingMode")
OSTREL_FONT_DESCRIPTION_NAME(cff_hinting, cff_hinting, Enumeration::CffHinting, "cffHinting")
#undef OSTREL_FONT_DESCRIPTION_NAME

Result<Value> get_font_name(Context&, Value receiver, std::span<const Value>) {
  return read<FontDescriptionObject>(receiver, [](const FontDescriptionRecord& r) { return Value(r.font_name); });
}
// Keeps the name as plain text. No font is looked up here, so a name that matches none is stored
// like any other; only null is refused.
Result<Value> set_font_name(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString name = OSTREL_TRY(text_engine::non_null_string(cx, arg(args, 0), "fontName"));
  return write<FontDescriptionObject>(cx, receiver, [&](FontDescriptionRecord& r) { r.font_name = name; });
}

Result<Value> get_locked(Context&, Value receiver, std::span<const Value>) {
  return read<FontDescriptionObject>(receiver, [](const FontDescriptionRecord& r) { return Value(r.locked); });
}
// Independent of the flag on an ElementFormat: locking a format does not touch the description it
// refers to, nor the other way round.
Result<Value> set_locked(Context& cx, Value receiver, std::span<const Value> args) {
  const bool locked = arg(args, 0).coerce_to_boolean();
  return write<FontDescriptionObject>(cx, receiver, [&](FontDescriptionRecord& r) { r.locked = locked; });
}

}  // namespace font_description

}  // namespace kestrune::avm2::globals::flash::text::engine
