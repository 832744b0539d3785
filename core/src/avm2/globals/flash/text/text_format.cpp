// flash.text::TextFormat: the nineteen properties over the object's format
// record. Every setter converts its value before it touches the record, so
// a conversion that throws leaves the field as it was.
#include <cmath>
#include <vector>

#include "core/avm2/array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/text.hpp"
#include "core/avm2/text_objects.hpp"
#include "core/html/format_values.hpp"
#include "text_support.hpp"

namespace kestrune::avm2 {

// The format is taken by value and moved into the new object's record, so a later change to that
// object does not reach the format the caller started from.
TextFormatObject TextFormatObject::from_text_format(Context& cx, html::TextFormat format) {
  return TextFormatObject(
      ScriptObject::instance_record<TextFormatObjectData>(cx.mc, cx.avm2.classes().text_format.ptr, std::move(format)));
}

// The instance is made for the class passed in and not for the built-in one, so an object of a
// subclass keeps its own class. Its record starts as a default format.
Result<Object> TextFormatObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(
      TextFormatObject(ScriptObject::instance_record<TextFormatObjectData>(cx.mc, class_object, html::TextFormat{})));
}

}  // namespace kestrune::avm2

namespace kestrune::avm2::globals::flash::text::text_format {

namespace {

using html::TextFormat;
namespace fv = html::format_values;
using text_natives::arg;

// The getter's answer from the receiver's record; undefined for others.
template <class Read>
Result<Value> read(const Value& receiver, Read read_value) {
  const auto object = TextFormatObject::from(receiver);
  if (!object) return Value();
  return read_value(object->format());
}

// convert(value) first (it may run script code and fail), then store(format,
// converted) on the receiver's record; nothing for other receivers.
template <class Convert, class Store>
Result<Value> write(Context& cx, const Value& receiver, std::span<const Value> args, Convert convert, Store store) {
  // The receiver is checked before the value is converted, so a call on some other object runs no
  // conversion and raises no error.
  const auto object = TextFormatObject::from(receiver);
  if (!object) return Value();
  auto converted = OSTREL_TRY(convert(arg(args, 0)));
  // The record is opened for writing only once the conversion has succeeded. Script code run by
  // the conversion may itself read or set this object, and it must not meet a write in progress;
  // the value stored here then wins over what that code set.
  store(object->format_mut(cx.mc), std::move(converted));
  return Value();
}

// Ints and numbers are taken directly and cannot fail. Only other values go through the general
// conversion, which can run script code and throw. The number setters and the tab stops share
// this.
Result<double> number_of(Context& cx, const Value& v) {
  if (v.is_integer()) return static_cast<double>(v.as_integer());
  if (v.is_number()) return v.as_number();
  return v.coerce_to_number(cx);
}

// Member points to an optional field of the format. An empty one means the property is unset,
// which scripts see as null.
template <auto Member>
Result<Value> get_number(const Value& receiver) {
  return read(receiver, [](const TextFormat& f) { return (f.*Member) ? Value(*(f.*Member)) : Value::null(); });
}

// Both parameters are fixed at compile time, so each property gets its own setter, and the
// rounding is part of the property and not of the call.
template <auto Member, bool Rounded>
Result<Value> set_number(Context& cx, const Value& receiver, std::span<const Value> args) {
  return write(
      cx, receiver, args,
      [&](const Value& v) -> Result<std::optional<double>> {
        // Null and undefined become an empty optional, which unsets the property when stored. They
        // must be caught before the conversion, which would turn null into 0.
        if (v.is_null_or_undefined()) return std::optional<double>();
        const double n = OSTREL_TRY(number_of(cx, v));
        return std::optional<double>(Rounded ? fv::nearest_int(n) : n);
      },
      [](TextFormat& f, std::optional<double> n) { f.*Member = n; });
}

template <auto Member>
Result<Value> get_flag(const Value& receiver) {
  return read(receiver, [](const TextFormat& f) { return (f.*Member) ? Value(*(f.*Member)) : Value::null(); });
}

// The conversion to a boolean has no failure path, so this setter needs no context for it and
// cannot refuse a value.
template <auto Member>
Result<Value> set_flag(Context& cx, const Value& receiver, std::span<const Value> args) {
  return write(
      cx, receiver, args,
      [](const Value& v) -> Result<std::optional<bool>> {
        if (v.is_null_or_undefined()) return std::optional<bool>();
        // Normal truth rules apply: 0 and the empty string give false, while any other string,
        // even "false", gives true.
        return std::optional<bool>(v.coerce_to_boolean());
      },
      [](TextFormat& f, std::optional<bool> b) { f.*Member = b; });
}

template <auto Member>
Result<Value> get_text(Context& cx, const Value& receiver) {
  return read(receiver, [&](const TextFormat& f) {
    // An unset text reads as null, which is different from a text that was set and happens to be
    // empty.
    return (f.*Member) ? text_natives::string_value(cx, (f.*Member)->view()) : Value::null();
  });
}

template <auto Member, bool IsFontName>
Result<Value> set_text(Context& cx, const Value& receiver, std::span<const Value> args) {
  return write(
      cx, receiver, args,
      [&](const Value& v) -> Result<std::optional<html::SharedText>> {
        if (v.is_null_or_undefined()) return std::optional<html::SharedText>();
        const AvmString s = OSTREL_TRY(v.coerce_to_string(cx));
        // Only the font goes through font_name; url and target are stored exactly as converted.
        return std::optional<html::SharedText>(IsFontName ? fv::font_name(s.as_wstr()) : html::SharedText(s.as_wstr()));
      },
      [](TextFormat& f, std::optional<html::SharedText> t) { f.*Member = std::move(t); });
}

// A list of at most kMaxTabStops stops from an Array: holes count as 0,
// numbers as they are, anything else through ToNumber; each rounded.
Result<html::TabStops> tab_stops_of(Context& cx, const Value& value) {
  // A value that is not an array leaves the element list empty, so the result is a list without
  // stops and not an error.
  const auto array = ArrayObject::from(value);
  std::vector<Value> elements;
  if (array) {
    // The elements are copied out while the storage is borrowed, and the borrow ends with this
    // block. Converting them inside it would let script code touch the array while it is still
    // borrowed.
    const auto storage = (*array)->storage().borrow();
    // The length is tested before anything is reserved or copied, so a huge array costs nothing.
    // Exactly kMaxTabStops elements still pass.
    if (storage->length() > fv::kMaxTabStops) return std::unexpected(text_natives::out_of_bounds(cx));
    elements.reserve(storage->length());
    for (std::uint64_t i = 0; i < storage->length(); ++i) elements.push_back(storage->get(i).value_or(Value(0)));
  }
  std::vector<double> stops;
  stops.reserve(elements.size());
  // Elements are converted in order, and the first failure discards the whole list. An array of
  // 12.3, a hole and "40" gives the stops 12, 0 and 40.
  for (const Value& element : elements) stops.push_back(fv::nearest_int(OSTREL_TRY(number_of(cx, element))));
  return html::TabStops(std::move(stops));
}

}  // namespace

Result<Object> text_format_allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return TextFormatObject::allocator(cx, class_object);
}

// Each use defines a getter and setter pair named after the property. The member is passed as a
// template argument, so a wrong name fails to compile.
#define OSTREL_TEXT_FORMAT_NUMBER(name, member, rounded)                               \
  Result<Value> get_##name(Context&, Value receiver, std::span<const Value>) {         \
    return get_number<&TextFormat::member>(receiver);                                  \
  }                                                                                    \
  Result<Value> set_##name(Context& cx, Value receiver, std::span<const Value> args) { \
    return set_number<&TextFormat::member, rounded>(cx, receiver, args);               \
  }
// Of these, only letter_spacing keeps its fraction: a size of 12.4 is stored as 12, a letter
// spacing of 0.4 as 0.4.
OSTREL_TEXT_FORMAT_NUMBER(size, size, true)
OSTREL_TEXT_FORMAT_NUMBER(left_margin, left_margin, true)
OSTREL_TEXT_FORMAT_NUMBER(right_margin, right_margin, true)
OSTREL_TEXT_FORMAT_NUMBER(indent, indent, true)
OSTREL_TEXT_FORMAT_NUMBER(block_indent, block_indent, true)
OSTREL_TEXT_FORMAT_NUMBER(leading, leading, true)
OSTREL_TEXT_FORMAT_NUMBER(letter_spacing, letter_spacing, false)
#undef OSTREL_TEXT_FORMAT_NUMBER

#define OSTREL_TEXT_FORMAT_FLAG(name)                                                  \
  Result<Value> get_##name(Context&, Value receiver, std::span<const Value>) {         \
    return get_flag<&TextFormat::name>(receiver);                                      \
  }                                                                                    \
  Result<Value> set_##name(Context& cx, Value receiver, std::span<const Value> args) { \
    return set_flag<&TextFormat::name>(cx, receiver, args);                            \
  }
OSTREL_TEXT_FORMAT_FLAG(bold)
OSTREL_TEXT_FORMAT_FLAG(italic)
OSTREL_TEXT_FORMAT_FLAG(underline)
OSTREL_TEXT_FORMAT_FLAG(kerning)
OSTREL_TEXT_FORMAT_FLAG(bullet)
#undef OSTREL_TEXT_FORMAT_FLAG

#define OSTREL_TEXT_FORMAT_TEXT(name, is_font_name)                                    \
  Result<Value> get_##name(Context& cx, Value receiver, std::span<const Value>) {      \
    return get_text<&TextFormat::name>(cx, receiver);                                  \
  }                                                                                    \
  Result<Value> set_##name(Context& cx, Value receiver, std::span<const Value> args) { \
    return set_text<&TextFormat::name, is_font_name>(cx, receiver, args);              \
  }
OSTREL_TEXT_FORMAT_TEXT(font, true)
OSTREL_TEXT_FORMAT_TEXT(url, false)
OSTREL_TEXT_FORMAT_TEXT(target, false)
#undef OSTREL_TEXT_FORMAT_TEXT

// Read back as a signed 32-bit number, so a set fourth byte is negative.
Result<Value> get_color(Context&, Value receiver, std::span<const Value>) {
  return read(receiver, [](const TextFormat& f) {
    // The sign follows the top bit: 0x80FF0000 reads back as -2130771968, while 0x00FF0000 reads
    // back as 16711680.
    return f.color ? Value(static_cast<std::int32_t>(fv::argb_of(*f.color))) : Value::null();
  });
}

Result<Value> set_color(Context& cx, Value receiver, std::span<const Value> args) {
  return write(
      cx, receiver, args,
      [&](const Value& v) -> Result<std::optional<swf::Color>> {
        if (v.is_null_or_undefined()) return std::optional<swf::Color>();
        // The conversion to an unsigned 32-bit number wraps, so -1 arrives as 0xFFFFFFFF and does
        // not fail.
        return std::optional<swf::Color>(fv::color_of(OSTREL_TRY(v.coerce_to_u32(cx))));
      },
      [](TextFormat& f, std::optional<swf::Color> c) { f.color = c; });
}

Result<Value> get_align(Context& cx, Value receiver, std::span<const Value>) {
  return read(receiver, [&](const TextFormat& f) {
    return f.align ? text_natives::static_string(cx, fv::align_name(*f.align)) : Value::null();
  });
}

// The four names exactly; "start", "end" and any other text are refused.
Result<Value> set_align(Context& cx, Value receiver, std::span<const Value> args) {
  return write(
      cx, receiver, args,
      [&](const Value& v) -> Result<std::optional<html::TextAlign>> {
        if (v.is_null_or_undefined()) return std::optional<html::TextAlign>();
        const auto align = fv::align_of(OSTREL_TRY(v.coerce_to_string(cx)).as_wstr(), false);
        // A refused name raises an error before the store, so the previous alignment stays in
        // place. Only null or undefined unsets it.
        if (!align) return std::unexpected(text_natives::not_accepted(cx, "align"));
        return align;
      },
      [](TextFormat& f, std::optional<html::TextAlign> a) { f.align = a; });
}

Result<Value> get_display(Context& cx, Value receiver, std::span<const Value>) {
  return read(receiver, [&](const TextFormat& f) {
    return f.display ? text_natives::static_string(cx, fv::display_name(*f.display)) : Value::null();
  });
}

// Null is refused; a name outside the three unsets the field.
Result<Value> set_display(Context& cx, Value receiver, std::span<const Value> args) {
  return write(
      cx, receiver, args,
      [&](const Value& v) -> Result<std::optional<html::TextDisplay>> {
        // This is the one setter here where null does not unset the property; it fails and the old
        // value stays.
        if (v.is_null_or_undefined()) return std::unexpected(text_natives::null_parameter(cx, "display"));
        // The lookup's empty result is stored like any other, so after an unknown name get_display
        // answers null. set_align treats the same case as an error.
        return fv::display_of(OSTREL_TRY(v.coerce_to_string(cx)).as_wstr());
      },
      [](TextFormat& f, std::optional<html::TextDisplay> d) { f.display = d; });
}

Result<Value> get_tab_stops(Context& cx, Value receiver, std::span<const Value>) {
  const auto object = TextFormatObject::from(receiver);
  if (!object) return Value();
  const auto& stops = object->format().tab_stops;
  // An unset list reads as null, but a list that was set without stops reads as an empty array.
  if (!stops) return Value::null();
  std::vector<Value> values;
  for (const double stop : stops->view()) values.emplace_back(stop);
  // Each read builds a new array from copied numbers. Changing that array has no effect on the
  // format until it is assigned back through set_tab_stops.
  return Value(ArrayObject::from_storage(cx, ArrayStorage(std::move(values))));
}

Result<Value> set_tab_stops(Context& cx, Value receiver, std::span<const Value> args) {
  return write(
      cx, receiver, args,
      [&](const Value& v) -> Result<std::optional<html::TabStops>> {
        if (v.is_null_or_undefined()) return std::optional<html::TabStops>();
        // Null has already been handled, so whatever arrives here sets the property: an array
        // gives its stops, and any other value an empty list.
        return std::optional<html::TabStops>(OSTREL_TRY(tab_stops_of(cx, v)));
      },
      [](TextFormat& f, std::optional<html::TabStops> t) { f.tab_stops = std::move(t); });
}

}  // namespace kestrune::avm2::globals::flash::text::text_format
