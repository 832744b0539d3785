// Natives of flash.display3D::VertexBuffer3D: 32-bit words into the buffer,
// numVertices times data32PerVertex of them.
#include <bit>

#include "core/avm2/globals/display3d.hpp"
#include "core/avm2/vector_object.hpp"
#include "display3d_support.hpp"

namespace kestrune::avm2::globals::flash::display3d::vertex_buffer3d {

namespace {

// Both natives copy their source into one owned byte vector and pass it to this helper, which
// moves it into an upload command for the buffer's own context. A receiver that is not a vertex
// buffer gives undefined before an argument is looked at, and a missing source is refused before
// the numbers are coerced. The two differ on a short source: the vector version uploads what there
// is, the byte array version fails with an end-of-file error.
void upload(Context& cx, VertexBuffer3DObject buffer, std::uint32_t start_vertex, std::vector<std::uint8_t> bytes) {
  buffer->context3d.process(cx.mc, render::context3d_command::UploadToVertexBuffer{
                                       buffer->buffer, start_vertex, buffer->data32_per_vertex, std::move(bytes)});
}

}  // namespace

// The first numVertices x data32PerVertex elements (all, when the vector is
// shorter) as little-endian 32-bit floats.
Result<Value> upload_from_vector(Context& cx, Value receiver, std::span<const Value> args) {
  const auto buffer = VertexBuffer3DObject::from(receiver);
  if (!buffer) return Value();
  const auto vector = VectorObject::from(arg(args, 0));
  if (!vector) return std::unexpected(error_messages::make_error_2007(cx, "data"));
  const std::uint32_t start = OSTREL_TRY(arg(args, 1).coerce_to_u32(cx));
  const std::uint32_t num_vertices = OSTREL_TRY(arg(args, 2).coerce_to_u32(cx));
  // Widened before multiplying: 0x40000000 vertices of 8 words make 2^33, which would be 0 in 32
  // bits.
  const std::uint64_t wanted = std::uint64_t{num_vertices} * (*buffer)->data32_per_vertex;
  std::vector<float> values;
  {
    // The elements are a view into this reference, so the floats are copied out before the block
    // ends. The minimum is taken in 64 bits and is at most elements.size(), so the cast to size_t
    // loses nothing.
    const auto storage = vector->storage_ref();
    const std::span<const Value> elements = storage->elements();
    values = collect_vertex_values(elements,
                                   static_cast<std::size_t>(std::min<std::uint64_t>(wanted, elements.size())));
  }
  std::vector<std::uint8_t> bytes(values.size() * 4);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto bits = std::bit_cast<std::uint32_t>(values[i]);
    // Shifting fixes the byte order whatever the host's is: 1.0f has the bits 0x3F800000 and is
    // written as 00 00 80 3F.
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<std::uint8_t>(bits >> (8 * b));
  }
  upload(cx, *buffer, start, std::move(bytes));
  return Value();
}

// The bytes as they are; the size is computed in 64 bits, so no count wraps.
Result<Value> upload_from_byte_array(Context& cx, Value receiver, std::span<const Value> args) {
  const auto buffer = VertexBuffer3DObject::from(receiver);
  if (!buffer) return Value();
  const auto array = byte_array_arg(arg(args, 0));
  if (!array) return std::unexpected(error_messages::make_error_2007(cx, "data"));
  const std::uint32_t offset = OSTREL_TRY(arg(args, 1).coerce_to_u32(cx));
  const std::uint32_t start = OSTREL_TRY(arg(args, 2).coerce_to_u32(cx));
  const std::uint32_t num_vertices = OSTREL_TRY(arg(args, 3).coerce_to_u32(cx));
  // Four bytes to a word: 3 vertices of 5 words ask for 60 bytes.
  auto bytes = bytes_from(*array, offset, std::uint64_t{num_vertices} * (*buffer)->data32_per_vertex * 4);
  if (!bytes) return std::unexpected(end_of_file(cx));
  upload(cx, *buffer, start, std::move(*bytes));
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::display3d::vertex_buffer3d
