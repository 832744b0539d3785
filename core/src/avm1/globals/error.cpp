/*
 * Stores a script error's message on the instance at construction and supplies the prototype table
 * whose string defaults and toString serve the instances.
 */
#include "core/avm1/globals/error.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/globals/args.hpp"

namespace kestrune::avm1::globals::error {

namespace {

// The message as stored, unconverted (a number stays a number).
Result<Value> to_string(Activation& activation, Object self, std::span<const Value>) {
  return self.get(activation, activation.common().str_message());
}

}  // namespace

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  const Value message = args::at(args, 0);
  // A missing or undefined message stores nothing, so reads fall through to the prototype's
  // "Error"; null is stored like other values.
  if (!message.is_undefined()) OSTREL_TRY(self.set(activation, activation.common().str_message(), message));
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration table[] = {
      decl::string("message", "Error"),
      decl::string("name", "Error"),
      decl::method("toString", to_string),
  };
  return table;
}

}  // namespace kestrune::avm1::globals::error
