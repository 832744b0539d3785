// The data every object kind shares and the operations on it.
#include <string>

#include "core/avm2/array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

// The derived traces below call this first; a kind that left it out would hide its slots, vtable,
// prototype and dynamic values from the collector.
void ObjectBase::trace(gc::Tracer& tracer) const {
  tracer.trace(slots_);
  tracer.trace(instance_class_);
  tracer.trace(vtable_);
  tracer.trace(prototype_);
  dynamic_.trace(tracer);
  bound_methods_.trace(tracer);
}

// The scopes are counted by capacity, not size, because that is what their allocation occupies.
void BoundMethod::trace(gc::Tracer& tracer) const {
  tracer.trace(method);
  tracer.trace(receiver);
  // Each closure keeps its own copy of the scopes it was made in.
  tracer.count_external(gc::allocator_size(scope.scopes().capacity() * sizeof(Scope)));
  tracer.trace(scope);
  tracer.trace(super_class_obj);
  tracer.trace(bound_class);
}

void FunctionObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  bound_.trace(tracer);
  tracer.trace(prototype_value_);
}

void ErrorObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  tracer.trace(message_);
  tracer.trace(stack_);
}

void NamespaceObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  tracer.trace(ns_);
  tracer.trace(prefix_);
}

void QNameObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  name_.trace(tracer);
}

// A set of several namespaces gives `empty`, a single one gives its URI, and a single entry for
// which only() has nothing gives nullopt. An empty set is fatal.
std::optional<AvmString> QNameObjectData::uri(AvmString empty) const {
  const NamespaceSet& set = name_.ns();
  if (set.len() == 0) base::fatal("Malformed multiname");
  if (set.len() > 1) return empty;
  const std::optional<Namespace> only = set.only();
  if (!only) return std::nullopt;
  return only->uri();
}

// Prefers the vtable of the first class object and falls back to the class's own while no class
// object exists.
gc::Gc<VTable> instance_vtable_of(gc::Gc<Class> cls) {
  if (cls->class_objects().empty()) return cls->instance_vtable();
  return cls->class_objects().front()->instance_vtable();
}

// Uses the prototype held by the Object class object when there is one, otherwise the one recorded
// in the class itself.
Object ScriptObject::new_object(Context& cx) {
  const gc::Gc<Class> object_class = cx.avm2.class_defs().object;
  std::optional<Object> prototype = object_class->prototype();
  if (auto class_object = ClassObject::of(object_class)) prototype = (*class_object)->class_prototype();
  return make(cx.mc, object_class, prototype);
}

// The vtable comes from the caller and is not derived from cls, so the two have to fit together.
// Without a class the object counts as an Object.
Object ScriptObject::custom_object(Context& cx, std::optional<gc::Gc<Class>> cls, std::optional<Object> prototype,
                                   gc::Gc<VTable> vtable) {
  return Object(ObjectKind::ScriptObject,
                PlainObjectData::make(cx.mc, cls ? *cls : cx.avm2.class_defs().object, vtable, prototype));
}

Result<Object> ScriptObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(ObjectKind::ScriptObject, instance_record(cx.mc, class_object));
}

// Replaces the table alone. Slots already stored stay as they are, so the new table must agree
// with their layout.
void ScriptObject::set_vtable(gc::Mutation& mc, Object o, gc::Gc<VTable> vtable) {
  gc::Gc<ObjectBase>::write(mc, o.ptr()).vtable_ = vtable;
}

Object ScriptObject::make(gc::Mutation& mc, gc::Gc<Class> cls, std::optional<Object> prototype) {
  return make_of_kind(mc, ObjectKind::ScriptObject, cls, prototype);
}

// The record is a PlainObjectData whatever the kind says, so pass a kind whose code expects no
// larger record.
Object ScriptObject::make_of_kind(gc::Mutation& mc, ObjectKind kind, gc::Gc<Class> cls,
                                  std::optional<Object> prototype) {
  return Object(kind, mc.make<PlainObjectData>(cls, prototype));
}

// Looks in the object's own map, then along the prototype chain, nearest first. A name that is not
// public, or has no local part, is an error; a plain miss is an empty optional, which leaves the
// caller to decide what a missing property means.
Result<std::optional<Value>> ScriptObject::get_dynamic_by_multiname(Context& cx, const Multiname& name,
                                                                    std::optional<Object> own,
                                                                    std::optional<Object> prototype,
                                                                    gc::Gc<Class> class_for_errors) {
  using error_messages::ReferenceErrorKind;
  if (!name.is_public_name()) {
    const auto kind = name.has_multiple_ns() ? ReferenceErrorKind::PropertyNotFoundNamespaceSet
                                             : ReferenceErrorKind::PropertyNotFound;
    return std::unexpected(error_messages::make_reference_error(cx, kind, name, class_for_errors));
  }
  // Has to come before the key is made, which dereferences the local name.
  if (!name.name()) {
    const auto kind = own ? ReferenceErrorKind::PropertyNotFoundNamespaceSet : ReferenceErrorKind::PropertyNotFound;
    return std::unexpected(error_messages::make_reference_error(cx, kind, name, class_for_errors));
  }
  const DynamicKey key = DynamicKey::from_name(*name.name());
  // The value is copied out and the borrow ends with this block, before any prototype's map is
  // opened.
  if (own) {
    auto map = (*own)->dynamic_values().borrow();
    if (const Value* v = map->get(key)) return std::optional<Value>(*v);
  }
  // One prototype's map is borrowed at a time; an Array prototype answers
  // index names from its elements first.
  for (std::optional<Object> p = prototype; p; p = (*p)->prototype()) {
    // A missing element falls through to the same prototype's dynamic map, then to the next
    // prototype.
    if (auto array = ArrayObject::from(*p))
      if (auto index = array_object::index_of_name(name))
        if (auto element = array_object::get_element(*array, *index)) return std::optional<Value>(*element);
    auto map = (*p)->dynamic_values().borrow();
    if (const Value* v = map->get(key)) return std::optional<Value>(*v);
  }
  return std::optional<Value>();
}

// Looks at the object's own map alone, not at prototypes or array elements. The check on the name
// also guards the dereference below.
bool ScriptObject::has_own_dynamic_property(Object o, const Multiname& name) {
  if (!name.is_public_plain_name()) return false;
  return o->dynamic_values().borrow()->contains_key(DynamicKey::from_name(*name.name()));
}

namespace {
// Callers rule out sealed classes beforehand, since this stops with a fatal error and not with one
// that script could catch.
void require_dynamic(Object o) {
  if (o->instance_class()->is_sealed()) base::fatal("String-named property write on an instance of a sealed class");
}
}  // namespace

void ScriptObject::set_dynamic_property(gc::Mutation& mc, Object o, AvmString name, Value value) {
  set_dynamic_property(mc, o, DynamicKey::from_name(name), value);
}

void ScriptObject::set_dynamic_property(gc::Mutation& mc, Object o, const DynamicKey& key, Value value) {
  require_dynamic(o);
  // insert_counted returns a nonzero amount when the map grew, and that is reported so the
  // collector takes the outside memory into account.
  if (const std::size_t grown = o->dynamic_values().borrow_mut(mc, o.ptr())->insert_counted(key, value))
    mc.add_external_debt(grown);
}

// nullopt means that there was no such property; a property holding undefined still comes back as
// a value.
std::optional<Value> ScriptObject::delete_dynamic_property(gc::Mutation& mc, Object o, AvmString name) {
  require_dynamic(o);
  auto removed = o->dynamic_values().borrow_mut(mc, o.ptr())->remove(DynamicKey::from_name(name));
  if (!removed) return std::nullopt;
  return removed->value;
}

// The list is made at the first binding and indexed by disp. Installing disp 5 in a new list makes
// six entries, the first five empty.
void ScriptObject::install_bound_method(gc::Mutation& mc, Object o, std::uint32_t disp, Object function) {
  auto list = o->bound_methods_.borrow_mut(mc, o.ptr());
  if (!*list) *list = std::make_unique<std::vector<std::optional<Object>>>();
  auto& methods = **list;
  if (disp >= methods.size()) methods.resize(disp + 1);
  methods[disp] = function;
}

void ScriptObject::set_prototype(gc::Mutation& mc, Object o, std::optional<Object> prototype) {
  gc::Gc<ObjectBase>::write(mc, o.ptr()).prototype_ = prototype;
}

// Returns 0 when no entry follows, the end mark of AVM2 enumeration.
std::uint32_t ScriptObject::next_index(gc::Mutation& mc, Object o, std::uint32_t last) {
  return o->dynamic_values().borrow_mut(mc, o.ptr())->next_index(last).value_or(0);
}

// An index without an entry gives null here, whereas value_at gives a default Value.
Value ScriptObject::key_at(Object o, std::uint32_t index) {
  auto map = o->dynamic_values().borrow();
  const DynamicMap::Entry* entry = map->entry_at(index);
  return entry ? entry->key.to_value() : Value::null();
}

Value ScriptObject::value_at(Object o, std::uint32_t index) {
  auto map = o->dynamic_values().borrow();
  const DynamicMap::Entry* entry = map->entry_at(index);
  return entry ? entry->value : Value();
}

// Public slots and constants come first, then the results of public getters, whatever order the
// traits have. Methods and accessors without a getter are left out. A getter that throws ends the
// call with its error, and the values gathered so far are dropped.
Result<std::vector<std::pair<AvmString, Value>>> ScriptObject::public_trait_values(Context& cx, Object o) {
  std::vector<std::pair<AvmString, Value>> out;
  std::vector<std::pair<AvmString, std::uint32_t>> getters;
  o->vtable()->resolved_traits().for_each([&](AvmString name, Namespace ns, const Property& p) {
    if (!ns.is_public()) return;
    if (p.kind == Property::Kind::Slot || p.kind == Property::Kind::ConstSlot)
      out.emplace_back(name, o->get_slot(p.id));
    else if (p.kind == Property::Kind::Virtual && p.getter) getters.emplace_back(name, *p.getter);
  });
  // Getters run after the walk: no borrow or iteration is live while script runs.
  for (const auto& [name, disp] : getters) out.emplace_back(name, OSTREL_TRY(Value(o).call_method(disp, {}, cx)));
  return out;
}

// Makes one plain object with a key and a value property per pair, in the order given. The
// prototype is the one recorded in the class, whereas new_object prefers the class object's.
std::vector<Object> ScriptObject::metadata_objects(Context& cx,
                                                   std::span<const std::pair<AvmString, AvmString>> items) {
  std::vector<Object> out;
  const auto object_class = cx.avm2.class_defs().object;
  for (const auto& [key, value] : items) {
    Object entry = make(cx.mc, object_class, object_class->prototype());
    set_dynamic_property(cx.mc, entry, cx.common().str_key(), Value(key));
    set_dynamic_property(cx.mc, entry, cx.common().str_value(), Value(value));
    out.push_back(entry);
  }
  return out;
}

std::vector<Object> ScriptObject::parameter_objects(Context& cx, const Method& method) {
  std::vector<Object> out;
  const auto object_class = cx.avm2.class_defs().object;
  for (const ParamInfo& param : method.params()) {
    Object entry = make(cx.mc, object_class, object_class->prototype());
    // A parameter without a declared type is reported as "*".
    const AvmString type = param.type ? param.type->to_qualified_name(cx.mc) : cx.common().ascii_char('*');
    set_dynamic_property(cx.mc, entry, cx.common().str_type(), Value(type));
    set_dynamic_property(cx.mc, entry, cx.common().str_optional(), Value(param.has_default()));
    out.push_back(entry);
  }
  return out;
}

}  // namespace kestrune::avm2

namespace kestrune::avm2 {

void Object::trace(gc::Tracer& tracer) const { tracer.trace(ptr_); }

Object::operator Avm2ObjectHandle() const { return Avm2ObjectHandle(static_cast<std::uint8_t>(kind_), ptr_); }

// The reverse of the conversion above. The tag is cast to a kind unchecked, so the handle must
// have been made from an Object.
Object Object::from_handle(Avm2ObjectHandle handle) {
  return Object(static_cast<ObjectKind>(handle.tag()), handle.record().cast<ObjectBase>());
}

std::optional<Object> Object::from_handle(const std::optional<Avm2ObjectHandle>& handle) {
  if (!handle) return std::nullopt;
  return from_handle(*handle);
}

// The kind is kept beside the weak pointer so that upgrade can rebuild the Object; upgrade gives
// nullopt once the record is gone.
ObjectWeak::ObjectWeak(gc::Mutation& mc, Object object) : kind_(object.kind()), ptr_(object.ptr().downgrade(mc)) {}

std::optional<Object> ObjectWeak::upgrade(const gc::Mutation& mc) const {
  auto strong = ptr_.upgrade(mc);
  if (!strong) return std::nullopt;
  return Object(kind_, *strong);
}

// The tag decides which member may be read. Values other than strings and objects refer to nothing
// that needs tracing.
void Value::trace(gc::Tracer& tracer) const {
  if (tag_ == ValueTag::String) tracer.trace(s_);
  else if (is_object()) tracer.trace(o_);
}

}  // namespace kestrune::avm2
