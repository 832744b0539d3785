// Hooks of the primitive classes, and String natives.
#include "core/avm2/globals/value_classes.hpp"

#include <cmath>
#include <limits>

#include "core/avm2/context.hpp"

namespace kestrune::avm2::globals {

namespace {

// Holds the call and construct hooks of Number, int, uint and String, and three String natives.
// The call hooks coerce their first argument, or answer zero or the empty string without one, and
// the construct hooks forward to them, so `new` gives a primitive as well. The natives take their
// text from receiver_string, and the two character lookups take their position from unit_index;
// both helpers replace a failed coercion by a default instead of passing the error on.
AvmString receiver_string(Context& cx, const Value& receiver) {
  if (!receiver.is_string()) return receiver.coerce_to_string(cx).value_or(cx.common().empty_string());
  return receiver.as_string();
}

// The unit index a String native's Number argument names, or none outside the string.
std::optional<std::uint32_t> unit_index(Context& cx, AvmString s, std::span<const Value> args) {
  const double n = args.empty() ? 0.0 : args[0].coerce_to_number(cx).value_or(0.0);
  // NaN has to become 0 first, since it would pass both range tests below and reach the cast. 1.9
  // names unit 1, and -0.5 truncates to negative zero, which names unit 0.
  const double index = std::isnan(n) ? 0.0 : std::trunc(n);
  if (index < 0 || index >= s.len()) return std::nullopt;
  return static_cast<std::uint32_t>(index);
}

}  // namespace

Result<Value> number::call_handler(Context& cx, Value, std::span<const Value> args) {
  if (args.empty()) return Value(0.0);
  return Value(OSTREL_TRY(args[0].coerce_to_number(cx)));
}
Result<Value> number::construct(Context& cx, Value receiver, std::span<const Value> args) {
  return call_handler(cx, receiver, args);
}

Result<Value> int_::call_handler(Context& cx, Value, std::span<const Value> args) {
  if (args.empty()) return Value(std::int32_t{0});
  return Value(OSTREL_TRY(args[0].coerce_to_i32(cx)));
}
Result<Value> int_::construct(Context& cx, Value receiver, std::span<const Value> args) {
  return call_handler(cx, receiver, args);
}

Result<Value> uint::call_handler(Context& cx, Value, std::span<const Value> args) {
  if (args.empty()) return Value(std::int32_t{0});
  // The upper half of the unsigned range does not fit an int32, hence the separate constructor.
  return Value::from_u32(OSTREL_TRY(args[0].coerce_to_u32(cx)));
}
Result<Value> uint::construct(Context& cx, Value receiver, std::span<const Value> args) {
  return call_handler(cx, receiver, args);
}

Result<Value> string::call_handler(Context& cx, Value, std::span<const Value> args) {
  if (args.empty()) return Value(cx.common().empty_string());
  return Value(OSTREL_TRY(args[0].coerce_to_string(cx)));
}
Result<Value> string::construct(Context& cx, Value receiver, std::span<const Value> args) {
  return call_handler(cx, receiver, args);
}

Result<Value> string::get_length(Context& cx, Value receiver, std::span<const Value>) {
  return Value::from_u32(receiver_string(cx, receiver).len());
}

Result<Value> string::char_at(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString s = receiver_string(cx, receiver);
  const auto index = unit_index(cx, s, args);
  // A position outside the string is no error: the answer is an empty string here and NaN in
  // char_code_at.
  if (!index) return Value(cx.common().empty_string());
  StringContext sc = cx.strings();
  // Positions count 16-bit units, so one half of a surrogate pair can come back on its own.
  return Value(AvmString::new_char(sc, s.as_wstr()[*index]));
}

Result<Value> string::char_code_at(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString s = receiver_string(cx, receiver);
  const auto index = unit_index(cx, s, args);
  if (!index) return Value(std::numeric_limits<double>::quiet_NaN());
  return Value(static_cast<std::int32_t>(s.as_wstr()[*index]));
}

}  // namespace kestrune::avm2::globals
