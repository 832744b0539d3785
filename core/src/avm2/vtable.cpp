// Vtables built by hand and the coercion of values stored into slots.
#include "core/avm2/vtable.hpp"

#include <atomic>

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

std::atomic<std::uint64_t> VTable::shapes_given_{0};

// fetch_add returns the count before the addition, so the first shape handed out is 1 and the
// counter's starting 0 is not given to a table. Relaxed order is enough because callers need only
// distinct numbers, not ordering of other memory.
std::uint64_t VTable::new_shape() { return shapes_given_.fetch_add(1, std::memory_order_relaxed) + 1; }

std::size_t VTable::external_bytes() const { return resolved_traits_.allocated_bytes() + list_bytes(); }

// Works from capacity rather than size, since a vector holds its spare room too. Each list goes
// through allocator_size on its own because each is a separate allocation.
std::size_t VTable::list_bytes() const {
  const auto bytes = [](std::size_t count, std::size_t size) { return gc::allocator_size(count * size); };
  return bytes(method_table_.capacity(), sizeof(ClassBoundMethod)) + bytes(default_slots_.capacity(), sizeof(Value)) +
         bytes(slot_classes_.capacity(), sizeof(PropertyClass));
}

void VTable::trace(gc::Tracer& tracer) const {
  // Counts only the three vectors. The trait table, which external_bytes() would include as well,
  // is handed to trace_counting below.
  tracer.count_external(list_bytes());
  tracer.trace(protected_namespace_);
  resolved_traits_.trace_counting(tracer);
  for (const auto& [id, list] : slot_metadata_) tracer.trace(list);
  for (const auto& [id, list] : disp_metadata_) tracer.trace(list);
  tracer.trace(method_table_);
  tracer.trace(default_slots_);
  tracer.trace(slot_classes_);
  tracer.trace(scope_);
  tracer.trace(slot_files_.unit);
}

// The reference points into slot_classes_, so it must not be kept across add_slot, which can move
// the vector, or set_slot_class, which overwrites the entry.
const PropertyClass& VTable::slot_class(std::uint32_t slot) const {
  if (slot >= slot_classes_.size()) base::fatal("Slot index out of bounds");
  return slot_classes_[slot];
}

// Null means the slot carries no metadata. Builder::fill makes an entry only for a trait whose
// metadata is not empty, and a subclass's table starts with copies of its superclass's entries.
const std::vector<Metadata>* VTable::slot_metadata(std::uint32_t slot) const {
  auto it = slot_metadata_.find(slot);
  return it == slot_metadata_.end() ? nullptr : &it->second;
}

const std::vector<Metadata>* VTable::disp_metadata(std::uint32_t disp) const {
  auto it = disp_metadata_.find(disp);
  return it == disp_metadata_.end() ? nullptr : &it->second;
}

void VTable::set_slot_class(gc::Mutation& mc, gc::Gc<VTable> vtable, std::uint32_t slot, PropertyClass cls) {
  if (slot >= vtable->slot_classes_.size()) base::fatal("Slot index out of bounds");
  // The table is a collected object that may now point to another class, so the store goes through
  // Gc::write and not through a plain reference.
  gc::Gc<VTable>::write(mc, vtable).slot_classes_[slot] = std::move(cls);
}

void VTable::replace_scopes_with(gc::Mutation& mc, gc::Gc<VTable> vtable, const ScopeChain& scope) {
  VTable& v = gc::Gc<VTable>::write(mc, vtable);
  // Entries copied from a superclass get the new scope too. They are this table's own copies, so
  // the superclass's table keeps its scopes.
  for (ClassBoundMethod& entry : v.method_table_) entry.scope = scope;
  v.scope_ = scope;
}

// The new id is the slot count before the push: with three slots present it is 3. default_slots_
// and slot_classes_ are both indexed by that id, so they must grow together.
std::uint32_t VTable::add_slot(AvmString name, Namespace ns, PropertyClass type, Value initial, bool is_const) {
  const auto id = static_cast<std::uint32_t>(default_slots_.size());
  default_slots_.push_back(initial);
  slot_classes_.push_back(std::move(type));
  resolved_traits_.insert(name, ns, is_const ? Property::const_slot(id) : Property::slot(id));
  traits_changed();
  return id;
}

// Always appends an entry, even if the name already resolves to a method. Builder::fill differs:
// it overwrites the found entry so that its id stays the same.
std::uint32_t VTable::add_method(AvmString name, Namespace ns, ClassBoundMethod entry) {
  const auto disp = static_cast<std::uint32_t>(method_table_.size());
  method_table_.push_back(std::move(entry));
  resolved_traits_.insert(name, ns, Property::method(disp));
  traits_changed();
  return disp;
}

// With five methods in the table and both halves given, the getter takes 5 and the setter 6. A
// half that is not given leaves its id empty, and one property under the name holds both.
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
  traits_changed();
}

// Converts a value to the slot's declared type and returns it without storing it. A conversion
// that fails returns its error to the caller through OSTREL_TRY. The slot's type can change here,
// from a class name to the class it resolves to.
Result<Value> VTable::coerce_slot_value(Context& cx, gc::Gc<VTable> vtable, std::uint32_t slot, Value value) {
  const PropertyClass& type = vtable->slot_class(slot);
  switch (type.kind) {
    case PropertyClass::Kind::Any: return value;
    case PropertyClass::Kind::Number: return Value(OSTREL_TRY(value.as_f64(cx)));
    case PropertyClass::Kind::Int: return Value(OSTREL_TRY(value.coerce_to_i32(cx)));
    case PropertyClass::Kind::Uint: return Value::from_u32(OSTREL_TRY(value.coerce_to_u32(cx)));
    case PropertyClass::Kind::Boolean: return Value(value.coerce_to_boolean());
    case PropertyClass::Kind::String:
      // Null and undefined are caught first so that they become null, not the strings "null" and
      // "undefined".
      if (value.is_null_or_undefined()) return Value::null();
      return Value(OSTREL_TRY(value.coerce_to_string(cx)));
    case PropertyClass::Kind::Class: return value.coerce_to_type(cx, *type.cls);
    case PropertyClass::Kind::Name: {
      std::optional<gc::Gc<Class>> cls;
      // A type with no domain skips the lookup and ends in the same error as a name that is not
      // found.
      if (type.domain) cls = (*type.domain)->get_class(cx, (*type.name)->name);
      if (!cls)
        return std::unexpected(Error::internal_from_str("Could not resolve class " +
                                                        (*type.name)->name.to_qualified_name(cx.mc).display() +
                                                        " for property coercion"));
      Value coerced = OSTREL_TRY(value.coerce_to_type(cx, *cls));
      // Later stores to this slot take the Class case and skip the lookup. The assignment
      // overwrites the entry that `type` refers to, so `type` must not be read after it. If the
      // coercion above fails, the slot keeps its name.
      set_slot_class(cx.mc, vtable, slot, PropertyClass::of_class(*cls));
      return coerced;
    }
  }
  return value;
}

}  // namespace kestrune::avm2
