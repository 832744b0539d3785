// Object natives on class and prototype relations.
#include "core/avm2/globals/object.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/tobject.hpp"

namespace kestrune::avm2::globals::object {

namespace {

AvmString object_text(Context& cx, const std::optional<gc::Gc<Class>>& cls) {
  if (!cls) base::fatal("called `Option::unwrap()` on a `None` value");
  return AvmString::new_utf8(cx.mc, fmt::format("[object {}]", (*cls)->name().local_name()));
}

}  // namespace

Result<Value> _to_string(Context& cx, Value, std::span<const Value> args) {
  const Value value = args.empty() ? Value::undefined() : args[0];
  const RoleClasses& classes = cx.avm2.roles;
  if (value.is_object()) return Value(tobject::to_string(cx, value.as_object()));
  if (value.is_null()) return Value(object_text(cx, classes.null_class));
  if (value.is_undefined()) return Value(object_text(cx, classes.void_class));
  if (value.is_bool()) return Value(object_text(cx, classes.boolean));
  if (value.is_string()) return Value(object_text(cx, classes.string));
  return Value(object_text(cx, classes.number));
}

Result<Value> is_prototype_of(Context& cx, Value receiver, std::span<const Value> args) {
  const Value value = args.empty() ? Value::undefined() : args[0];
  if (!receiver.is_object() || value.is_null_or_undefined()) return Value(false);
  const Object target = receiver.as_object();
  std::optional<Object> p = value.is_object() ? std::optional<Object>(value.as_object()) : value.proto(cx);
  for (; p; p = (*p)->prototype())
    if (*p == target) return Value(true);
  return Value(false);
}

Result<avm2::Object> refuse_instantiation(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return std::unexpected(error_messages::make_error_2012(cx, class_object->instance_class()->name().local_name().display()));
}

}  // namespace kestrune::avm2::globals::object
