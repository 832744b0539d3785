/*
 * Keeps the byte queues and settings of a socket object. Received bytes join the end of the read
 * buffer and leave from its front, while written bytes gather until take_written empties them in
 * one go. Integers use the endian setting in force at the call, so a change does not touch bytes
 * already written.
 */
#include "core/avm2/socket_object.hpp"

namespace kestrune::avm2 {

void SocketObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  tracer.count_external(read_buffer_.borrow()->size() + write_buffer_.borrow()->capacity());
}

void SocketObject::set_handle(gc::Mutation& mc, std::optional<SocketHandle> handle) const {
  (*this)->state().borrow_mut(mc, ptr)->handle = handle;
}

void SocketObject::set_endian(gc::Mutation& mc, Endian endian) const {
  (*this)->state().borrow_mut(mc, ptr)->endian = endian;
}

void SocketObject::set_object_encoding(gc::Mutation& mc, std::uint8_t encoding) const {
  (*this)->state().borrow_mut(mc, ptr)->object_encoding = encoding;
}

void SocketObject::set_timeout(gc::Mutation& mc, std::uint32_t timeout_ms) const {
  (*this)->state().borrow_mut(mc, ptr)->timeout_ms = timeout_ms;
}

void SocketObject::append_received(gc::Mutation& mc, std::span<const std::uint8_t> bytes) const {
  auto buffer = (*this)->read_buffer().borrow_mut(mc, ptr);
  buffer->insert(buffer->end(), bytes.begin(), bytes.end());
}

// All or nothing: asking for 4 bytes when 3 are buffered gives nullopt and leaves the 3 in place.
std::optional<std::vector<std::uint8_t>> SocketObject::take_bytes(gc::Mutation& mc, std::size_t count) const {
  auto buffer = (*this)->read_buffer().borrow_mut(mc, ptr);
  if (buffer->size() < count) return std::nullopt;
  const auto end = buffer->begin() + static_cast<std::ptrdiff_t>(count);
  std::vector<std::uint8_t> bytes(buffer->begin(), end);
  buffer->erase(buffer->begin(), end);
  return bytes;
}

// A short buffer loses nothing, so the same read can be tried again after more bytes arrive.
std::optional<std::uint64_t> SocketObject::read_uint(gc::Mutation& mc, std::uint32_t width) const {
  const Endian endian = state().endian;
  const auto bytes = take_bytes(mc, width);
  if (!bytes) return std::nullopt;
  return byte_array::load_uint(*bytes, endian);
}

// Returns a copy; the bytes stay buffered for later reads.
std::vector<std::uint8_t> SocketObject::peek_all() const {
  const auto buffer = (*this)->read_buffer().borrow();
  return std::vector<std::uint8_t>(buffer->begin(), buffer->end());
}

void SocketObject::append_written(gc::Mutation& mc, std::span<const std::uint8_t> bytes) const {
  auto buffer = (*this)->write_buffer().borrow_mut(mc, ptr);
  buffer->insert(buffer->end(), bytes.begin(), bytes.end());
}

// The width must be at most 8, the size of the local array.
void SocketObject::write_uint(gc::Mutation& mc, std::uint64_t value, std::uint32_t width) const {
  std::uint8_t bytes[8];
  byte_array::store_uint(value, std::span(bytes, width), state().endian);
  append_written(mc, std::span(bytes, width));
}

// Hands the buffered bytes over without copying them and leaves an empty buffer behind.
std::vector<std::uint8_t> SocketObject::take_written(gc::Mutation& mc) const {
  return std::exchange(*(*this)->write_buffer().borrow_mut(mc, ptr), {});
}

// Drops unread input and output not yet taken; the settings stay.
void SocketObject::clear_buffers(gc::Mutation& mc) const {
  (*this)->read_buffer().borrow_mut(mc, ptr)->clear();
  (*this)->write_buffer().borrow_mut(mc, ptr)->clear();
}

}  // namespace kestrune::avm2
