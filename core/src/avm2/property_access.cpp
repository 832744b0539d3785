// Reading, writing, calling, constructing and deleting properties of any
// value: the vtable's traits first, then the object's own operation or, for
// a primitive, the prototype chain of its class. Primitives are never boxed.
#include <span>

#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/tobject.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

namespace {

using error_messages::ReferenceErrorKind;

bool is_xml(const Value& v) { return v.is_kind(ObjectKind::XmlObject) || v.is_kind(ObjectKind::XmlListObject); }

// The trait a name resolves to in the value's vtable; attribute names never
// resolve. On XML objects a method does not hide a public name from Get, Set
// and Delete (`hide_xml_methods`), so that "name" reaches the child elements.
const Property* find_trait(const Value& v, const Multiname& name, Context& cx, bool hide_xml_methods,
                           LookupCache* cache = nullptr) {
  if (name.is_attribute()) return nullptr;
  const gc::Gc<VTable> vtable = v.vtable(cx);
  const Property* p = cache ? vtable->get_trait(name, *cache) : vtable->get_trait(name);
  // Only a method is hidden, and only when the name includes a public namespace; slots and
  // accessors are still found. Null sends the caller down its path for names without a trait.
  if (p && hide_xml_methods && p->kind == Property::Kind::Method && is_xml(v) && name.ns().contains_public_namespace())
    return nullptr;
  return p;
}

// The error names the value's class, so the value must not be undefined or null: instance_class
// stops the program on those.
Error reference_error(Context& cx, ReferenceErrorKind kind, const Multiname& name, const Value& v) {
  return error_messages::make_reference_error(cx, kind, name, v.instance_class(cx));
}

// Ids come from a trait of the same vtable or from a fixed constant, so a missing entry is a
// broken invariant and not a script error.
const ClassBoundMethod& method_entry(const Value& v, std::uint32_t disp, Context& cx) {
  const ClassBoundMethod* entry = v.vtable(cx)->method_entry(disp);
  if (!entry) base::fatal("Method should exist");
  return *entry;
}

// A function object binding the method of a disp id to the value: cached on
// objects, new for primitives.
Object bound_method(const Value& v, std::uint32_t disp, Context& cx) {
  if (v.is_object()) {
    // Reading the same method twice from one object gives the same function object, so a strict
    // comparison of the two in script holds.
    if (auto cached = v.as_object()->get_bound_method(disp)) return *cached;
  }
  const ClassBoundMethod& entry = method_entry(v, disp, cx);
  if (!entry.scope) base::fatal("Scope should exists here");
  FunctionObject f = function_from_method(
      cx, BoundMethod{entry.method, v, *entry.scope, entry.super_class_obj, entry.bound_class});
  if (v.is_object()) ScriptObject::install_bound_method(cx.mc, v.as_object(), disp, f);
  return f;
}

// Looks a name up on the prototype chain of a primitive's class.
Result<std::optional<Value>> primitive_lookup(const Value& v, const Multiname& name, Context& cx) {
  // A primitive has no properties of its own, so the search starts at its class's prototype. When
  // nothing is found each caller decides: get_property raises an error, while call_property and
  // construct_prop go on with undefined.
  return ScriptObject::get_dynamic_by_multiname(cx, name, std::nullopt, v.proto(cx), v.instance_class(cx));
}

// Constructs a value already fetched. Function objects go back through Value::construct, which
// sends only non-functions here, so the two do not call each other without end.
Result<Value> construct_fetched(Context& cx, const Value& callee, std::span<const Value> args, bool from_slot) {
  if (auto class_object = ClassObject::from(callee)) return ClassObject::construct(cx, *class_object, args);
  if (callee.is_kind(ObjectKind::FunctionObject)) return callee.construct(args, cx);
  // Inside an initializer, SWF version 10 or lower gets error 1115 for a callee read from a slot.
  // Version 11, or a callee found another way, gets the general error below.
  if (from_slot && cx.in_initializer && calling_swf_version(cx.avm2) <= 10)
    return std::unexpected(error_messages::make_error_1115(cx, "value"));
  return std::unexpected(error::make_error(cx, ErrorId::ConstructOfNonConstructor));
}

}  // namespace

gc::Gc<Class> Value::instance_class(Context& cx) const {
  const SystemClassDefs& classes = cx.avm2.class_defs();
  switch (tag_) {
    case ValueTag::Undefined:
    case ValueTag::Null:
      // Callers must turn away undefined and null before a property operation, since reaching this
      // point stops the program instead of raising a script error.
      base::fatal("internal error: entered unreachable code: Should not have Undefined or Null in `vtable`");
    case ValueTag::Bool: return classes.boolean;
    case ValueTag::Number:
    // Integer is only another storage form here: 1 and 1.5 both use the Number class and its
    // traits.
    case ValueTag::Integer: return classes.number;
    case ValueTag::String: return classes.string;
    default: return as_object()->instance_class();
  }
}

gc::Gc<VTable> Value::vtable(Context& cx) const {
  if (is_object()) return as_object()->vtable();
  // A primitive's methods run with the scopes of its class object's vtable.
  const gc::Gc<Class> cls = instance_class(cx);
  if (auto class_object = ClassObject::of(cls)) return (*class_object)->instance_vtable();
  // A class without a registered class object still answers lookups from its definition's vtable,
  // but running a method also needs an entry that has a scope.
  return cls->instance_vtable();
}

std::optional<Object> Value::proto(Context& cx) const {
  if (is_object()) return as_object()->prototype();
  return instance_class(cx)->prototype();
}

Result<Value> Value::get_property(const Multiname& name, Context& cx, LookupCache* cache) const {
  const Property* p = find_trait(*this, name, cx, true, cache);
  if (!p) {
    if (is_object()) return tobject::get_property_local(cx, as_object(), name);
    auto found = OSTREL_TRY(primitive_lookup(*this, name, cx));
    if (found) return *found;
    return std::unexpected(reference_error(cx, ReferenceErrorKind::PropertyNotFound, name, *this));
  }
  switch (p->kind) {
    case Property::Kind::Slot:
    case Property::Kind::ConstSlot:
      // Slots live in an object's storage, which a primitive lacks, so a slot trait here means the
      // class tables are wrong.
      if (!is_object()) base::fatal("Slot read on a primitive value");
      return as_object()->get_slot(p->id);
    // The function object carries this value as its receiver, so a method can be stored first and
    // called later.
    case Property::Kind::Method: return Value(bound_method(*this, p->id, cx));
    case Property::Kind::Virtual:
      if (p->getter) return call_method(*p->getter, {}, cx);
      // Reading an accessor that has only a setter is an error and does not give undefined.
      return std::unexpected(reference_error(cx, ReferenceErrorKind::ReadWriteOnly, name, *this));
  }
  base::fatal("internal error: entered unreachable code");
}

namespace {

// Shared by set_property and init_property. With init set, a const slot may be written, and
// methods of XML objects are not hidden from the name.
Result<void> write_property(const Value& self, const Multiname& name, Value value, Context& cx, bool init,
                            LookupCache* cache = nullptr) {
  const Property* p = find_trait(self, name, cx, !init, cache);
  if (!p) {
    if (self.is_object()) return tobject::set_property_local(cx, self.as_object(), name, value);
    // A primitive cannot hold new properties, so the write fails without looking at the prototype
    // chain.
    return std::unexpected(reference_error(cx, ReferenceErrorKind::CreateProperty, name, self));
  }
  switch (p->kind) {
    case Property::Kind::ConstSlot:
      if (!init) return std::unexpected(reference_error(cx, ReferenceErrorKind::WriteReadOnly, name, self));
      // On init a const slot shares the code of a plain slot, so it gets the same coercion to the
      // slot's type.
      [[fallthrough]];
    case Property::Kind::Slot: {
      if (!self.is_object()) base::fatal("Slot write on a primitive value");
      // Coercion comes before the store: if it fails, the error returns and the slot keeps its old
      // value.
      Value coerced = OSTREL_TRY(VTable::coerce_slot_value(cx, self.vtable(cx), p->id, value));
      ScriptObject::set_slot(cx.mc, self.as_object(), p->id, coerced);
      return {};
    }
    case Property::Kind::Method:
      return std::unexpected(reference_error(cx, ReferenceErrorKind::AssignToMethod, name, self));
    case Property::Kind::Virtual:
      if (!p->setter) return std::unexpected(reference_error(cx, ReferenceErrorKind::WriteReadOnly, name, self));
      {
        const Value args[] = {value};
        // The setter's return value is dropped; only an error travels back.
        OSTREL_TRY(self.call_method(*p->setter, args, cx));
      }
      return {};
  }
  base::fatal("internal error: entered unreachable code");
}

}  // namespace

Result<void> Value::set_property(const Multiname& name, Value value, Context& cx, LookupCache* cache) const {
  return write_property(*this, name, value, cx, false, cache);
}

Result<void> Value::init_property(const Multiname& name, Value value, Context& cx) const {
  return write_property(*this, name, value, cx, true);
}

Result<Value> Value::call_property(const Multiname& name, std::span<const Value> args, Context& cx,
                                   LookupCache* cache) const {
  // XML methods stay visible here, unlike in get_property: for an XML value x, x.name() calls the
  // method while x.name reaches the child elements.
  const Property* p = find_trait(*this, name, cx, false, cache);
  if (!p) {
    if (is_object()) return tobject::call_property_local(cx, as_object(), name, args);
    auto found = OSTREL_TRY(primitive_lookup(*this, name, cx));
    // A name that is not found becomes undefined and is then called, so the script gets error 1006
    // from call and not a property-not-found error.
    return found.value_or(Value()).call(*this, args, cx);
  }
  switch (p->kind) {
    case Property::Kind::Method: return call_method(p->id, args, cx);
    case Property::Kind::Virtual: {
      if (!p->getter) return std::unexpected(reference_error(cx, ReferenceErrorKind::ReadWriteOnly, name, *this));
      Value callee = OSTREL_TRY(call_method(*p->getter, {}, cx));
      // The getter runs without arguments; the call's arguments go to the function it returned,
      // with this value offered as receiver.
      return callee.call(*this, args, cx);
    }
    case Property::Kind::Slot:
    case Property::Kind::ConstSlot:
      if (!is_object()) base::fatal("Slot read on a primitive value");
      return as_object()->get_slot(p->id).call(*this, args, cx);
  }
  base::fatal("internal error: entered unreachable code");
}

// Runs a method by its dispatch id with no name lookup. Accessors use it for their getters and
// setters.
Result<Value> Value::call_method(std::uint32_t disp, std::span<const Value> args, Context& cx) const {
  if (is_object()) {
    if (auto cached = as_object()->get_bound_method(disp)) return Value(*cached).call(*this, args, cx);
  }
  const ClassBoundMethod& entry = method_entry(*this, disp, cx);
  // Such a method needs its own function object while it runs, and only the path through call
  // hands one to exec. On an object, bound_method also caches it, so the next call takes the
  // branch above. Other methods run below without creating a function object.
  if (entry.method->needs_arguments()) return Value(bound_method(*this, disp, cx)).call(*this, args, cx);
  if (!entry.scope) base::fatal("Scope should exists here");
  return function::exec(cx, function::CallTarget{entry.method, *entry.scope, entry.super_class_obj}, *this, args);
}

Result<Value> Value::call(Value receiver, std::span<const Value> args, Context& cx) const {
  // A class object called like a function gets only the arguments; the receiver is not passed on.
  if (auto class_object = ClassObject::from(*this)) return ClassObject::call(cx, *class_object, args);
  if (auto function = FunctionObject::from(*this)) {
    const BoundMethod& bound = function.value()->bound();
    return function::exec(cx, bound, function::receiver_for(bound, receiver), args, Object(*function));
  }
  // Anything else, such as undefined or a number, is not callable.
  return std::unexpected(error_messages::make_error_1006(cx));
}

Result<Value> Value::construct_prop(const Multiname& name, std::span<const Value> args, Context& cx) const {
  // Methods are not hidden even on XML objects, so constructing one ends in error 1064 below
  // instead of a search of the child elements.
  const Property* p = find_trait(*this, name, cx, false);
  Value callee;
  bool from_slot = false;
  if (!p) {
    if (is_object()) {
      callee = OSTREL_TRY(tobject::get_property_local(cx, as_object(), name));
    } else {
      callee = OSTREL_TRY(primitive_lookup(*this, name, cx)).value_or(Value());
    }
  } else {
    switch (p->kind) {
      case Property::Kind::Method:
        return std::unexpected(
            error_messages::make_error_1064(cx, method_entry(*this, p->id, cx).method->display_name()));
      case Property::Kind::Virtual:
        if (!p->getter) return std::unexpected(reference_error(cx, ReferenceErrorKind::ReadWriteOnly, name, *this));
        callee = OSTREL_TRY(call_method(*p->getter, {}, cx));
        break;
      case Property::Kind::Slot:
      case Property::Kind::ConstSlot:
        if (!is_object()) base::fatal("Slot read on a primitive value");
        callee = as_object()->get_slot(p->id);
        // Only this branch sets the flag, which lets construct_fetched choose error 1115.
        from_slot = true;
        break;
    }
  }
  return construct_fetched(cx, callee, args, from_slot);
}

Result<Value> Value::construct(std::span<const Value> args, Context& cx) const {
  auto function = FunctionObject::from(*this);
  if (!function) return construct_fetched(cx, *this, args, false);
  const BoundMethod& bound = function.value()->bound();
  // A function bound to a class is a method, and constructing it gives the same error as
  // construct_prop gives for a method trait.
  if (bound.bound_class) return std::unexpected(error_messages::make_error_1064(cx, bound.method->display_name()));
  const gc::Gc<Class> object_class = cx.avm2.class_defs().object;
  std::optional<Object> prototype = function.value()->prototype_value();
  if (!prototype) {
    prototype = object_class->prototype();
    // Object's prototype is stored on the function, so later instances share it and is_instance_of
    // can find it. While a function has no prototype, is_instance_of answers false for it.
    if (prototype) FunctionObjectData::set_prototype_value(cx.mc, function->ptr, *prototype);
  }
  Object instance = ScriptObject::make(cx.mc, object_class, prototype);
  // A receiver already bound to the function takes the place of the new instance as this.
  Value result = OSTREL_TRY(function::exec(cx, bound, bound.receiver.value_or(Value(instance)), args));
  // As in ECMAScript, a returned object replaces the new instance; a function that returns 5 or
  // undefined still yields the instance.
  if (result.is_object()) return result;
  return Value(instance);
}

Result<bool> Value::delete_property(const Multiname& name, Context& cx) const {
  if (!is_object()) return std::unexpected(reference_error(cx, ReferenceErrorKind::DeleteProperty, name, *this));
  // Traits cannot be deleted, and the answer is false, not an error. A public name that matches an
  // XML method passes this check and reaches the child elements.
  if (find_trait(*this, name, cx, true)) return false;
  // A sealed class answers false here for names without a trait too, before the object's own
  // delete operation is asked.
  if (as_object()->instance_class()->is_sealed()) return false;
  return tobject::delete_property_local(cx, as_object(), name);
}

// Unlike find_trait with hiding on, this counts the methods of XML objects as present.
bool Value::has_trait(const Multiname& name, Context& cx, LookupCache* cache) const {
  if (name.is_attribute()) return false;
  const gc::Gc<VTable> table = vtable(cx);
  return (cache ? table->get_trait(name, *cache) : table->get_trait(name)) != nullptr;
}

// The type must be a class or function object; another kind stops the program.
Result<bool> Value::is_instance_of(Object type, Context& cx) const {
  std::optional<Object> target;
  if (auto class_object = ClassObject::from(type)) target = (*class_object)->class_prototype();
  else if (auto function = FunctionObject::from(type)) target = function.value()->prototype_value();
  else base::fatal("Object must be either ClassObject or FunctionObject");
  if (!target) return false;
  // The walk starts at the value's prototype and not at the value, so a prototype object does not
  // match merely by being the target itself.
  for (std::optional<Object> p = proto(cx); p; p = (*p)->prototype())
    if (*p == *target) return true;
  return false;
}

Result<Value> Value::get_public_property(AvmString name, Context& cx) const {
  return get_property(cx.public_name(name), cx);
}

Result<bool> Value::has_public_property(AvmString name, Context& cx) const {
  const Multiname public_name = cx.public_name(name);
  // An object is asked first, then its prototypes. For a primitive only the prototype objects are
  // asked, not the traits of its own class.
  std::optional<Object> start = is_object() ? std::optional<Object>(as_object()) : proto(cx);
  for (std::optional<Object> p = start; p; p = (*p)->prototype())
    if (tobject::has_own_property(cx, *p, public_name)) return true;
  return false;
}

Result<Value> Value::call_public_method(AvmString name, std::span<const Value> args, Context& cx) const {
  return call_property(cx.public_name(name), args, cx);
}

}  // namespace kestrune::avm2
