#pragma once
// Running methods and making function objects. Every call, native or
// bytecode, goes through function::exec, which keeps the call stack that
// error snapshots copy. Bytecode bodies run once the interpreter exists.
#include <optional>
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

namespace function {

// Runs a method with a receiver and arguments: resolves its signature, then
// runs its native (the method is on the call stack while it runs).
Result<Value> exec(Context& cx, const BoundMethod& bound, Value receiver, std::span<const Value> args);

// The receiver a bound function runs with: its bound receiver, else the given
// one, where undefined and null become the global object of its scope.
Value receiver_for(const BoundMethod& bound, Value given);

}  // namespace function

// A function object for a method (bound methods, closures).
FunctionObject function_from_method(Context& cx, BoundMethod bound);

}  // namespace kestrune::avm2
