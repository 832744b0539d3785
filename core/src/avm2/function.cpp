// Running methods and making function objects.
#include "core/avm2/function.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2 {

namespace function {

Result<Value> exec(Context& cx, const BoundMethod& bound, Value receiver, std::span<const Value> args) {
  OSTREL_TRY(Method::resolve_signature(cx, bound.method));
  NativeMethod native = bound.method->native();
  if (!native) return std::unexpected(Error::internal_from_str("bytecode methods need the interpreter"));
  cx.avm2.call_stack.push_back(bound.method);
  Result<Value> result = native(cx, receiver, args);
  cx.avm2.call_stack.pop_back();
  return result;
}

Value receiver_for(const BoundMethod& bound, Value given) {
  if (bound.receiver) return *bound.receiver;
  if (!given.is_null_or_undefined()) return given;
  auto global = bound.scope.global();
  if (!global) base::fatal("No global scope for function call");
  return Value(*global);
}

}  // namespace function

FunctionObject function_from_method(Context& cx, BoundMethod bound) {
  const auto& function_class = cx.avm2.classes.function;
  if (!function_class) base::fatal("called `Option::unwrap()` on a `None` value");
  return FunctionObject(cx.mc.make<FunctionObjectData>(*function_class, (*function_class)->prototype(), std::move(bound)));
}

}  // namespace kestrune::avm2
