// Object natives.
#include "core/avm2/globals/object.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/globals/args.hpp"

namespace kestrune::avm2::globals::object {

namespace {

// Object's natives work on any script value, so nearly every one first splits on whether it has an
// object or a primitive. Objects go to the tobject helpers or have their prototype chain walked,
// while primitives are answered from the class that primitive_class picks for them. Name
// conversions can run into script errors, which are passed on to the caller, so the point at which
// a name is converted is part of the behaviour. object_text builds the "[object Name]" form from a
// class's local name.
AvmString object_text(Context& cx, gc::Gc<Class> cls) {
  return AvmString::new_utf8(cx.mc, fmt::format("[object {}]", cls->name().local_name()));
}

// The class whose traits a primitive's properties come from: Boolean,
// String, or Number for both kinds of number.
gc::Gc<Class> primitive_class(Context& cx, const Value& value) {
  const SystemClassDefs& defs = cx.avm2.class_defs();
  if (value.is_bool()) return defs.boolean;
  if (value.is_string()) return defs.string;
  if (value.is_numeric()) return defs.number;
  // Reached by null and undefined, so callers must rule those out first; this ends in a fatal
  // error, not a script error.
  base::fatal("The receiver of an Object native is never undefined or null");
}

}  // namespace

Result<Value> _to_string(Context& cx, Value, std::span<const Value> args) {
  // The value to describe is the first argument; the receiver is ignored.
  const Value value = arg(args, 0);
  const SystemClassDefs& classes = cx.avm2.class_defs();
  if (value.is_object()) return Value(tobject::to_string(cx, value.as_object()));
  if (value.is_null()) return Value(object_text(cx, classes.null));
  if (value.is_undefined()) return Value(object_text(cx, classes.void_));
  if (value.is_bool()) return Value(object_text(cx, classes.boolean));
  if (value.is_string()) return Value(object_text(cx, classes.string));
  // Only numbers are left here, and integers are described with the Number class too.
  return Value(object_text(cx, classes.number));
}

Result<Value> is_prototype_of(Context& cx, Value receiver, std::span<const Value> args) {
  const Value value = arg(args, 0);
  if (!receiver.is_object() || value.is_null_or_undefined()) return Value(false);
  const Object target = receiver.as_object();
  // The walk begins at the value itself when it is an object, so an object counts as being on its
  // own chain. A primitive begins at the prototype that proto finds for it.
  std::optional<Object> p = value.is_object() ? std::optional<Object>(value.as_object()) : value.proto(cx);
  for (; p; p = (*p)->prototype())
    if (*p == target) return Value(true);
  return Value(false);
}

Result<Value> has_own_property(Context& cx, Value receiver, std::span<const Value> args) {
  // Converted before the receiver is looked at, so a failing conversion is reported for primitives
  // too.
  const AvmString name = OSTREL_TRY(arg(args, 0).coerce_to_string(cx));
  if (receiver.is_object()) return Value(OSTREL_TRY(tobject::has_own_property_string(cx, receiver.as_object(), name)));
  const gc::Gc<Class> cls = primitive_class(cx, receiver);
  // A primitive is asked only about the instance traits of its class, under the public name.
  return Value(cls->instance_vtable()->get_trait(cx.public_name(name)) != nullptr);
}

Result<Value> property_is_enumerable(Context& cx, Value receiver, std::span<const Value> args) {
  // A primitive receiver answers before the name is converted, so a conversion that would fail is
  // not run.
  if (receiver.is_primitive()) return Value(false);
  const AvmString name = OSTREL_TRY(arg(args, 0).coerce_to_string(cx));
  return Value(tobject::property_is_enumerable(cx, receiver.as_object(), name));
}

Result<Value> _set_property_is_enumerable(Context& cx, Value, std::span<const Value> args) {
  const Value target = arg(args, 0);
  const Value name_arg = arg(args, 1);
  // A name that is not a string is not converted; the common str_null string takes its place.
  const AvmString name = name_arg.is_string() ? name_arg.as_string() : cx.common().str_null();
  if (target.is_primitive()) {
    return std::unexpected(error_messages::make_reference_error(cx, error_messages::ReferenceErrorKind::CreateProperty,
                                                                cx.public_name(name), primitive_class(cx, target)));
  }
  tobject::set_local_property_is_enumerable(cx, target.as_object(), name, arg(args, 2).coerce_to_boolean());
  return Value();
}

Result<Value> call_handler(Context& cx, Value receiver, std::span<const Value> args) {
  const auto class_object = ClassObject::from(receiver);
  if (!class_object) base::fatal("A call handler's receiver is its class object");
  // Calling the class as a function constructs an instance with the same arguments.
  return ClassObject::construct(cx, *class_object, args);
}

Result<Value> construct(Context& cx, Value, std::span<const Value> args) {
  // The argument comes back as it is, with no wrapper: 5 stays 5. Null, undefined or no argument
  // gives a new empty object.
  if (!args.empty() && !args[0].is_null_or_undefined()) return args[0];
  return Value(ScriptObject::new_object(cx));
}

// Fails for every class it is given, naming that class in the error, so no instance comes into
// being.
Result<avm2::Object> refuse_instantiation(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return std::unexpected(
      error_messages::make_error_2012(cx, class_object->instance_class()->name().local_name().display()));
}

}  // namespace kestrune::avm2::globals::object
