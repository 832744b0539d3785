// Class hooks that refuse construction or calls.
#include "core/avm2/globals/refusing_hooks.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"

namespace kestrune::avm2::globals {

// Each hook here answers construction or a call with an error at once: nothing is allocated and
// the arguments are never read. The hooks keep no state and differ in the error they choose and in
// whether it carries a class name.
Result<avm2::Object> class_::refuse_allocation(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return std::unexpected(
      error_messages::make_error_1115(cx, class_object->instance_class()->name().local_name().display()));
}

Result<avm2::Object> class_::refuse_instantiation(Context& cx, gc::Gc<ClassObjectData> class_object) {
  // inner_class gives the plain class name; instance_class, read in refuse_allocation, is the
  // class half, whose name ends in "$".
  const error_messages::ErrorArg name[] = {class_object->inner_class()->name().local_name().display()};
  return std::unexpected(error::make_error_with(cx, ErrorId::CannotInstantiate, name));
}

Result<avm2::Object> vector::refuse_generic(Context& cx, gc::Gc<ClassObjectData>) {
  return std::unexpected(error::make_error(cx, ErrorId::ConstructOfNonConstructor));
}

Result<avm2::Object> math::refuse_construction(Context& cx, gc::Gc<ClassObjectData>) {
  return std::unexpected(error::make_error(cx, ErrorId::MathNotConstructor));
}

Result<Value> math::refuse_call(Context& cx, Value, std::span<const Value>) {
  return std::unexpected(error::make_error(cx, ErrorId::MathNotFunction));
}

}  // namespace kestrune::avm2::globals
