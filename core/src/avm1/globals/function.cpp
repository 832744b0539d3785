/*
 * Implements Function.prototype.call and apply and the Function constructor. Both methods choose a
 * this value with this_for, gather their arguments, and hand over to run, which executes the
 * receiver.
 */
#include "core/avm1/globals/function.hpp"

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1::globals::function {

namespace {

constexpr std::string_view kTarget = "kestrune_core::avm1::globals::function";

// Null, undefined or no argument falls back to the global object, and primitives are boxed:
// call(null, 1, 2) runs with the global as this and arguments 1 and 2.
Result<Value> this_for(Activation& activation, std::span<const Value> args) {
  if (!args.empty()) {
    if (auto o = OSTREL_TRY(args[0].to_object(activation))) return Value(*o);
  }
  return Value(activation.environment().global());
}

Result<Value> run(Activation& activation, Object function, Value this_value, std::span<const Value> args) {
  auto data = as_function(function);
  // A receiver that is not a function gives undefined instead of an error.
  if (!data) return Value();
  return (*data)->call.exec(activation, this_value, 0, args, ExecutionReason::FunctionCall, 0, function);
}

Result<Value> call(Activation& activation, Object self, std::span<const Value> args) {
  const Value this_value = OSTREL_TRY(this_for(activation, args));
  return run(activation, self, this_value, args.size() > 1 ? args.subspan(1) : std::span<const Value>());
}

Result<Value> apply(Activation& activation, Object self, std::span<const Value> args) {
  const Value this_value = OSTREL_TRY(this_for(activation, args));
  std::vector<Value> list;
  if (args.size() > 1 && args[1].is_object()) {
    const Object array = args[1].as_object_unchecked();
    std::int32_t len = OSTREL_TRY(length(activation, array));
    // The length comes from script, so it is capped before the loop allocates for it; a negative
    // length passes no arguments.
    if (len > kMaxApplyArguments) {
      base::log::warn(kTarget, "Function.apply: {} arguments cut to {}", len, kMaxApplyArguments);
      len = kMaxApplyArguments;
    }
    for (std::int32_t i = 0; i < len; ++i)
      list.push_back(OSTREL_TRY(array.get(activation, element_name(activation.strings(), i))));
  }
  return run(activation, self, this_value, list);
}

}  // namespace

// Calling Function without new returns its argument, or a new object made without a prototype.
Result<Value> call_native(Activation& activation, Object, std::span<const Value> args) {
  if (!args.empty()) return args[0];
  return Value(Object::make(activation.strings(), std::nullopt));
}

Result<Value> construct(Activation&, Object self, std::span<const Value> args) {
  if (!args.empty()) return args[0];
  return Value(self);
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration table[] = {
      decl::method("call", call, DE_DD),
      decl::method("apply", apply, DE_DD),
  };
  return table;
}

}  // namespace kestrune::avm1::globals::function
