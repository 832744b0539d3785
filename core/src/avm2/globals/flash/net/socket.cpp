// Natives of flash.net::Socket: the connection through the player's socket
// table, its state, and reads and writes over the object's buffers, in the
// same forms as the ByteArray natives.
#include <algorithm>
#include <cstring>

#include "avm2/globals/flash/utils/byte_array_support.hpp"
#include "core/amf/codec.hpp"
#include "core/avm2/amf/conversion.hpp"
#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/socket.hpp"
#include "core/avm2/player_services.hpp"
#include "core/avm2/socket_object.hpp"

namespace kestrune::avm2::globals::flash::net::socket {

namespace {

namespace data = utils::byte_array;
using data::NumberForm;

// The receiver: always a Socket, as the class's allocator made it.
SocketObject self(Value receiver) {
  // A receiver that is no object at all takes the same fatal path as an object of another class.
  auto socket = receiver.object() ? SocketObject::from(*receiver.object()) : std::nullopt;
  if (!socket) base::fatal("A Socket native ran on an object that is no Socket");
  return *socket;
}

// Holding a handle is not enough: the player must also report it as connected. A socket may
// therefore keep a handle and still count as unconnected.
bool is_connected(Context& cx, SocketObject socket) {
  const auto handle = socket.state().handle;
  return handle && cx.player && cx.player->socket_connected(*handle);
}

// The receiver when connected; IOError #2002 otherwise. Checked before any
// argument.
Result<SocketObject> connected_self(Context& cx, Value receiver) {
  // Success also proves that the handle is set and cx.player is not null, which is why close and
  // flush dereference both without testing them.
  const SocketObject socket = self(receiver);
  if (!is_connected(cx, socket)) return std::unexpected(error::make_error(cx, ErrorId::InvalidSocket));
  return socket;
}

// Reuses the ByteArray error for reading past the end, so both classes report it alike.
[[gnu::cold]] Error end_of_file(Context& cx) {
  return avm2::byte_array::make_error_2006_or_2030(cx, StorageOutcome::EndOfFile);
}

Error not_accepted(Context& cx, std::string_view name) {
  const error_messages::ErrorArg args[] = {name};
  return error::make_error_with(cx, ErrorId::ParameterNotAccepted, args);
}

// Turns the missing result of take_bytes into the end-of-file error, so callers receive either the
// bytes they asked for or an error to pass on.
Result<std::vector<std::uint8_t>> take(Context& cx, SocketObject socket, std::size_t count) {
  auto bytes = socket.take_bytes(cx.mc, count);
  if (!bytes) return std::unexpected(end_of_file(cx));
  return std::move(*bytes);
}

// Fetches as many bytes as the form is wide and leaves their meaning to number_value. The signed
// and unsigned reads of one width thus differ only in that last step.
Result<Value> read_number(Context& cx, Value receiver, NumberForm form) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  const auto bits = socket.read_uint(cx.mc, data::width_of(form));
  if (!bits) return std::unexpected(end_of_file(cx));
  return data::number_value(form, *bits);
}

// The value is converted before anything is written, so a conversion that throws leaves the output
// buffer as it was.
Result<Value> write_number(Context& cx, Value receiver, NumberForm form, const Value& value) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  const std::uint64_t bits = OSTREL_TRY(data::number_bits(cx, form, value));
  socket.write_uint(cx.mc, bits, data::width_of(form));
  return Value();
}

// A String argument's text; null as "null".
Result<AvmString> text_or_null(Context& cx, const Value& value) {
  if (value.is_null_or_undefined()) return AvmString::new_static(cx.mc, "null");
  return value.coerce_to_string(cx);
}

// Only a view: the text must outlive the span, so callers keep the converted string in a local
// variable.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// An object that is not a ByteArray gets the same null-parameter error as a missing one.
Result<ByteArrayObject> bytes_argument(Context& cx, const Value& value) {
  auto array = value.object() ? ByteArrayObject::from(*value.object()) : std::nullopt;
  if (!array) return std::unexpected(data::null_parameter(cx, "bytes"));
  return *array;
}

}  // namespace

// Every instance is made as a SocketObject here, which is what self relies on when it treats
// anything else as fatal.
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(SocketObject::make(cx, class_object));
}

Result<Value> connect(Context& cx, Value receiver, std::span<const Value> args) {
  // Uses self and not connected_self, since a socket that is about to connect need not be
  // connected yet.
  const SocketObject socket = self(receiver);
  const AvmString host = OSTREL_TRY(text_or_null(cx, arg(args, 0)));
  const std::uint32_t port = OSTREL_TRY(arg(args, 1).coerce_to_u32(cx));
  // Must come before the cast to 16 bits below, which would turn 65536 into port 0. Port 65535 is
  // the highest accepted.
  if (port > 65535) return std::unexpected(error::make_error(cx, ErrorId::InvalidSocketPort));
  // Without a player the call does nothing, but the arguments have been converted and the port
  // checked by then, so those errors still appear.
  if (!cx.player) return Value();
  const SocketState state = socket.state();
  // The previous handle is passed along with the timeout, so the player knows which connection
  // this socket held before.
  const auto handle = cx.player->connect_socket(socket, host.as_wstr().to_utf8_lossy().into_string(),
                                                static_cast<std::uint16_t>(port), state.timeout_ms, state.handle);
  // When the player gives no handle, the socket keeps the one it had.
  if (handle) socket.set_handle(cx.mc, handle);
  return Value();
}

Result<Value> close(Context& cx, Value receiver, std::span<const Value>) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  // Copied out first, because the next step clears the handle in the socket's state while the
  // player still needs it to close the connection.
  const SocketHandle handle = *socket.state().handle;
  socket.set_handle(cx.mc, std::nullopt);
  cx.player->close_socket(handle);
  // Bytes that were written but not flushed are dropped here and not sent. A second close then
  // fails with #2002, as the handle is gone.
  socket.clear_buffers(cx.mc);
  return Value();
}

// The write natives only fill the object's buffer; this is where its contents go to the player.
// take_written removes the bytes as it returns them, so repeated flushes do not send them twice.
Result<Value> flush(Context& cx, Value receiver, std::span<const Value>) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  std::vector<std::uint8_t> bytes = socket.take_written(cx.mc);
  cx.player->send_socket(*socket.state().handle, std::move(bytes));
  return Value();
}

Result<Value> get_connected(Context& cx, Value receiver, std::span<const Value>) {
  // Answers false for an unconnected socket where the read and write natives raise an error.
  return Value(is_connected(cx, self(receiver)));
}

Result<Value> get_bytes_available(Context&, Value receiver, std::span<const Value>) {
  // Needs no connection, so the count can still be read after the connection has ended.
  return data::uint_value(static_cast<std::uint32_t>(self(receiver).bytes_available()));
}

Result<Value> get_timeout(Context&, Value receiver, std::span<const Value>) {
  return data::uint_value(self(receiver).state().timeout_ms);
}

Result<Value> set_timeout(Context& cx, Value receiver, std::span<const Value> args) {
  const std::uint32_t value = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  // Values under 250 are raised to 250, so 100 is stored as 250. The stored timeout is handed over
  // by connect, so a change made afterwards matters only for the next connection.
  self(receiver).set_timeout(cx.mc, std::max<std::uint32_t>(value, 250));
  return Value();
}

Result<Value> get_endian(Context& cx, Value receiver, std::span<const Value>) {
  const bool big = self(receiver).state().endian == Endian::Big;
  return Value(AvmString::new_static(cx.mc, big ? "bigEndian" : "littleEndian"));
}

Result<Value> set_endian(Context& cx, Value receiver, std::span<const Value> args) {
  // Null becomes the text "null", which matches neither name below and so ends in the error for a
  // value that is not accepted.
  const std::string text = OSTREL_TRY(text_or_null(cx, arg(args, 0))).as_wstr().to_utf8_lossy().into_string();
  const SocketObject socket = self(receiver);
  // The comparison is exact and case-sensitive. An unknown text leaves the byte order unchanged.
  if (text == "bigEndian") socket.set_endian(cx.mc, Endian::Big);
  else if (text == "littleEndian") socket.set_endian(cx.mc, Endian::Little);
  else return std::unexpected(not_accepted(cx, "endian"));
  return Value();
}

Result<Value> get_object_encoding(Context&, Value receiver, std::span<const Value>) {
  return Value(static_cast<std::int32_t>(self(receiver).state().object_encoding));
}

Result<Value> set_object_encoding(Context& cx, Value receiver, std::span<const Value> args) {
  const std::uint32_t value = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  // Only AMF0 and AMF3 are known. The test runs on the full 32 bits, as the narrowing below would
  // turn 259 into 3.
  if (value != 0 && value != 3) return std::unexpected(not_accepted(cx, "objectEncoding"));
  self(receiver).set_object_encoding(cx.mc, static_cast<std::uint8_t>(value));
  return Value();
}

// This and the following number reads differ only in the form they pass; the connection check, the
// width and the end-of-file error all come from read_number.
Result<Value> read_boolean(Context& cx, Value r, std::span<const Value>) {
  return read_number(cx, r, NumberForm::Boolean);
}
Result<Value> read_byte(Context& cx, Value r, std::span<const Value>) { return read_number(cx, r, NumberForm::Byte); }
Result<Value> read_unsigned_byte(Context& cx, Value r, std::span<const Value>) {
  return read_number(cx, r, NumberForm::UnsignedByte);
}
Result<Value> read_short(Context& cx, Value r, std::span<const Value>) { return read_number(cx, r, NumberForm::Short); }
Result<Value> read_unsigned_short(Context& cx, Value r, std::span<const Value>) {
  return read_number(cx, r, NumberForm::UnsignedShort);
}
Result<Value> read_int(Context& cx, Value r, std::span<const Value>) { return read_number(cx, r, NumberForm::Int); }
Result<Value> read_unsigned_int(Context& cx, Value r, std::span<const Value>) {
  return read_number(cx, r, NumberForm::UnsignedInt);
}
Result<Value> read_float(Context& cx, Value r, std::span<const Value>) { return read_number(cx, r, NumberForm::Float); }
Result<Value> read_double(Context& cx, Value r, std::span<const Value>) {
  return read_number(cx, r, NumberForm::Double);
}

// The number writes take their single argument through arg and leave conversion and width to
// write_number.
Result<Value> write_boolean(Context& cx, Value r, std::span<const Value> a) {
  return write_number(cx, r, NumberForm::Boolean, arg(a, 0));
}
Result<Value> write_byte(Context& cx, Value r, std::span<const Value> a) {
  return write_number(cx, r, NumberForm::Byte, arg(a, 0));
}
Result<Value> write_short(Context& cx, Value r, std::span<const Value> a) {
  return write_number(cx, r, NumberForm::Short, arg(a, 0));
}
Result<Value> write_int(Context& cx, Value r, std::span<const Value> a) {
  return write_number(cx, r, NumberForm::Int, arg(a, 0));
}
Result<Value> write_unsigned_int(Context& cx, Value r, std::span<const Value> a) {
  return write_number(cx, r, NumberForm::UnsignedInt, arg(a, 0));
}
Result<Value> write_float(Context& cx, Value r, std::span<const Value> a) {
  return write_number(cx, r, NumberForm::Float, arg(a, 0));
}
Result<Value> write_double(Context& cx, Value r, std::span<const Value> a) {
  return write_number(cx, r, NumberForm::Double, arg(a, 0));
}

// Reads a two-byte length and then that many bytes of UTF-8, the layout write_utf produces. A
// length of 5 therefore consumes seven bytes in all.
Result<Value> read_utf(Context& cx, Value receiver, std::span<const Value>) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  const auto length = socket.read_uint(cx.mc, 2);
  if (!length) return std::unexpected(end_of_file(cx));
  // A short body leaves the length already taken.
  const auto body = OSTREL_TRY(take(cx, socket, static_cast<std::size_t>(*length)));
  return Value(avm2::byte_array::utf_text(cx.mc, body));
}

Result<Value> read_utf_bytes(Context& cx, Value receiver, std::span<const Value> args) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  // The caller gives the byte count, since text written by write_utf_bytes carries no length of
  // its own.
  const std::uint32_t n = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  const auto body = OSTREL_TRY(take(cx, socket, n));
  return Value(avm2::byte_array::utf_text(cx.mc, body));
}

// The bytes are cut at their first zero before they are decoded.
Result<Value> read_multi_byte(Context& cx, Value receiver, std::span<const Value> args) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  const std::uint32_t n = OSTREL_TRY(arg(args, 0).coerce_to_u32(cx));
  const AvmString label = OSTREL_TRY(text_or_null(cx, arg(args, 1)));
  const charset::Encoding& named = charset::for_label(label.as_wstr().to_utf8_lossy().view());
  // All n bytes are consumed, even those after a zero. With n = 5 and the bytes "a", "b", 0, "c",
  // "d", five leave the buffer and two are decoded.
  const auto taken = OSTREL_TRY(take(cx, socket, n));
  // Without a zero, find returns the end and the span covers everything. It points into taken,
  // which must stay alive until the decoding is done.
  std::span<const std::uint8_t> bytes(taken.data(), std::find(taken.begin(), taken.end(), 0) - taken.begin());
  // The bytes themselves may change the choice, so the encoding named by the label is not final
  // until here.
  const charset::Encoding& encoding = data::sniff(named, bytes);
  const std::u16string text = charset::decode(encoding, bytes);
  return Value(AvmString::new_wstr(
      cx.mc, wstr::WStr::from_wide(std::span(reinterpret_cast<const std::uint16_t*>(text.data()), text.size()))));
}

// The destination limit is checked before any byte is taken, so a refused
// read loses nothing.
Result<Value> read_bytes(Context& cx, Value receiver, std::span<const Value> args) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  const Value target_value = arg(args, 0);
  if (target_value.is_null_or_undefined()) return std::unexpected(data::null_parameter(cx, "bytes"));
  const ByteArrayObject target = OSTREL_TRY(bytes_argument(cx, target_value));
  const std::uint32_t offset = OSTREL_TRY(arg(args, 1).coerce_to_u32(cx));
  const std::uint32_t length = OSTREL_TRY(arg(args, 2).coerce_to_u32(cx));
  const std::size_t available = socket.bytes_available();
  // A length of 0 means everything available, so it cannot fail here even when the buffer is
  // empty.
  if (length != 0 && available < length) return std::unexpected(end_of_file(cx));
  const std::size_t n = length != 0 ? length : available;
  // Added in 64 bits: an offset near 2^32 plus n would wrap in 32 bits and slip under the limit.
  const std::uint64_t end = std::uint64_t{offset} + n;
  if (end > ByteArrayStorage::kMaxEnd)
    return std::unexpected(avm2::byte_array::make_error_2006_or_2030(cx, StorageOutcome::Range));
  {
    auto destination = data::storage_mut(cx, target);
    // The array only grows. With an offset of 4 and 10 bytes to read, an array of 6 becomes 14
    // long, while one of 20 keeps its length and has its middle overwritten.
    if (end > destination->length()) {
      const std::uint32_t kept = destination->position;
      OSTREL_TRY(avm2::byte_array::check(cx, destination->set_length(end, avm2::byte_array::growth(cx))));
      // Puts back the position from before the resize, so reading into an array does not move its
      // cursor.
      destination->position = static_cast<std::uint32_t>(std::min<std::uint64_t>(kept, end));
    }
  }
  const auto bytes = OSTREL_TRY(take(cx, socket, n));
  // Borrowed again, because the first borrow ended with its block before the bytes were taken from
  // the socket.
  auto destination = data::storage_mut(cx, target);
  // Skipped for zero bytes, where the vectors' data pointers may be null and must not be given to
  // memcpy.
  if (n > 0) std::memcpy(destination->bytes.data() + offset, bytes.data(), n);
  return Value();
}

Result<Value> read_object(Context& cx, Value receiver, std::span<const Value>) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  // Decodes from a copy of the buffer and removes bytes only once the whole value has been built.
  // If an object has only partly arrived, the read fails with the buffer intact, and the script
  // can try again when more data is there. Bytes after the object stay for the next read.
  const std::vector<std::uint8_t> buffered = socket.peek_all();
  const auto version = socket.state().object_encoding == 3 ? kestrune::amf::Version::Amf3
                                                           : kestrune::amf::Version::Amf0;
  kestrune::amf::Reader reader(buffered);
  const auto node = reader.read(version);
  if (!node) return std::unexpected(Error::internal_from_str("Error: Invalid object"));
  avm2::amf::ReadTable table;
  const Value value = OSTREL_TRY(avm2::amf::deserialize_value(cx, **node, table));
  (void)socket.take_bytes(cx.mc, reader.position());
  return value;
}

Result<Value> write_utf(Context& cx, Value receiver, std::span<const Value> args) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  const auto utf8 = OSTREL_TRY(text_or_null(cx, arg(args, 0))).as_wstr().to_utf8_lossy();
  // The limit counts UTF-8 bytes, not characters: 30000 characters of three bytes each make 90000
  // and are refused. It is tested before the length is written, so a refusal leaves no stray
  // prefix.
  if (utf8.view().size() > 0xFFFF)
    return std::unexpected(avm2::byte_array::make_error_2006_or_2030(cx, StorageOutcome::Range));
  socket.write_uint(cx.mc, utf8.view().size(), 2);
  socket.append_written(cx.mc, as_bytes(utf8.view()));
  return Value();
}

// Writes the bare bytes without a length, so the receiving side must learn the size in some other
// way.
Result<Value> write_utf_bytes(Context& cx, Value receiver, std::span<const Value> args) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  const auto utf8 = OSTREL_TRY(text_or_null(cx, arg(args, 0))).as_wstr().to_utf8_lossy();
  socket.append_written(cx.mc, as_bytes(utf8.view()));
  return Value();
}

// Encodings whose output encoding is UTF-8 (the UTF-16 pair among them)
// write UTF-8.
Result<Value> write_multi_byte(Context& cx, Value receiver, std::span<const Value> args) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  const AvmString text = OSTREL_TRY(text_or_null(cx, arg(args, 0)));
  const AvmString label = OSTREL_TRY(text_or_null(cx, arg(args, 1)));
  const charset::Encoding* encoding = &charset::for_label(label.as_wstr().to_utf8_lossy().view());
  // Replaces the pointer and not the encoding itself, which is a shared constant object.
  if (encoding->family == charset::Family::Utf16Le || encoding->family == charset::Family::Utf16Be)
    encoding = &charset::utf8();
  const std::string bytes = charset::encode(*encoding, data::units_of(text));
  socket.append_written(cx.mc, as_bytes(bytes));
  return Value();
}

Result<Value> write_bytes(Context& cx, Value receiver, std::span<const Value> args) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  const Value source_value = arg(args, 0);
  if (source_value.is_null_or_undefined()) return std::unexpected(data::null_parameter(cx, "bytes"));
  const ByteArrayObject source_array = OSTREL_TRY(bytes_argument(cx, source_value));
  const std::uint32_t offset = OSTREL_TRY(arg(args, 1).coerce_to_u32(cx));
  const std::uint32_t length = OSTREL_TRY(arg(args, 2).coerce_to_u32(cx));
  // The borrow lasts to the end of the function, since the span appended below points into the
  // array's own bytes.
  const auto source = source_array->storage().borrow();
  // Must precede the subtractions below, which are unsigned and would wrap for an offset past the
  // end. An offset equal to the length is allowed and, with length 0, writes nothing.
  if (offset > source->length()) return std::unexpected(end_of_file(cx));
  const std::uint32_t n = length != 0 ? length : source->length() - offset;
  // Compares with what remains instead of adding offset and n, a sum that could overflow. For an
  // array of 10 and offset 4, length 0 sends the last 6 bytes, while length 7 fails.
  if (source->length() - offset < n) return std::unexpected(end_of_file(cx));
  socket.append_written(cx.mc, std::span(source->bytes).subspan(offset, n));
  return Value();
}

Result<Value> write_object(Context& cx, Value receiver, std::span<const Value> args) {
  const SocketObject socket = OSTREL_TRY(connected_self(cx, receiver));
  const auto version = socket.state().object_encoding == 3 ? kestrune::amf::Version::Amf3
                                                           : kestrune::amf::Version::Amf0;
  const avm2::amf::ValueRef node = OSTREL_TRY(avm2::amf::serialize_alone(cx, arg(args, 0), version));
  // The object is encoded completely before anything is appended, so a failure at either step
  // leaves no partial object in the output buffer.
  const auto bytes = kestrune::amf::encode(*node, version);
  if (!bytes) return std::unexpected(Error::internal_from_str("Failed to serialize object"));
  socket.append_written(cx.mc, *bytes);
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::net::socket
