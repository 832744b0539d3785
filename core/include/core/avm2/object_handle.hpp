#pragma once
// avm2::Object: the handle of every AVM2 object, its kind tag and a collected
// reference to the kind's record (which begins with the ScriptObjectData
// every kind shares, object.hpp). Handles compare by reference. ObjectWeak is
// the weak form: it upgrades to the same handle while the record lives.
#include <cstdint>
#include <optional>

#include "core/avm2/object_kind.hpp"
#include "core/display_object/script_handle.hpp"
#include "gc/gc.hpp"

namespace kestrune::avm2 {

class ObjectBase;

class Object {
public:
  Object(ObjectKind kind, gc::Gc<ObjectBase> ptr) : kind_(kind), ptr_(ptr) {}

  ObjectKind kind() const { return kind_; }
  gc::Gc<ObjectBase> ptr() const { return ptr_; }
  const ObjectBase* operator->() const { return ptr_.get(); }
  const ObjectBase& base() const { return *ptr_; }
  // The address, the object's identity (hashing of object keys).
  std::uintptr_t identity() const { return reinterpret_cast<std::uintptr_t>(ptr_.get()); }

  // The handle a display object keeps of this object, and the object behind one.
  operator Avm2ObjectHandle() const;
  static Object from_handle(Avm2ObjectHandle handle);
  static std::optional<Object> from_handle(const std::optional<Avm2ObjectHandle>& handle);

  friend bool operator==(Object a, Object b) { return a.ptr_ == b.ptr_; }
  static bool ptr_eq(Object a, Object b) { return a.ptr_ == b.ptr_; }

  void trace(gc::Tracer& tracer) const;

private:
  ObjectKind kind_;
  gc::Gc<ObjectBase> ptr_;
};

static_assert(sizeof(Object) == 16);

class ObjectWeak {
public:
  ObjectWeak(gc::Mutation& mc, Object object);
  std::optional<Object> upgrade(const gc::Mutation& mc) const;
  ObjectKind kind() const { return kind_; }
  void trace(gc::Tracer&) const {}

private:
  ObjectKind kind_;
  gc::GcWeak<ObjectBase> ptr_;
};

}  // namespace kestrune::avm2
