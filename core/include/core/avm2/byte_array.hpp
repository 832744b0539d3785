#pragma once
// flash.utils.ByteArray objects: a script object owning a growable byte
// buffer with a read/write position, a byte order and the AMF version its
// object reads and writes use. Domains address one of them as their memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

enum class Endian : std::uint8_t { Big, Little };

struct ByteArrayStorage {
  std::vector<std::uint8_t> bytes;
  // The next read or write offset; it may lie beyond the length.
  std::size_t position = 0;
  Endian endian = Endian::Big;
  // 0 AMF0, 3 AMF3.
  std::uint8_t object_encoding = 3;
  void trace(gc::Tracer&) const {}
};

class ByteArrayObjectData final : public ObjectBase {
public:
  ByteArrayObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                      ByteArrayStorage storage)
      : ObjectBase(cls, vtable, proto), storage_(std::move(storage)) {}
  void trace(gc::Tracer& tracer) const override;
  const BorrowCell<ByteArrayStorage>& storage() const { return storage_; }

private:
  BorrowCell<ByteArrayStorage> storage_;
};

class ByteArrayObject : public TypedObject<ObjectKind::ByteArrayObject, ByteArrayObjectData, ByteArrayObject> {
public:
  using TypedObject::TypedObject;
  // The memory a domain starts with: 1,024 zero bytes of the ByteArray
  // class, position 0, big-endian, the player's default object encoding.
  static ByteArrayObject new_domain_memory(Context& cx);
  // The storage of a ByteArray object; none for any other kind.
  static std::optional<gc::Gc<ByteArrayObjectData>> as_bytearray(Object object);
};

}  // namespace kestrune::avm2
