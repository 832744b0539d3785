#pragma once
// flash.utils::Dictionary: a dynamic object whose map also takes objects as
// keys, by identity. A weak-keyed one does not keep its key objects alive:
// once a key is collected its entry is gone.
#include <optional>

#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

class DictionaryObject : public TypedObject<ObjectKind::DictionaryObject, PlainObjectData, DictionaryObject> {
public:
  using TypedObject::TypedObject;
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);

  // From now on object keys are weak (the constructor's `weakKeys`).
  void make_weak_keyed(gc::Mutation& mc) const;

  Value get_by_object(Object key) const;
  bool has_object_key(Object key) const;
  void set_by_object(gc::Mutation& mc, Object key, Value value) const;
  void delete_by_object(gc::Mutation& mc, Object key) const;
};

}  // namespace kestrune::avm2
