// Object keys of Dictionary objects, and the pruning of weak ones.
#include "core/avm2/dictionary_object.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2 {

namespace {

// Runs between marking and sweeping: entries whose key object is unmarked
// go before the sweep frees the key (no borrow is held during a collection).
void prune_dead_keys(const gc::Object& owner) {
  const auto& record = static_cast<const ObjectBase&>(owner);
  BorrowCell<DynamicMap>::RefMut map(&record.dynamic_values());
  map->remove_object_keys_if([](Object key) { return !gc::Heap::is_marked(key.base()); });
}

}  // namespace

Result<Object> DictionaryObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(ObjectKind::DictionaryObject, ScriptObject::instance_record(cx.mc, class_object));
}

void DictionaryObject::make_weak_keyed(gc::Mutation& mc) const {
  auto map = ptr->dynamic_values().borrow_mut(mc, ptr);
  if (map->weak_object_keys()) return;
  map->set_weak_object_keys(true);
  mc.add_weak_sweeper(*ptr, &prune_dead_keys);
}

Value DictionaryObject::get_by_object(Object key) const {
  auto map = ptr->dynamic_values().borrow();
  const Value* found = map->get(DynamicKey::object(key));
  return found ? *found : Value();
}

bool DictionaryObject::has_object_key(Object key) const {
  return ptr->dynamic_values().borrow()->contains_key(DynamicKey::object(key));
}

void DictionaryObject::set_by_object(gc::Mutation& mc, Object key, Value value) const {
  const std::size_t grown = ptr->dynamic_values().borrow_mut(mc, ptr)->insert_counted(DynamicKey::object(key), value);
  if (grown > 0) mc.add_external_debt(grown);
}

void DictionaryObject::delete_by_object(gc::Mutation& mc, Object key) const {
  ptr->dynamic_values().borrow_mut(mc, ptr)->remove(DynamicKey::object(key));
}

}  // namespace kestrune::avm2
