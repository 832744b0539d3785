#pragma once
// Running methods and making function objects. Every call, native or
// bytecode, goes through function::exec, which keeps the call stack that
// error snapshots copy. Bytecode bodies run once the interpreter exists.
#include <optional>
#include <span>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

namespace function {

// What a call runs: a method with the scopes and superclass it is bound to,
// borrowed from its owner (a vtable entry, a function object) for the call.
struct CallTarget {
  gc::Gc<Method> method;
  const ScopeChain& scope;
  std::optional<gc::Gc<ClassObjectData>> super_class_obj;
};

// Runs a method with a receiver and arguments: checks the call depth and
// the argument count, resolves the signature, then runs the native with the
// arguments coerced, or the bytecode in a new activation (the method is on
// the call stack while it runs). `callee`: the function object called, for
// `arguments.callee`.
Result<Value> exec(Context& cx, const CallTarget& target, Value receiver, std::span<const Value> args,
                   std::optional<Object> callee = std::nullopt);
inline Result<Value> exec(Context& cx, const BoundMethod& bound, Value receiver, std::span<const Value> args,
                          std::optional<Object> callee = std::nullopt) {
  return exec(cx, CallTarget{bound.method, bound.scope, bound.super_class_obj}, receiver, args, callee);
}

// The catchable #1023 of a call refused for its depth; also for natives
// that recurse over nested data rather than through calls.
[[gnu::cold]] Error stack_overflow(Context& cx);

// Parameter i of a call: the argument, else the default, coerced to the
// parameter's class; a missing one without default is #1063, or undefined
// when `missing_is_undefined`.
Result<Value> parameter_value(Context& cx, gc::Gc<Method> method, std::span<const Value> args, std::size_t i,
                              bool missing_is_undefined);

// Native arguments: each coerced to its parameter's class, missing ones
// from their defaults (#1063 without one), extra ones appended.
Result<std::vector<Value>> resolve_parameters(Context& cx, gc::Gc<Method> method, std::span<const Value> args);

// The receiver a bound function runs with: its bound receiver, else the given
// one, where undefined and null become the global object of its scope.
Value receiver_for(const BoundMethod& bound, Value given);

}  // namespace function

// A function object for a method (bound methods, closures).
FunctionObject function_from_method(Context& cx, BoundMethod bound);

}  // namespace kestrune::avm2
