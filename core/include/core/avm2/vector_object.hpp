#pragma once
// AS3 Vector instances: the shared object record, then the element storage
// behind a borrow flag. A public plain name that reads as a number reaches
// the elements: an exact index (an integer within 0..4294967295) reads or
// writes that element; any other number is out of range in movies of
// version 11 on, and a missing or uncreatable property before. A vector
// takes no dynamic properties. No borrow is held while script code runs:
// a written value is coerced first, then stored.
#include <cstdint>
#include <optional>

#include "core/runtime/borrow_cell.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/multiname.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/vector_storage.hpp"

namespace kestrune::avm2 {

class VectorObjectData final : public ObjectBase {
public:
  VectorObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto, VectorStorage storage)
      : ObjectBase(cls, vtable, proto), storage_(std::move(storage)) {}
  void trace(gc::Tracer& tracer) const override;
  const BorrowCell<VectorStorage>& storage() const { return storage_; }

private:
  BorrowCell<VectorStorage> storage_;
};

class VectorObject : public TypedObject<ObjectKind::VectorObject, VectorObjectData, VectorObject> {
public:
  using TypedObject::TypedObject;
  // An empty, unfixed vector of the class's element type.
  static Result<Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  // A vector over `storage`, of the class Vector.<T> for its element type.
  static VectorObject from_vector(Context& cx, VectorStorage storage);

  BorrowCell<VectorStorage>::Ref storage_ref() const { return (*this)->storage().borrow(); }
  BorrowCell<VectorStorage>::RefMut storage_mut(Context& cx) const;
  std::uint64_t length() const { return storage_ref()->length(); }
};

namespace vector_object {

// How a name reaches the elements.
struct NameIndex {
  enum class Kind : std::uint8_t { Exact, Inexact, Ordinary } kind;
  double number = 0;  // the index or the inexact number
};
NameIndex index_of_name(const Multiname& name);

bool has_own_property(Context& cx, VectorObject v, const Multiname& name);
Result<Value> get_property_local(Context& cx, VectorObject v, const Multiname& name);
Result<void> set_property_local(Context& cx, VectorObject v, const Multiname& name, Value value);
std::optional<Value> get_index_property(VectorObject v, std::uint64_t index);
// Coerces to the element class (script code may run), then stores: at the
// length of an unfixed vector it appends; further out RangeError #1125.
Result<void> set_index_property(Context& cx, VectorObject v, std::uint64_t index, Value value);
// The value as stored in the vector: coerced to the element class (Object
// for Vector.<*>), undefined and null made the element default.
Result<Value> coerce_element(Context& cx, const VectorStorage& storage, const Value& value);
// The same, reading the storage's element class under a short borrow.
Result<Value> coerce_element(Context& cx, VectorObject v, const Value& value);
// For-in: indices 1..length, then 0.
std::uint32_t next_enumerant(VectorObject v, std::uint32_t last);
Value enumerant_name(VectorObject v, std::uint32_t index);

// The SWF version whose index rules apply to the running code.
std::uint8_t running_swf_version(const Context& cx);

}  // namespace vector_object

}  // namespace kestrune::avm2
