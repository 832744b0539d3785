#pragma once
// Natives of Function (length, the prototype accessors, call, apply, the
// class set-up), its constructor, the engine's empty function, and the call
// handler and constructor of Boolean.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals {

namespace function {

Result<Value> get_length(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_prototype(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_prototype(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> call(Context& cx, Value receiver, std::span<const Value> args);
// Refuses more arguments than the operand stack has free slots (#1023): an
// array's length alone may ask for billions.
Result<Value> apply(Context& cx, Value receiver, std::span<const Value> args);
// Records Function in SystemClasses and makes Function.prototype an empty function.
Result<Value> _init_function_class(Context& cx, Value receiver, std::span<const Value> args);
// `new Function()` and `Function()`: an empty function; with a source text EvalError #1066.
Result<Value> construct(Context& cx, Value receiver, std::span<const Value> args);
// A new function whose body returns nothing.
FunctionObject create_dummy_function(Context& cx);

}  // namespace function

namespace boolean {

// Boolean(v) and `new Boolean(v)`: always the primitive truth value.
Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> construct(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace boolean

}  // namespace kestrune::avm2::globals
