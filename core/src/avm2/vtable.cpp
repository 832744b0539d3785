// Vtables built by hand and the coercion of values stored into slots.
#include "core/avm2/vtable.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

void ClassBoundMethod::trace(gc::Tracer& tracer) const {
  tracer.trace(method);
  tracer.trace(scope);
  tracer.trace(super_class_obj);
  tracer.trace(bound_class);
}

void VTable::trace(gc::Tracer& tracer) const {
  resolved_traits_.trace(tracer);
  tracer.trace(method_table_);
  tracer.trace(default_slots_);
  tracer.trace(slot_classes_);
}

std::uint32_t VTable::add_slot(AvmString name, Namespace ns, PropertyClass type, Value initial, bool is_const) {
  const auto id = static_cast<std::uint32_t>(default_slots_.size());
  default_slots_.push_back(initial);
  slot_classes_.push_back(std::move(type));
  resolved_traits_.insert(name, ns, is_const ? Property::const_slot(id) : Property::slot(id));
  return id;
}

std::uint32_t VTable::add_method(AvmString name, Namespace ns, ClassBoundMethod entry) {
  const auto disp = static_cast<std::uint32_t>(method_table_.size());
  method_table_.push_back(std::move(entry));
  resolved_traits_.insert(name, ns, Property::method(disp));
  return disp;
}

void VTable::add_accessor(AvmString name, Namespace ns, std::optional<ClassBoundMethod> getter,
                          std::optional<ClassBoundMethod> setter) {
  std::optional<std::uint32_t> get, set;
  if (getter) {
    get = static_cast<std::uint32_t>(method_table_.size());
    method_table_.push_back(std::move(*getter));
  }
  if (setter) {
    set = static_cast<std::uint32_t>(method_table_.size());
    method_table_.push_back(std::move(*setter));
  }
  resolved_traits_.insert(name, ns, Property::accessor(get, set));
}

Result<Value> VTable::coerce_slot_value(Context& cx, std::uint32_t slot, Value value) const {
  if (slot >= slot_classes_.size()) base::fatal("Slot index out of bounds");
  const PropertyClass& type = slot_classes_[slot];
  switch (type.kind) {
    case PropertyClass::Kind::Any: return value;
    case PropertyClass::Kind::Number: return Value(OSTREL_TRY(value.as_f64(cx)));
    case PropertyClass::Kind::Int: return Value(OSTREL_TRY(value.coerce_to_i32(cx)));
    case PropertyClass::Kind::Uint: return Value::from_u32(OSTREL_TRY(value.coerce_to_u32(cx)));
    case PropertyClass::Kind::Boolean: return Value(value.coerce_to_boolean());
    case PropertyClass::Kind::String:
      if (value.is_null_or_undefined()) return Value::null();
      return Value(OSTREL_TRY(value.coerce_to_string(cx)));
    case PropertyClass::Kind::Class: {
      if (value.is_null_or_undefined()) return Value::null();
      if (value.is_object() && value.as_object()->instance_class()->has_class_in_chain(*type.cls)) return value;
      return std::unexpected(error_messages::make_error_1034(cx, value, *type.cls));
    }
  }
  return value;
}

void Class::trace(gc::Tracer& tracer) const {
  tracer.trace(name_);
  tracer.trace(super_class_);
  tracer.trace(instance_vtable_);
  tracer.trace(prototype_);
  tracer.trace(instance_init_);
}

bool Class::has_class_in_chain(gc::Gc<Class> other) const {
  for (const Class* c = this; c; c = c->super_class_ ? c->super_class_->get() : nullptr)
    if (c == other.get()) return true;
  return false;
}

}  // namespace kestrune::avm2
