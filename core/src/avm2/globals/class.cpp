// The native of Class.
#include "core/avm2/globals/class.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2::globals::class_ {

// A receiver that is no class object reads as undefined, but a class object lacking its prototype
// breaks an invariant of construction and stops the program.
Result<Value> get_prototype(Context&, Value receiver, std::span<const Value>) {
  const auto class_object = ClassObject::from(receiver);
  if (!class_object) return Value();
  auto prototype = (*class_object)->class_prototype();
  if (!prototype) base::fatal("Every class object has a prototype from its construction on");
  return Value(*prototype);
}

}  // namespace kestrune::avm2::globals::class_
