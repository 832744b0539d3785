// ByteArray objects: creation and the storage they own.
#include "core/avm2/byte_array.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2 {

namespace {

constexpr std::size_t kDomainMemoryLength = 1024;

}  // namespace

void ByteArrayObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  storage_.trace(tracer);
}

ByteArrayObject ByteArrayObject::new_domain_memory(Context& cx) {
  ByteArrayStorage storage;
  storage.bytes.assign(kDomainMemoryLength, 0);
  storage.object_encoding = cx.avm2.default_object_encoding;
  return ByteArrayObject(
      ScriptObject::instance_record<ByteArrayObjectData>(cx.mc, cx.avm2.classes().byte_array.ptr, std::move(storage)));
}

std::optional<gc::Gc<ByteArrayObjectData>> ByteArrayObject::as_bytearray(Object object) {
  auto byte_array = from(object);
  if (!byte_array) return std::nullopt;
  return byte_array->ptr;
}

}  // namespace kestrune::avm2
