/*
 * Gives AVM1 scripts their NetConnection objects. The script object carries a native record
 * holding at most one connection handle, and a host obtained from the player does the real work
 * behind that handle. Connecting opens a handle and stores it, closing takes it out, and the other
 * methods look it up again on each use. The constructor has to run first, because without the
 * record there is nowhere to keep a handle. When the handle or the host is absent, requests and
 * headers are dropped without an error.
 */
#include "core/avm1/globals/net_connection.hpp"

#include <optional>
#include <string>

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/amf/conversion.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/net_connection_host.hpp"
#include "core/avm1/script_object.hpp"
#include "stub_native.hpp"

namespace kestrune::avm1::globals::net_connection {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm1::globals::netconnection";

using Record = gc::GcCell<native::NetConnectionRecord>;

std::optional<Record> record_of(Object self) {
  if (const auto* p = self.native().get<native::NetConnection>()) return p->record;
  return std::nullopt;
}

// Empty in two cases that callers here treat alike unless they test record_of first: the receiver
// is not a NetConnection, or it is one with nothing open.
std::optional<SlotKey> handle_of(Object self) {
  const auto record = record_of(self);
  return record ? record->borrow()->handle : std::nullopt;
}

NetConnectionHost* host_of(Activation& activation) { return activation.context().player.net_connections(); }

std::string utf8_of(AvmString s) { return s.as_wstr().to_utf8_lossy().into_string(); }

// The object takes the new connection's handle; the one it held is closed
// after, so that its owner hears "Closed" before anything of the new one.
void replace_connection(Activation& activation, NetConnectionHost& host, Object self, std::optional<std::string> url) {
  // Opening comes first, so the new handle already exists when the exchange below swaps it in and
  // yields the old one.
  const SlotKey handle = host.open(self, std::move(url));
  std::optional<SlotKey> previous;
  if (const auto record = record_of(self)) previous = std::exchange(record->borrow_mut(activation.mc())->handle, handle);
  if (previous) host.close(*previous, false);
}

// A null or undefined argument opens a connection without a URL and reports success at once. A
// remoting URL opens one too, but no status is sent from here. Other text is reported as a stub
// and leaves the current connection untouched.
Result<Value> connect(Activation& activation, Object self, std::span<const Value> args) {
  NetConnectionHost* host = host_of(activation);
  const Value given = args::at(args, 0);
  if (!given.is_nullish()) {
    std::string text = utf8_of(OSTREL_TRY(given.to_string(activation)));
    if (!kestrune::amf::is_remoting_url(text)) {
      activation.context().player.encounter_stub_detail("NetConnection", "connect", "with non-null, non-http command");
      return Value();
    }
    if (host) replace_connection(activation, *host, self, std::move(text));
    return Value();
  }
  if (!host) return Value();
  replace_connection(activation, *host, self, std::nullopt);
  // Sent after the handle is stored, so a script handler reacting to the status already finds the
  // object connected. A failure in that callback is logged and does not reach the caller of
  // connect.
  if (auto sent = host->send_status(self, "NetConnection.Connect.Success"); !sent)
    base::log::error(kLogTarget, "Unhandled error sending connection callback: {}", sent.error());
  return Value();
}

Result<Value> close(Activation& activation, Object self, std::span<const Value>) {
  const auto record = record_of(self);
  if (!record) return Value();
  // The handle is cleared before the host is told, so script code that runs during the close sees
  // an unconnected object, and a second close finds nothing to do.
  const auto handle = std::exchange(record->borrow_mut(activation.mc())->handle, std::nullopt);
  if (handle)
    if (NetConnectionHost* host = host_of(activation)) host->close(*handle, true);
  return Value();
}

Result<Value> call(Activation& activation, Object self, std::span<const Value> args) {
  if (!record_of(self)) return Value();
  // Argument conversion can run script code, and that code may close or replace the connection.
  // The handle is therefore read only after the command and body are ready.
  std::string command = utf8_of(OSTREL_TRY(args::at(args, 0).to_string(activation)));
  kestrune::amf::StrictArray body;
  // Arguments 0 and 1 are the command and the responder, so the body starts at index 2: call("f",
  // r, 7, 8) sends [7, 8]. With two arguments or fewer the body is an empty array.
  if (args.size() > 2) body.values = avm1::amf::serialize_values(activation, args.subspan(2));
  const auto handle = handle_of(self);
  NetConnectionHost* host = host_of(activation);
  if (!handle || !host) return Value();
  std::optional<Object> responder;
  if (args.size() >= 2) responder = OSTREL_TRY(args[1].coerce_to_object(activation));
  host->send_request(*handle, std::move(command), kestrune::amf::make(std::move(body)), responder);
  return Value();
}

Result<Value> add_header(Activation& activation, Object self, std::span<const Value> args) {
  if (!record_of(self)) return Value();
  std::string name = utf8_of(OSTREL_TRY(args::at(args, 0).to_string(activation)));
  const bool must_understand = args::at(args, 1).as_bool(activation.swf_version());
  kestrune::amf::ValueRef value = avm1::amf::serialize_value(activation, args::at(args, 2));
  // Looked up after the three conversions, for the same reason as in call: they may run script
  // that changes the connection.
  const auto handle = handle_of(self);
  NetConnectionHost* host = host_of(activation);
  if (handle && host) host->add_header(*handle, {std::move(name), must_understand, std::move(value)});
  return Value();
}

bool is_live_local(Activation& activation, Object self) {
  const auto handle = handle_of(self);
  NetConnectionHost* host = host_of(activation);
  return handle && host && host->is_local(*handle) == true;
}

Result<Value> get_is_connected(Activation& activation, Object self, std::span<const Value>) {
  // Another receiver gets undefined, while a NetConnection with nothing open gets false.
  if (!record_of(self)) return Value();
  return Value(is_live_local(activation, self));
}

Result<Value> get_uri(Activation& activation, Object self, std::span<const Value>) {
  const auto handle = handle_of(self);
  NetConnectionHost* host = host_of(activation);
  if (!handle || !host) return Value();
  const auto uri = host->uri(*handle);
  if (!uri) return Value();
  return Value(AvmString::new_utf8(activation.mc(), *uri));
}

Result<Value> get_protocol(Activation& activation, Object self, std::span<const Value>) {
  // Only a live connection the host calls local has a protocol; a remoting connection or a closed
  // one answers undefined.
  if (!is_live_local(activation, self)) return Value();
  return Value(AvmString::new_static(activation.mc(), "rtmp"));
}

}  // namespace

Result<Value> construct(Activation& activation, Object self, std::span<const Value>) {
  self.set_native(activation.mc(), NativeObject(native::NetConnection{Record::make(activation.mc())}));
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      decl::property("protocol", get_protocol, nullptr), decl::method("connect", connect, DE_DD),
      decl::method("close", close, DE_DD),               decl::method("call", call, DE_DD),
      decl::method("addHeader", add_header, DE_DD),      decl::property("isConnected", get_is_connected, nullptr),
      decl::property("uri", get_uri, nullptr),
  };
  return t;
}

}  // namespace kestrune::avm1::globals::net_connection
