#pragma once
// The AS3 class String: its hooks and natives (pattern methods included), and
// the checked string building that every operation producing a longer string
// goes through.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::string_build {

// left + right, or Error #1000 when the result would be longer than a string
// can be.
Result<AvmString> concat(Context& cx, AvmString left, AvmString right);
// Appends to a string under construction, with the same limit.
Result<void> append(Context& cx, wstr::WString& out, wstr::WStr units);
// The script time limit, polled between the matches of a global loop.
Result<void> poll_time_limit(Context& cx);

}  // namespace kestrune::avm2::string_build

namespace kestrune::avm2::globals::string {

Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> construct(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_length(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> char_at(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> char_code_at(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> concat(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> index_of(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> last_index_of(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> locale_compare(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> slice(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> substr(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> substring(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> to_lower_case(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> to_upper_case(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> from_char_code(Context& cx, Value receiver, std::span<const Value> args);
// The pattern methods (string_patterns.cpp).
Result<Value> replace(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> search(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> split(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> match_internal(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::string
