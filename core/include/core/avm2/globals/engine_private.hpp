#pragma once
// The library's private helpers: stub reports for members the engine does not
// implement, warnings from library code, and a test of string sharing.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::globals::engine_private {

// Where the warnings of these helpers are logged.
inline constexpr std::string_view kLogTarget = "kestrune_core::avm2::globals::__kestrune__";

// (class, property)
Result<Value> stub_getter(Context& cx, Value receiver, std::span<const Value> args);
// (class, property)
Result<Value> stub_setter(Context& cx, Value receiver, std::span<const Value> args);
// (class, method) or (class, method, detail)
Result<Value> stub_method(Context& cx, Value receiver, std::span<const Value> args);
// (class) or (class, detail)
Result<Value> stub_constructor(Context& cx, Value receiver, std::span<const Value> args);
// The arguments' strings joined by blanks, as one warning.
Result<Value> log_warn(Context& cx, Value receiver, std::span<const Value> args);
// Whether the string shares another string's buffer; false for null.
Result<Value> is_dependent(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::engine_private
