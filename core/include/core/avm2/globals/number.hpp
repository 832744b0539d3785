#pragma once
// The AS3 classes Number, int and uint: their hooks (calling or constructing
// one gives a primitive value, never an object), the number formatting behind
// toExponential, toFixed, toPrecision and toString with a radix, and valueOf.
// Calls on either kind of number go through Number, so int's and uint's
// natives are Number's (never reached through a number value).
#include <cstdint>
#include <span>
#include <string>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::number_format {

enum class Mode : std::uint8_t { Exponential = 0, Fixed = 1, Precision = 2 };
// Whether a digit count is accepted (#1002 otherwise); tested before anything else.
bool digits_in_range(std::uint32_t digits, Mode mode);
// The text of a finite value, from its exact decimal digits.
std::string format(double value, std::uint32_t digits, Mode mode);
// The integer part in a radix from 2 to 36 ("-0" for small negative values).
std::string radix_text(double value, std::uint32_t radix);

}  // namespace kestrune::avm2::number_format

namespace kestrune::avm2::globals {

namespace number {
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> construct(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> _convert(Context& cx, Value receiver, std::span<const Value> args);
// int's and uint's toExponential, toFixed and toPrecision.
Result<Value> to_exponential(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> to_fixed(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> to_precision(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> to_string(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> value_of(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace number

namespace int_ {
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> construct(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace int_

namespace uint {
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> construct(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace uint

}  // namespace kestrune::avm2::globals
