// Natives of flash.net::NetStream: each object wraps one engine net stream,
// which plays, pauses, seeks and reports through the same stream functions
// the AVM1 NetStream uses.
#include <string>
#include <vector>

#include "core/avm2/byte_array.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/net.hpp"
#include "core/avm2/net_stream_object.hpp"
#include "core/streams/stream_context.hpp"

namespace kestrune::avm2::globals::flash::net::net_stream {

namespace {

// None for a receiver that is not a NetStream. The natives then return undefined instead of
// throwing.
std::optional<NetStreamHandle> self(Value receiver) {
  const auto object = NetStreamObject::from(receiver);
  return object ? std::optional(object->stream()) : std::nullopt;
}

// Runs `step` over the player's streams for a NetStream receiver.
template <class F>
Result<Value> with_stream(Context& cx, Value receiver, F&& step) {
  const auto stream = self(receiver);
  if (!stream || !cx.player) return Value();
  // The step's return value is discarded, so it has no way to report an error. Callers do every
  // conversion that can throw before they come here.
  cx.player->with_streams([&](StreamContext& context) { step(context, *stream); });
  return Value();
}

// A byte count: an int below 2^31, a Number from there.
Value byte_count(std::size_t n) {
  // 2147483647 still fits an int. 2147483648 does not and would turn negative in the cast, so it
  // becomes a Number.
  return n <= 0x7FFF'FFFFu ? Value(static_cast<std::int32_t>(n)) : Value(static_cast<double>(n));
}

}  // namespace

// The engine stream is made with its object; it reports to that object and
// delivers script data to it until a script sets another client.
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  // Stream and object refer to each other, and the object's record needs the stream at
  // construction. The stream is therefore made with no owner and given its object once that
  // exists.
  const NetStreamHandle stream = kestrune::net_stream::make(cx.mc, std::monostate{});
  const NetStreamObject object(ScriptObject::instance_record<NetStreamObjectData>(cx.mc, class_object, stream));
  kestrune::net_stream::set_avm2_object(cx.mc, stream, Object(object));
  return Object(object);
}

Result<Value> play(Context& cx, Value receiver, std::span<const Value> args) {
  // Tested before the conversion below, so a wrong receiver does not run a script's toString.
  // with_stream tests it again for its own use.
  if (!self(receiver)) return Value();
  std::optional<std::string> name;
  // No argument and null both play without a name. An undefined passed explicitly is not caught
  // here and is converted to text like other values.
  if (!args.empty() && !args[0].is_null()) {
    const AvmString text = OSTREL_TRY(args[0].coerce_to_string(cx));
    name = text.as_wstr().to_utf8_lossy().into_string();
  }
  return with_stream(cx, receiver, [&](StreamContext& context, NetStreamHandle stream) {
    // The view points into the local name, captured by reference, so this relies on the step
    // running before with_stream returns.
    kestrune::net_stream::play(context, stream, name ? std::optional<std::string_view>(*name) : std::nullopt);
  });
}

Result<Value> pause(Context& cx, Value receiver, std::span<const Value>) {
  return with_stream(cx, receiver, kestrune::net_stream::pause);
}

Result<Value> resume(Context& cx, Value receiver, std::span<const Value>) {
  return with_stream(cx, receiver, kestrune::net_stream::resume);
}

Result<Value> toggle_pause(Context& cx, Value receiver, std::span<const Value>) {
  return with_stream(cx, receiver, kestrune::net_stream::toggle_pause);
}

Result<Value> seek(Context& cx, Value receiver, std::span<const Value> args) {
  if (!self(receiver)) return Value();
  const double offset_s = OSTREL_TRY(arg(args, 0).coerce_to_number(cx));
  return with_stream(cx, receiver, [&](StreamContext& context, NetStreamHandle stream) {
    // Scripts give seconds and the engine takes milliseconds: seek(2.5) queues 2500.
    kestrune::net_stream::queue_seek(context, stream, offset_s * 1000.0, true);
  });
}

Result<Value> append_bytes(Context& cx, Value receiver, std::span<const Value> args) {
  if (!self(receiver)) return Value();
  const auto target = arg(args, 0).object();
  const auto array = target ? ByteArrayObject::from(*target) : std::nullopt;
  // A missing argument, null and an object that is not a ByteArray all give the same error, naming
  // "bytes".
  if (!array) {
    const error_messages::ErrorArg name[] = {std::string_view("bytes")};
    return std::unexpected(error::make_error_with(cx, ErrorId::NullParameter, name));
  }
  // The bytes are copied so that the borrow of the array's storage ends with this statement. The
  // stream then works from the copy and holds no borrow while it runs.
  std::vector<std::uint8_t> bytes = (*array)->storage().borrow()->bytes;
  return with_stream(cx, receiver, [&](StreamContext& context, NetStreamHandle stream) {
    kestrune::net_stream::append_data(context, stream, bytes);
  });
}

// The stream counts in milliseconds and scripts read seconds, so 1500 is returned as 1.5. The
// value comes straight from the stream and needs no player.
Result<Value> get_time(Context&, Value receiver, std::span<const Value>) {
  const auto stream = self(receiver);
  if (!stream) return Value();
  return Value((*stream)->playback->stream_time / 1000.0);
}

Result<Value> get_bytes_loaded(Context&, Value receiver, std::span<const Value>) {
  const auto stream = self(receiver);
  if (!stream) return Value();
  return byte_count(kestrune::net_stream::bytes_loaded(*stream));
}

Result<Value> get_bytes_total(Context&, Value receiver, std::span<const Value>) {
  const auto stream = self(receiver);
  if (!stream) return Value();
  return byte_count(kestrune::net_stream::bytes_total(*stream));
}

Result<Value> get_client(Context&, Value receiver, std::span<const Value>) {
  const auto stream = self(receiver);
  if (!stream) return Value();
  // The stream holds its client as a raw handle, which is turned back into an object here. An
  // empty handle is answered with null.
  const auto client = Object::from_handle((*stream)->avm2_client);
  return client ? Value(*client) : Value::null();
}

Result<Value> set_client(Context& cx, Value receiver, std::span<const Value> args) {
  const auto stream = self(receiver);
  if (!stream) return Value();
  // The client must be an object: a number is refused along with null, whereas LocalConnection
  // accepts any value but null and undefined.
  const auto client = arg(args, 0).object();
  if (!client) return std::unexpected(error::make_error(cx, ErrorId::InvalidParameter, ErrorClassRole::TypeError));
  // The client is kept in the engine stream, not in a slot of the script object, and get_client
  // reads it back from there.
  NetStreamHandle::write(cx.mc, *stream).avm2_client = *client;
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::net::net_stream
