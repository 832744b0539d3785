#pragma once
// The class hooks of the primitive classes Number, int, uint and String
// (calling or constructing one gives the primitive value, never an object),
// and the String natives the library's own code needs.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::globals {

namespace number {
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> construct(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace number

namespace int_ {
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> construct(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace int_

namespace uint {
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> construct(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace uint

namespace string {
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> construct(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_length(Context& cx, Value receiver, std::span<const Value> args);
// "" and NaN for an index outside the string.
Result<Value> char_at(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> char_code_at(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace string

}  // namespace kestrune::avm2::globals
