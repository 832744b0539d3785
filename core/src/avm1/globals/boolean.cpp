/*
 * Implements the script Boolean. Called as a function it converts its argument to a primitive; as
 * a constructor it stores the converted flag as native data on the object, where valueOf and
 * toString find it through payload.
 */
#include "core/avm1/globals/boolean.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1::globals::boolean {

namespace {

std::optional<bool> payload(Object self) {
  const NativeObject& payload = self.native();
  if (const auto* p = payload.get<native::Boolean>()) return p->value;
  return std::nullopt;
}

Result<Value> value_of(Activation&, Object self, std::span<const Value>) {
  // A receiver without Boolean native data yields undefined, not an error; to_string does the
  // same.
  if (auto b = payload(self)) return Value(*b);
  return Value();
}

Result<Value> to_string(Activation& activation, Object self, std::span<const Value>) {
  if (auto b = payload(self)) return Value(*b ? activation.common().str_true() : activation.common().str_false());
  return Value();
}

}  // namespace

Result<Value> call(Activation& activation, Object, std::span<const Value> args) {
  // No argument gives undefined here, whereas construct stores false.
  if (args.empty()) return Value();
  return Value(args[0].as_bool(activation.swf_version()));
}

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  // The empty check has to come first, as it keeps args[0] from being read when there is none.
  self.set_native(activation.mc(), native::Boolean{!args.empty() && args[0].as_bool(activation.swf_version())});
  return Value(self);
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration table[] = {
      decl::method("valueOf", value_of, DE_DD),
      decl::method("toString", to_string, DE_DD),
  };
  return table;
}

}  // namespace kestrune::avm1::globals::boolean
