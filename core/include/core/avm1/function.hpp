#pragma once
// Function objects: a script object whose native payload is a FunctionData
// holding the call executable and, for built-in classes whose construction
// differs from a call, a native constructor routine.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "core/avm1/error.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/value.hpp"

namespace kestrune::avm1 {

// Why a function runs; recursion limits and property ids depend on it.
enum class ExecutionReason : std::uint8_t { FunctionCall = 0, ConstructorCall = 1, Accessor = 2, Special = 3 };

// A native routine (kind 0) and one that serves several members of a class,
// told apart by a dispatch index (kind 1).
using NativeFunction = Result<Value> (*)(Activation& activation, Object this_object, std::span<const Value> args);
using NativeMethod = Result<Value> (*)(Activation& activation, Object this_object, std::span<const Value> args,
                                       std::uint16_t index);

class Avm1Function;

// Runs a bytecode function's body in a new frame below `activation`
// (avm1_function.cpp).
Result<Value> exec_bytecode(const Avm1Function& function, Activation& activation, Value this_value, std::uint8_t depth,
                            std::span<const Value> args, ExecutionReason reason, std::uint32_t property_id,
                            Object callee);

class Executable {
public:
  struct Indexed {
    NativeMethod method;
    std::uint16_t index;
  };
  using Target = std::variant<NativeFunction, Indexed, gc::Gc<Avm1Function>>;

  Executable(NativeFunction f) : target_(f) {}
  Executable(NativeMethod m, std::uint16_t index) : target_(Indexed{m, index}) {}
  Executable(gc::Gc<Avm1Function> f) : target_(f) {}

  // The executable kind: 0 native, 1 native with a dispatch index, 2 bytecode.
  std::uint8_t kind() const { return static_cast<std::uint8_t>(target_.index()); }
  // The routine of a plain native (kind 0); null for the other kinds.
  NativeFunction native_function() const {
    const auto* f = std::get_if<NativeFunction>(&target_);
    return f ? *f : nullptr;
  }

  // The function of a bytecode executable (kind 2); null for the others.
  const Avm1Function* bytecode() const {
    const auto* f = std::get_if<gc::Gc<Avm1Function>>(&target_);
    return f ? f->get() : nullptr;
  }
  // Bytecode is tested first: script calls are mostly of script functions.
  Result<Value> exec(Activation& activation, Value this_value, std::uint8_t depth, std::span<const Value> args,
                     ExecutionReason reason, std::uint32_t property_id, Object callee) const {
    if (const auto* f = std::get_if<gc::Gc<Avm1Function>>(&target_)) [[likely]]
      return exec_bytecode(**f, activation, this_value, depth, args, reason, property_id, callee);
    return exec_native(activation, this_value, args);
  }
  // new F(args): reads F.prototype, makes the object, links its constructor
  // and runs the constructor on it.
  static Result<Value> construct(Activation& activation, Object function, std::span<const Value> args);

  void trace(gc::Tracer& tracer) const;

private:
  Result<Value> exec_native(Activation& activation, Value this_value, std::span<const Value> args) const;

  Target target_;
};

class FunctionData final : public gc::Object {
public:
  FunctionData(Executable call, std::optional<NativeFunction> constructor) : call(call), constructor(constructor) {}
  void trace(gc::Tracer& tracer) const override { tracer.trace(call); }

  Executable call;
  std::optional<NativeFunction> constructor;

  Result<Value> exec_constructor_or_function(Activation& activation, Value this_value, std::uint8_t depth,
                                             std::span<const Value> args, ExecutionReason reason,
                                             std::uint32_t property_id, avm1::Object callee) const;
};

namespace function_object {
// A function whose __proto__ is Function.prototype; with a prototype given,
// prototype.constructor = f (DONT_ENUM) and f.prototype = prototype
// (DONT_ENUM | DONT_DELETE), in that order.
Object make(StringContext& sc, Executable call, Value function_proto, std::optional<Object> prototype = {});
// A built-in class's function (no __proto__ at first), then its four links.
Object constructor(StringContext& sc, Executable call, std::optional<NativeFunction> native_constructor,
                   Value function_proto, Object prototype, Value constructor_value, bool links_first);
}  // namespace function_object

// The function payload of an object, when it is a function object.
std::optional<gc::Gc<FunctionData>> as_function(Object object);
// The same as a pointer, null for none: the call paths' form, with no
// optional to build in memory and read back.
const FunctionData* function_data_of(Object object);

}  // namespace kestrune::avm1
