// Natives of flash.net::NetConnection and flash.net::Responder. The object
// keeps its connection's handle in two slots; the connections themselves,
// their status events and their traffic belong to the player's table.
#include "as3_builtins/slots.hpp"
#include "core/avm2/amf/conversion.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/globals/net.hpp"
#include "core/avm2/net_connection_host.hpp"
#include "core/runtime/stub.hpp"

namespace kestrune::avm2::globals::flash::net {

namespace {

namespace connection_slots = as3_builtins::slots::flash::net::net_connection;
namespace responder_slots = as3_builtins::slots::flash::net::responder;

std::string utf8_of(AvmString s) { return s.as_wstr().to_utf8_lossy().into_string(); }

// The handle kept by the object; none before connect and after close.
std::optional<SlotKey> handle_of(Object connection) {
  // Index 0 stands for no handle, so the table must not give it to a connection. The version
  // matters only beside a nonzero index.
  const std::uint32_t index = connection->get_slot(connection_slots::_handle_index).expect_u32();
  if (index == 0) return std::nullopt;
  return SlotKey{index, connection->get_slot(connection_slots::_handle_version).expect_u32()};
}

// No handle is written as a default SlotKey, which handle_of reads as none as long as its index is
// 0. Both slots are written together, so an index is not left with the version of another handle.
void set_handle(Context& cx, Object connection, std::optional<SlotKey> handle) {
  const SlotKey key = handle.value_or(SlotKey{});
  ScriptObject::set_slot(cx.mc, connection, connection_slots::_handle_index, Value::from_u32(key.index));
  ScriptObject::set_slot(cx.mc, connection, connection_slots::_handle_version, Value::from_u32(key.version));
}

Error not_connected(Context& cx) { return error::make_error(cx, ErrorId::NetConnectionNotConnected); }

// The answer of a getter that only a live local connection has.
Result<Value> when_local(Context& cx, Value receiver, Value answer) {
  // A missing handle, a missing player and any answer from is_local other than true all end in the
  // same error. A remoting connection therefore throws here even while it is open.
  const auto handle = handle_of(receiver.as_object());
  if (!handle || !cx.player || cx.player->net_connections().is_local(*handle) != true)
    return std::unexpected(not_connected(cx));
  return answer;
}

Value string_value(Context& cx, std::string_view text) { return Value(AvmString::new_utf8(cx.mc, text)); }

// Cannot fail: null and undefined become the text "null", and a coercion that throws becomes an
// empty text, its error dropped.
std::string text_or_null(Context& cx, Value v) {
  if (v.is_null_or_undefined()) return "null";
  return utf8_of(v.coerce_to_string(cx).value_or(cx.common().empty_string()));
}

}  // namespace

namespace net_connection {

Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(ObjectKind::NetConnectionObject, ScriptObject::instance_record(cx.mc, class_object));
}

// A null or undefined command opens a local connection, and a remoting URL opens one to that URL.
Result<Value> connect(Context& cx, Value receiver, std::span<const Value> args) {
  const Object self = receiver.as_object();
  const Value command = arg(args, 0);
  if (!cx.player) return Value();
  NetConnectionHost& host = cx.player->net_connections();
  std::optional<std::string> url;
  if (!command.is_null_or_undefined()) {
    std::string text = utf8_of(OSTREL_TRY(command.coerce_to_string(cx)));
    // Any other command returns before the handle is touched, so a connection opened earlier stays
    // in place.
    if (!kestrune::amf::is_remoting_url(text)) {
      cx.player->stub_tracker().encounter(
          Stub::avm2_method("flash.net.NetConnection", "connect", "with non-null, non-http command"));
      return Value();
    }
    url = std::move(text);
  }
  const bool local = !url.has_value();
  const std::optional<SlotKey> old = handle_of(self);
  // The new handle is stored before the old connection is closed. Anything that looks at the
  // object during that close finds the new connection, and the object is at no point without a
  // handle.
  set_handle(cx, self, host.open(self, std::move(url)));
  if (old) host.close(*old, false);
  // A local connection has nothing to wait for, so success is reported from within connect. The
  // slots are already set by then, and a listener that reads connected gets true. For a remoting
  // URL no event is sent here.
  if (local) {
    const NetStatusPair success[] = {{"code", "NetConnection.Connect.Success"}, {"level", "status"}};
    if (auto event = EventObject::net_status_event(cx, success)) avm2::events::dispatch_event(cx, self, *event);
  }
  return Value();
}

Result<Value> close(Context& cx, Value receiver, std::span<const Value>) {
  const Object self = receiver.as_object();
  const auto handle = handle_of(self);
  // The slots are cleared before the table closes the connection, so code run by that close
  // already sees the object as unconnected. A second close finds no handle and does nothing.
  set_handle(cx, self, std::nullopt);
  if (handle && cx.player) cx.player->net_connections().close(*handle, true);
  return Value();
}

// The arguments are serialized before the handle is tested, so an argument that cannot be
// serialized is reported ahead of a missing connection.
Result<Value> call(Context& cx, Value receiver, std::span<const Value> args) {
  const Object self = receiver.as_object();
  std::string command = text_or_null(cx, arg(args, 0));
  std::optional<Object> responder;
  // A second argument that is not a Responder raises no error; the request then goes out without
  // one.
  if (arg(args, 1).is_kind(ObjectKind::ResponderObject)) responder = arg(args, 1).as_object();
  // One table for every argument of the call.
  amf::WriteTable table;
  // Arguments from position 2 on form one array: call("m", null, 1, 2) sends [1, 2], and a call
  // without extra arguments sends an empty array.
  kestrune::amf::StrictArray body;
  for (std::size_t i = 2; i < args.size(); ++i)
    body.values.push_back(OSTREL_TRY(amf::serialize_value(cx, args[i], amf::Version::Amf0, table)));
  const auto handle = handle_of(self);
  if (!handle) return std::unexpected(not_connected(cx));
  if (cx.player)
    cx.player->net_connections().send_request(*handle, std::move(command), kestrune::amf::make(std::move(body)),
                                              responder);
  return Value();
}

// Without a connection the header is dropped silently, where call throws. The value is serialized
// first all the same, so its errors still reach the script.
Result<Value> add_header(Context& cx, Value receiver, std::span<const Value> args) {
  const Object self = receiver.as_object();
  std::string name = text_or_null(cx, arg(args, 0));
  const bool must_understand = arg(args, 1).coerce_to_boolean();
  amf::WriteTable table;
  kestrune::amf::ValueRef value = OSTREL_TRY(amf::serialize_value(cx, arg(args, 2), amf::Version::Amf0, table));
  const auto handle = handle_of(self);
  if (handle && cx.player)
    cx.player->net_connections().add_header(*handle, {std::move(name), must_understand, std::move(value)});
  return Value();
}

// True only for a local connection. One opened with a remoting URL reports false although the
// object holds a handle for it.
Result<Value> get_connected(Context& cx, Value receiver, std::span<const Value>) {
  const auto handle = handle_of(receiver.as_object());
  return Value(handle && cx.player && cx.player->net_connections().is_local(*handle) == true);
}

// Answers null without a connection or when the table has no URI for it, unlike the getters built
// on when_local, which throw.
Result<Value> get_uri(Context& cx, Value receiver, std::span<const Value>) {
  const auto handle = handle_of(receiver.as_object());
  if (!handle || !cx.player) return Value::null();
  const auto uri = cx.player->net_connections().uri(*handle);
  return uri ? string_value(cx, *uri) : Value::null();
}

// This getter and those below prepare a fixed answer and let when_local decide whether the script
// gets it or an error.
Result<Value> get_protocol(Context& cx, Value receiver, std::span<const Value>) {
  return when_local(cx, receiver, string_value(cx, "rtmp"));
}
Result<Value> get_far_id(Context& cx, Value receiver, std::span<const Value>) {
  return when_local(cx, receiver, Value(cx.common().empty_string()));
}
Result<Value> get_near_id(Context& cx, Value receiver, std::span<const Value>) {
  return when_local(cx, receiver, Value(cx.common().empty_string()));
}
// The answer is 64 characters '0' as text, not 64 zero bytes.
Result<Value> get_far_nonce(Context& cx, Value receiver, std::span<const Value>) {
  return when_local(cx, receiver, string_value(cx, std::string(64, '0')));
}
Result<Value> get_near_nonce(Context& cx, Value receiver, std::span<const Value>) {
  return when_local(cx, receiver, string_value(cx, std::string(64, '0')));
}
Result<Value> get_using_tls(Context& cx, Value receiver, std::span<const Value>) {
  return when_local(cx, receiver, Value(false));
}
Result<Value> get_connected_proxy_type(Context& cx, Value receiver, std::span<const Value>) {
  return when_local(cx, receiver, string_value(cx, "none"));
}

}  // namespace net_connection

namespace responder {

Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  return Object(ObjectKind::ResponderObject, ScriptObject::instance_record(cx.mc, class_object));
}

// Each a function object or none, replacing what was stored before.
Result<Value> init(Context& cx, Value receiver, std::span<const Value> args) {
  const Object self = receiver.as_object();
  // Argument 0 goes to the result slot and argument 1 to the status slot.
  for (auto [index, slot] : {std::pair{0u, responder_slots::_result}, std::pair{1u, responder_slots::_status}}) {
    const Value f = arg(args, index);
    // Both slots are written on each call. Passing only a result function therefore sets the
    // status slot to null, and a value that is not a function is stored as null without an error.
    ScriptObject::set_slot(cx.mc, self, slot, f.is_kind(ObjectKind::FunctionObject) ? f : Value::null());
  }
  return Value();
}

}  // namespace responder

}  // namespace kestrune::avm2::globals::flash::net
