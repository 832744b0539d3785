#include "core/avm1/globals/string.hpp"

#include "core/avm1/activation.hpp"
#include "core/avm1/script_object.hpp"

namespace kestrune::avm1::globals::string {

Result<Value> call(Activation& activation, Object, std::span<const Value> args) {
  if (args.empty()) return Value(activation.common().empty_string());
  return Value(OSTREL_TRY(args[0].to_string(activation)));
}

Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  const AvmString s = args.empty() ? activation.common().empty_string() : OSTREL_TRY(args[0].to_string(activation));
  self.set_native(activation.mc(), native::String{s});
  return Value(self);
}

}  // namespace kestrune::avm1::globals::string
