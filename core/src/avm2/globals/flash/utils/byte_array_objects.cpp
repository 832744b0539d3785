// Natives of flash.utils::ByteArray: readObject and writeObject, one AMF
// value at the position in the array's object encoding, with reference
// tables of their own for each call. Bytes that do not decode and values
// the codec refuses end the script with an error it cannot catch.
#include "avm2/globals/flash/utils/byte_array_support.hpp"
#include "core/amf/codec.hpp"
#include "core/avm2/amf/conversion.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/byte_array.hpp"

namespace kestrune::avm2::globals::flash::utils::byte_array {

namespace {

kestrune::amf::Version version_of(std::uint8_t object_encoding) {
  return object_encoding == 3 ? kestrune::amf::Version::Amf3 : kestrune::amf::Version::Amf0;
}

// The bytes of one value at the position, within the write limit.
Result<Value> write_all(Context& cx, ByteArrayObject array, std::span<const std::uint8_t> bytes) {
  OSTREL_TRY(avm2::byte_array::check(cx, storage_mut(cx, array)->write_bytes(bytes, avm2::byte_array::growth(cx))));
  return Value();
}

}  // namespace

Result<Value> read_object(Context& cx, Value receiver, std::span<const Value>) {
  const ByteArrayObject array = self(receiver);
  kestrune::amf::ValueRef node;
  std::uint32_t end = 0;
  {
    auto storage = array->storage().borrow();
    if (storage->position > storage->length())
      return std::unexpected(avm2::byte_array::make_error_2006_or_2030(cx, StorageOutcome::EndOfFile));
    kestrune::amf::Reader reader(std::span(storage->bytes).subspan(storage->position));
    auto read = reader.read(version_of(storage->object_encoding));
    if (!read) return std::unexpected(Error::internal_from_str("Error: Invalid object"));
    node = std::move(*read);
    end = storage->position + static_cast<std::uint32_t>(reader.position());
  }
  // Converting may run script (constructors, setters): no borrow is held.
  amf::ReadTable table;
  const Value value = OSTREL_TRY(amf::deserialize_value(cx, *node, table));
  storage_mut(cx, array)->position = end;
  return value;
}

Result<Value> write_object(Context& cx, Value receiver, std::span<const Value> args) {
  const ByteArrayObject array = self(receiver);
  const kestrune::amf::Version version = version_of(array->storage().borrow()->object_encoding);
  if (version == kestrune::amf::Version::Amf3) {
    kestrune::amf::Writer writer;
    const auto written = OSTREL_TRY(amf::write_amf3(cx, arg(args, 0), writer));
    if (!written) return std::unexpected(Error::internal_from_str("Failed to serialize object"));
    return write_all(cx, array, writer.bytes());
  }
  const kestrune::amf::ValueRef node = OSTREL_TRY(amf::serialize_alone(cx, arg(args, 0), version));
  auto bytes = kestrune::amf::encode(*node, version);
  if (!bytes) return std::unexpected(Error::internal_from_str("Failed to serialize object"));
  return write_all(cx, array, *bytes);
}

}  // namespace kestrune::avm2::globals::flash::utils::byte_array
