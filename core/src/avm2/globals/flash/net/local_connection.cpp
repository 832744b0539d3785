// flash.net::LocalConnection: the object's registration, its status events
// and received calls, and the natives that check names and arguments before
// handing them to the player's table of local connections.
#include "core/avm2/globals/local_connection.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "as3_builtins/slots.hpp"
#include "base/log.hpp"
#include "core/avm2/amf/conversion.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/local_connection_host.hpp"
#include "core/avm2/local_connection_object.hpp"
#include "core/avm2/player_services.hpp"

namespace kestrune::avm2 {

namespace {

namespace local_connection_slots = as3_builtins::slots::flash::net::local_connection;
constexpr std::string_view kLogTarget = "kestrune_core::avm2::globals::flash::net::local_connection";

}  // namespace

// The name slot doubles as the connected state: it holds a string while the object is registered
// and null after close. Only the slot is read, so the test also works without a player.
bool LocalConnectionObject::is_connected(Object connection) {
  return connection->get_slot(local_connection_slots::_connection_name).is_string();
}

// False covers three cases: the object already has a name, there is no player, or the player's
// table refuses the name. In each of them the slot stays as it was.
bool LocalConnectionObject::connect(Context& cx, Object connection, wstr::WStr name) {
  if (is_connected(connection) || !cx.player) return false;
  const std::optional<wstr::WString> full_name = cx.player->local_connections().connect(connection, name);
  if (!full_name) return false;
  // The slot keeps the name the table returned, not the one passed in, because close hands this
  // text back to the table to find the entry.
  ScriptObject::set_slot(cx.mc, connection, local_connection_slots::_connection_name,
                         Value(AvmString::new_wstr(cx.mc, *full_name)));
  return true;
}

// Closing an unconnected object does nothing. The slot is cleared even when there is no player, so
// is_connected is false afterwards in every case.
void LocalConnectionObject::close(Context& cx, Object connection) {
  const Value name = connection->get_slot(local_connection_slots::_connection_name);
  if (!name.is_string()) return;
  if (cx.player) cx.player->local_connections().close(name.as_string().as_wstr());
  ScriptObject::set_slot(cx.mc, connection, local_connection_slots::_connection_name, Value::null());
}

void LocalConnectionObject::send_status(Context& cx, Object connection, std::string_view level) {
  const auto event = EventObject::status_event(cx, level);
  if (!event) base::fatal("the StatusEvent of a LocalConnection could not be made");
  events::dispatch_event(cx, connection, *event);
}

// Rebuilds the arguments as AVM2 values, calls the named method on the client and handles a
// failure here. The caller gets no result, so an error in the callback never reaches it.
void LocalConnectionObject::deliver_message(Context& cx, Object connection, AvmString method_name,
                                            std::span<const kestrune::amf::ValueRef> arguments) {
  std::vector<Value> values;
  values.reserve(arguments.size());
  for (const kestrune::amf::ValueRef& argument : arguments) {
    // A fresh table for each argument mirrors send, which also serializes each one with a table of
    // its own. Sharing one table here would mix up the object references of separate arguments.
    amf::ReadTable table;
    // An empty reference or a value that cannot be read becomes undefined instead of being
    // skipped, so later arguments keep their positions.
    auto value = argument ? amf::deserialize_value(cx, *argument, table) : Result<Value>(Value());
    values.push_back(value ? *value : Value());
  }
  // allocate fills this slot with the connection itself and set_client refuses null and undefined,
  // so an empty client here means that invariant was broken.
  const Value client = connection->get_slot(local_connection_slots::_client);
  // Any value but null or undefined is a client (a script may set a number).
  if (client.is_null_or_undefined()) base::fatal("Client must be initialized");
  auto called = client.call_property(cx.public_name(method_name), values, cx);
  if (called) return;
  const Error& error = called.error();
  // An internal error is only logged and raises no event. The thrown value is read below this
  // test, once it is known that the error came from a script.
  if (error.is_internal()) {
    base::log::error(kLogTarget, "Unhandled error dispatching AVM2 LocalConnection method call to '{}': {}",
                     method_name.as_wstr().display(), error.debug());
    return;
  }
  const Value thrown = error.value();
  const std::string text = fmt::format("Error #2095: flash.net.LocalConnection was unable to invoke callback {}.",
                                       method_name.as_wstr().display());
  // The event's error is typed Error: a thrown value of another kind goes as null.
  const Value error_object = thrown.is_kind(ObjectKind::ErrorObject) ? thrown : Value::null();
  // The event goes to the connection, not to the client, so a script listens on the
  // LocalConnection even when another object receives the calls.
  if (const auto event = EventObject::async_error_event(cx, AvmString::new_utf8(cx.mc, text), error_object))
    events::dispatch_event(cx, connection, *event);
}

namespace globals::flash::net::local_connection {

namespace {

bool is_local_connection(Value receiver) { return receiver.is_kind(ObjectKind::LocalConnectionObject); }

// The parameter name fills the placeholder in the error message.
Error empty_parameter(Context& cx, std::string_view which) {
  const error_messages::ErrorArg args[] = {which};
  return error::make_error_with(cx, ErrorId::EmptyStringParameter, args);
}

}  // namespace

// A new connection is its own client, so received calls look for methods on the LocalConnection
// object until a script sets another one.
Result<Object> allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  const Object connection(ObjectKind::LocalConnectionObject, ScriptObject::instance_record(cx.mc, class_object));
  ScriptObject::set_slot(cx.mc, connection, local_connection_slots::_client, Value(connection));
  return connection;
}

// Arguments are checked before the receiver. Null is refused ahead of the coercion, which could
// otherwise turn it into ordinary text, and the coercion may itself throw.
Result<Value> connect(Context& cx, Value receiver, std::span<const Value> args) {
  const Value name = arg(args, 0);
  if (name.is_null_or_undefined()) return std::unexpected(error_messages::make_error_2007(cx, "connectionName"));
  const AvmString text = OSTREL_TRY(name.coerce_to_string(cx));
  if (text.as_wstr().is_empty()) return std::unexpected(empty_parameter(cx, "connectionName"));
  // A colon anywhere is refused, so "a:b" fails here. send has no such test and passes a name with
  // a colon on to the table.
  if (text.as_wstr().contains_char(':')) return std::unexpected(error::make_error(cx, ErrorId::InvalidParameter));
  if (!is_local_connection(receiver)) return Value();
  // Whatever made the registration return false, the script sees the same AlreadyConnected error.
  if (!LocalConnectionObject::connect(cx, receiver.as_object(), text.as_wstr()))
    return std::unexpected(error::make_error(cx, ErrorId::AlreadyConnected));
  return Value();
}

// Both null checks come before both coercions, so a null method name is reported without
// converting the connection name. The empty checks follow in the same order, connection name
// first.
Result<Value> send(Context& cx, Value receiver, std::span<const Value> args) {
  const Value name = arg(args, 0);
  const Value method = arg(args, 1);
  if (name.is_null_or_undefined()) return std::unexpected(error_messages::make_error_2007(cx, "connectionName"));
  if (method.is_null_or_undefined()) return std::unexpected(error_messages::make_error_2007(cx, "methodName"));
  const AvmString name_text = OSTREL_TRY(name.coerce_to_string(cx));
  const AvmString method_text = OSTREL_TRY(method.coerce_to_string(cx));
  if (name_text.as_wstr().is_empty()) return std::unexpected(empty_parameter(cx, "connectionName"));
  if (method_text.as_wstr().is_empty()) return std::unexpected(empty_parameter(cx, "methodName"));
  const wstr::WStr method_units = method_text.as_wstr();
  // The whole name is compared exactly: a name that only contains a reserved one, or differs from
  // it in case, passes.
  if (std::ranges::any_of(kReservedMethods,
                          [&](std::string_view reserved) { return method_units == wstr::WStr::from_latin1(reserved); }))
    return std::unexpected(error::make_error(cx, ErrorId::InvalidParameter));
  // Each argument on its own: an object met in two arguments arrives twice.
  std::vector<kestrune::amf::ValueRef> arguments;
  // Positions 0 and 1 are the two names, so send("c", "m", 5, "x") passes on two arguments. One
  // that cannot be serialized ends the call before the table has seen anything.
  for (std::size_t i = 2; i < args.size(); ++i) {
    amf::WriteTable table;
    arguments.push_back(OSTREL_TRY(amf::serialize_value(cx, args[i], amf::Version::Amf0, table)));
  }
  if (!is_local_connection(receiver) || !cx.player) return Value();
  if (!cx.player->local_connections().send(receiver.as_object(), name_text.as_wstr(), method_units,
                                           std::move(arguments)))
    return std::unexpected(error::make_error(cx, ErrorId::OutOfMemory));
  return Value();
}

// Closing an unconnected object throws here, while LocalConnectionObject::close ignores it. A
// second close in a row therefore gives NotConnected.
Result<Value> close(Context& cx, Value receiver, std::span<const Value>) {
  if (!is_local_connection(receiver)) return Value();
  const Object connection = receiver.as_object();
  if (!LocalConnectionObject::is_connected(connection))
    return std::unexpected(error::make_error(cx, ErrorId::NotConnected));
  LocalConnectionObject::close(cx, connection);
  return Value();
}

// The receiver plays no part: the domain belongs to the player's table, and "unknown" stands in
// when there is no player.
Result<Value> get_domain(Context& cx, Value, std::span<const Value>) {
  const std::string domain = cx.player ? cx.player->local_connections().domain() : std::string("unknown");
  return Value(AvmString::new_utf8(cx.mc, domain));
}

Result<Value> get_client(Context&, Value receiver, std::span<const Value>) {
  if (!is_local_connection(receiver)) return Value();
  return receiver.as_object()->get_slot(local_connection_slots::_client);
}

// Refusing null and undefined keeps the invariant that deliver_message enforces with a fatal
// error.
Result<Value> set_client(Context& cx, Value receiver, std::span<const Value> args) {
  if (!is_local_connection(receiver)) return Value();
  const Value client = arg(args, 0);
  if (client.is_null_or_undefined())
    return std::unexpected(error::make_error(cx, ErrorId::InvalidParameter, ErrorClassRole::TypeError));
  ScriptObject::set_slot(cx.mc, receiver.as_object(), local_connection_slots::_client, client);
  return Value();
}

}  // namespace globals::flash::net::local_connection

}  // namespace kestrune::avm2
