#pragma once
// SocketObject: the AS3 flash.net::Socket. It holds its entry in the
// player's socket table (none before the first connect), its byte order,
// object encoding and time-out, the bytes received and not yet read (filled
// by the player's socket events, read from the front) and the bytes written
// and not yet flushed.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/object.hpp"
#include "core/runtime/sockets.hpp"

namespace kestrune::avm2 {

struct SocketState {
  std::optional<SocketHandle> handle;
  Endian endian = Endian::Big;
  std::uint8_t object_encoding = 3;
  std::uint32_t timeout_ms = 0;
};

class SocketObjectData final : public ObjectBase {
public:
  using ObjectBase::ObjectBase;
  const BorrowCell<SocketState>& state() const { return state_; }
  const BorrowCell<std::deque<std::uint8_t>>& read_buffer() const { return read_buffer_; }
  const BorrowCell<std::vector<std::uint8_t>>& write_buffer() const { return write_buffer_; }
  void trace(gc::Tracer& tracer) const override;

private:
  BorrowCell<SocketState> state_;
  BorrowCell<std::deque<std::uint8_t>> read_buffer_;
  BorrowCell<std::vector<std::uint8_t>> write_buffer_;
};

class SocketObject : public TypedObject<ObjectKind::SocketObject, SocketObjectData, SocketObject> {
public:
  using TypedObject::TypedObject;
  static SocketObject make(Context& cx, gc::Gc<ClassObjectData> class_object) {
    return SocketObject(ScriptObject::instance_record<SocketObjectData>(cx.mc, class_object));
  }

  SocketState state() const { return *(*this)->state().borrow(); }
  void set_handle(gc::Mutation& mc, std::optional<SocketHandle> handle) const;
  void set_endian(gc::Mutation& mc, Endian endian) const;
  void set_object_encoding(gc::Mutation& mc, std::uint8_t encoding) const;
  void set_timeout(gc::Mutation& mc, std::uint32_t timeout_ms) const;

  std::size_t bytes_available() const { return (*this)->read_buffer().borrow()->size(); }
  // Appends received bytes at the end of the receive buffer.
  void append_received(gc::Mutation& mc, std::span<const std::uint8_t> bytes) const;
  // The first `count` received bytes, removed; none (and nothing removed)
  // when fewer are buffered.
  std::optional<std::vector<std::uint8_t>> take_bytes(gc::Mutation& mc, std::size_t count) const;
  // An unsigned number of `width` bytes (1 to 8) in the socket's order, taken
  // from the front; none (nothing taken) when fewer are buffered.
  std::optional<std::uint64_t> read_uint(gc::Mutation& mc, std::uint32_t width) const;
  // A copy of every received byte, in order, for decoders that find out how
  // many they use.
  std::vector<std::uint8_t> peek_all() const;

  void append_written(gc::Mutation& mc, std::span<const std::uint8_t> bytes) const;
  // An unsigned number of `width` bytes in the socket's order, appended.
  void write_uint(gc::Mutation& mc, std::uint64_t value, std::uint32_t width) const;
  // The send buffer, taken whole.
  std::vector<std::uint8_t> take_written(gc::Mutation& mc) const;
  // Both buffers emptied, as when the socket's entry goes.
  void clear_buffers(gc::Mutation& mc) const;
};

}  // namespace kestrune::avm2
