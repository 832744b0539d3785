// Natives of flash.display3D::IndexBuffer3D: 16-bit little-endian indices
// into the buffer, lent to the context for the upload.
#include "core/avm2/globals/display3d.hpp"
#include "core/avm2/vector_object.hpp"
#include "display3d_support.hpp"

namespace kestrune::avm2::globals::flash::display3d::index_buffer3d {

// The count given is recorded whatever the vector holds (a draw of -1
// triangles uses it); the first `count` elements go out, each cut to its
// low 16 bits.
Result<Value> upload_from_vector(Context& cx, Value receiver, std::span<const Value> args) {
  const auto buffer = IndexBuffer3DObject::from(receiver);
  if (!buffer) return Value();
  const auto vector = VectorObject::from(arg(args, 0));
  if (!vector) return std::unexpected(error_messages::make_error_2007(cx, "data"));
  const std::uint32_t start = OSTREL_TRY(arg(args, 1).coerce_to_u32(cx));
  const std::uint32_t count = OSTREL_TRY(arg(args, 2).coerce_to_u32(cx));
  std::vector<std::uint16_t> indices;
  {
    const auto storage = vector->storage_ref();
    indices = collect_index_values(storage->elements(), count);
  }
  buffer->write(cx.mc).count = count;
  std::vector<std::uint8_t> bytes(indices.size() * 2);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    bytes[2 * i] = static_cast<std::uint8_t>(indices[i]);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(indices[i] >> 8);
  }
  (*buffer)->context3d.upload_index_buffer(cx.mc, *buffer, std::move(bytes), start);
  return Value();
}

// The bytes are little-endian indices whatever the array's endian setting
// and position; the recorded count stays.
Result<Value> upload_from_byte_array(Context& cx, Value receiver, std::span<const Value> args) {
  const auto buffer = IndexBuffer3DObject::from(receiver);
  if (!buffer) return Value();
  const auto array = byte_array_arg(arg(args, 0));
  if (!array) return std::unexpected(error_messages::make_error_2007(cx, "byteArray"));
  const std::uint32_t offset = OSTREL_TRY(arg(args, 1).coerce_to_u32(cx));
  const std::uint32_t start = OSTREL_TRY(arg(args, 2).coerce_to_u32(cx));
  const std::uint32_t count = OSTREL_TRY(arg(args, 3).coerce_to_u32(cx));
  auto bytes = bytes_from(*array, offset, std::uint64_t{count} * 2);
  if (!bytes) return std::unexpected(end_of_file(cx));
  (*buffer)->context3d.upload_index_buffer(cx.mc, *buffer, std::move(*bytes), start);
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::display3d::index_buffer3d
