// Superclass member access.
#include "core/avm2/super_access.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/function.hpp"

namespace kestrune::avm2::super_access {

namespace {

using error_messages::ReferenceErrorKind;

// What a lookup in the superclass found. A null property means no such trait; the vtable is kept
// because the property's method ids count in that table, and the class is there for error
// messages.
struct Found {
  const Property* property;
  gc::Gc<VTable> vtable;
  gc::Gc<Class> cls;
};

// The class object's instance vtable, not its definition's: only the class
// object's entries carry the scopes their methods run in.
Found lookup(ClassObject super_class, const Multiname& name) {
  const auto cls = super_class->inner_class();
  const auto vtable = super_class->instance_vtable();
  // Attribute names are not matched against traits, so they end in the callers' not-found errors.
  return {name.is_attribute() ? nullptr : vtable->get_trait(name), vtable, cls};
}

// The id comes from a property of the same vtable, so a missing entry is a broken invariant and
// not a script error.
const ClassBoundMethod& entry_of(const Found& f, std::uint32_t disp) {
  const ClassBoundMethod* entry = f.vtable->method_entry(disp);
  if (!entry) base::fatal("Method should exist");
  return *entry;
}

// Scope and superclass object come from the entry and not from the receiver's class, so the method
// runs as its defining class set it up even when a subclass overrides it.
Result<Value> run_entry(Context& cx, const ClassBoundMethod& entry, Value receiver, std::span<const Value> args) {
  if (!entry.scope) base::fatal("Scope should exists here");
  return function::exec(cx, function::CallTarget{entry.method, *entry.scope, entry.super_class_obj}, receiver, args);
}

// The id was found in the superclass's vtable but indexes the receiver's slots, which relies on a
// subclass keeping the ids of inherited slots.
Value slot_of(const Value& receiver, std::uint32_t id) {
  if (!receiver.is_object()) base::fatal("Slot read on a primitive value");
  return receiver.as_object()->get_slot(id);
}

}  // namespace

// Reads a slot from the receiver, runs a getter on it, or wraps a method in a function object,
// depending on the kind of trait.
Result<Value> get_super(Context& cx, ClassObject super_class, const Multiname& name, Value receiver) {
  const Found f = lookup(super_class, name);
  if (!f.property)
    return std::unexpected(error_messages::make_reference_error(cx, ReferenceErrorKind::PropertyNotFound, name, f.cls));
  switch (f.property->kind) {
    case Property::Kind::Slot:
    case Property::Kind::ConstSlot: return slot_of(receiver, f.property->id);
    case Property::Kind::Method: {
      const ClassBoundMethod& entry = entry_of(f, f.property->id);
      if (!entry.scope) base::fatal("Scope should exists here");
      // The method is not run here: the function object carries the receiver, scope and superclass
      // object for a later call.
      return Value(function_from_method(
          cx, BoundMethod{entry.method, receiver, *entry.scope, entry.super_class_obj, entry.bound_class}));
    }
    case Property::Kind::Virtual:
      if (!f.property->getter)
        return std::unexpected(
            error_messages::make_reference_error(cx, ReferenceErrorKind::ReadWriteOnly, name, f.cls));
      return run_entry(cx, entry_of(f, *f.property->getter), receiver, {});
  }
  base::fatal("internal error: entered unreachable code");
}

// A method entry is run directly, without making a function object first. For slots and getters
// the value is fetched and then called with the same receiver.
Result<Value> call_super(Context& cx, ClassObject super_class, const Multiname& name, Value receiver,
                         std::span<const Value> args) {
  const Found f = lookup(super_class, name);
  if (!f.property) return std::unexpected(error_messages::make_error_1070(cx, name, f.cls));
  switch (f.property->kind) {
    case Property::Kind::Slot:
    case Property::Kind::ConstSlot: return slot_of(receiver, f.property->id).call(receiver, args, cx);
    case Property::Kind::Method: return run_entry(cx, entry_of(f, f.property->id), receiver, args);
    case Property::Kind::Virtual: {
      if (!f.property->getter)
        return std::unexpected(
            error_messages::make_reference_error(cx, ReferenceErrorKind::ReadWriteOnly, name, f.cls));
      // Two calls in order: the getter without arguments, then its result with the caller's
      // arguments. An error in the getter ends it before the second call.
      Value callee = OSTREL_TRY(run_entry(cx, entry_of(f, *f.property->getter), receiver, {}));
      return callee.call(receiver, args, cx);
    }
  }
  base::fatal("internal error: entered unreachable code");
}

// A name without a trait is an error even if the receiver is dynamic: no property is created
// through super.
Result<void> set_super(Context& cx, ClassObject super_class, const Multiname& name, Value value, Value receiver) {
  const Found f = lookup(super_class, name);
  if (!f.property)
    return std::unexpected(error_messages::make_reference_error(cx, ReferenceErrorKind::CreateProperty, name, f.cls));
  // Shared by constant slots and by accessors that have no setter.
  auto read_only = [&]() -> Result<void> {
    // Read-only writes fail only inside class-side initialisers; elsewhere
    // they are dropped.
    if (cx.association_flag)
      return std::unexpected(error_messages::make_reference_error(cx, ReferenceErrorKind::WriteReadOnly, name, f.cls));
    return {};
  };
  switch (f.property->kind) {
    case Property::Kind::Slot: {
      if (!receiver.is_object()) base::fatal("Slot write on a primitive value");
      // Coercion uses the slot's type in the receiver's vtable and may fail, so it comes before
      // the store; on an error the slot keeps its old value.
      Value coerced = OSTREL_TRY(VTable::coerce_slot_value(cx, receiver.vtable(cx), f.property->id, value));
      ScriptObject::set_slot(cx.mc, receiver.as_object(), f.property->id, coerced);
      return {};
    }
    case Property::Kind::ConstSlot: return read_only();
    case Property::Kind::Method:
      return std::unexpected(error_messages::make_reference_error(cx, ReferenceErrorKind::AssignToMethod, name, f.cls));
    case Property::Kind::Virtual: {
      if (!f.property->setter) return read_only();
      const Value args[] = {value};
      // The setter's return value is dropped; just its error is passed on.
      OSTREL_TRY(run_entry(cx, entry_of(f, *f.property->setter), receiver, args));
      return {};
    }
  }
  base::fatal("internal error: entered unreachable code");
}

}  // namespace kestrune::avm2::super_access
