/*
 * Implements Number for AVM1: conversion when called as a function, a boxed value when
 * constructed, and text in a chosen radix. The constructor stores the double as native data, which
 * the prototype methods read back; a receiver without it gets undefined. Radix text works on a
 * 32-bit integer, so fractions are dropped and large values collapse to one result.
 */
#include "core/avm1/globals/number.hpp"

#include <cmath>
#include <limits>

#include "core/avm1/activation.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1::globals::number {

namespace {

std::optional<double> payload(Object self) {
  const NativeObject& payload = self.native();
  if (const auto* p = payload.get<native::Number>()) return p->value;
  return std::nullopt;
}

std::int32_t saturated_i32(double n) {
  // NaN needs its own answer because clamp would let it through, and casting NaN or an
  // out-of-range double to an integer is undefined behaviour. A radix of 1e10 becomes 2147483647
  // and is then rejected by the range test.
  if (std::isnan(n)) return 0;
  return static_cast<std::int32_t>(std::clamp(std::trunc(n), -2147483648.0, 2147483647.0));
}

Result<Value> value_of(Activation&, Object self, std::span<const Value>) {
  if (auto n = payload(self)) return Value(*n);
  return Value();
}

Result<Value> to_string(Activation& activation, Object self, std::span<const Value> args) {
  const auto n = payload(self);
  if (!n) return Value();
  if (!args.empty()) {
    const std::int32_t radix = saturated_i32(OSTREL_TRY(args[0].to_number(activation)));
    // Radix 10 and radixes outside 2 to 36 fall through to the ordinary conversion, which keeps
    // fractions.
    if (radix != 10 && radix >= 2 && radix <= 36)
      return Value(AvmString::new_utf8(activation.mc(), radix_text(*n, radix)));
  }
  return Value(OSTREL_TRY(Value(*n).to_string(activation)));
}

}  // namespace

std::string radix_text(double number, std::int32_t radix) {
  // NaN and values outside the 32-bit range fail the test below and keep this minimum, so 1e10 in
  // radix 16 gives "-80000000".
  std::int32_t n = std::numeric_limits<std::int32_t>::min();
  if (number >= -2147483648.0 && number <= 2147483647.0) n = static_cast<std::int32_t>(std::trunc(number));
  if (n == 0) return "0";
  // Negated as unsigned, since the minimum has no positive counterpart in a signed 32-bit integer.
  std::uint32_t magnitude = n < 0 ? 0u - static_cast<std::uint32_t>(n) : static_cast<std::uint32_t>(n);
  std::string digits;
  // Digits come out lowest first and are put in front: 255 in radix 16 gives f, then f again, so
  // "ff". The radix must be at least 2 or the loop would not end, and at most 36 to stay within
  // the digit string.
  while (magnitude > 0) {
    digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % radix]);
    magnitude /= static_cast<std::uint32_t>(radix);
  }
  if (n < 0) digits.insert(digits.begin(), '-');
  return digits;
}

Result<Value> call(Activation& activation, Object, std::span<const Value> args) {
  // No argument gives 0, whereas an explicit undefined goes through the number conversion.
  if (args.empty()) return Value(0.0);
  return Value(OSTREL_TRY(args[0].to_number(activation)));
}

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  const double n = args.empty() ? 0.0 : OSTREL_TRY(args[0].to_number(activation));
  self.set_native(activation.mc(), native::Number{n});
  return Value(self);
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration table[] = {
      decl::method("valueOf", value_of, DE_DD),
      decl::method("toString", to_string, DE_DD),
  };
  return table;
}

std::span<const Declaration> constructor_declarations() {
  // MIN_VALUE is the smallest denormal, about 4.9e-324; numeric_limits::min() would give the much
  // larger smallest normal number.
  static const Declaration table[] = {
      decl::value("MAX_VALUE", Value(std::numeric_limits<double>::max()), DE_DD_RO),
      decl::value("MIN_VALUE", Value(std::numeric_limits<double>::denorm_min()), DE_DD_RO),
      decl::value("NaN", Value(std::numeric_limits<double>::quiet_NaN()), DE_DD_RO),
      decl::value("NEGATIVE_INFINITY", Value(-std::numeric_limits<double>::infinity()), DE_DD_RO),
      decl::value("POSITIVE_INFINITY", Value(std::numeric_limits<double>::infinity()), DE_DD_RO),
  };
  return table;
}

}  // namespace kestrune::avm1::globals::number
