/*
 * Backs a script's XMLSocket objects: construct attaches a record with a timeout, a connection
 * handle and a read buffer, and the timeout accessors, connect, send and close all reach it
 * through on_socket. The network work itself is passed to the player, which knows the connection
 * by the handle that connect stored. on_data is the default handler for a message: it builds an
 * XML object from the text and passes it to the socket's own onXML, which a script may have
 * replaced.
 */
#include "core/avm1/globals/xml_socket.hpp"

#include <chrono>

#include "base/log.hpp"
#include "common/url.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm1/xml/xml_socket_record.hpp"

namespace kestrune::avm1 {

// The record lives in a collected cell, so without this the collector could free it while the
// script object still holds it.
void native::XmlSocket::trace(gc::Tracer& tracer) const { tracer.trace(socket); }

namespace globals::xml_socket {

namespace {

constexpr std::string_view kLogTarget = "kestrune_core::avm1::globals::xml_socket";

using Record = gc::GcCell<XmlSocketRecord>;

std::optional<Record> record_of(Object object) {
  if (const auto* p = object.native().get<native::XmlSocket>()) return p->socket;
  return std::nullopt;
}

template <class F>
Result<Value> on_socket(Object self, F&& f) {
  // An object without the payload gives undefined, not an error. Arguments are converted inside f,
  // so in that case none of their conversions run either.
  const auto record = record_of(self);
  if (!record) return Value();
  return f(*record);
}

Result<Value> get_timeout(Activation&, Object self, std::span<const Value>) {
  return on_socket(self, [](Record r) -> Result<Value> { return Value(static_cast<double>(r.borrow()->timeout_ms)); });
}

// ToInt32 kept as its unsigned bits: -1 is 4294967295 ms.
Result<Value> set_timeout(Activation& activation, Object self, std::span<const Value> args) {
  return on_socket(self, [&](Record r) -> Result<Value> {
    // The conversion may run script, so it is finished before the record is borrowed for writing;
    // if it fails, the old timeout stays.
    const double n = OSTREL_TRY(args::at(args, 0).to_number(activation));
    r.borrow_mut(activation.mc())->timeout_ms = static_cast<std::uint32_t>(args::to_int32(n));
    return Value();
  });
}

// Without a host argument, the host of the movie's URL; "localhost" for a
// file URL or one without a host.
Value default_host(Activation& activation) {
  const AvmString movie_url = activation.context().display.url(activation.mc(), activation.base_clip());
  const auto url = url::parse_absolute(movie_url.as_wstr().to_utf8_lossy().view());
  if (!url) {
    base::log::warn(kLogTarget, "XMLSocket::connect: Unable to parse movie URL");
    // Not an error: connect converts this empty value to a string like a given host and still asks
    // for the connection.
    return Value();
  }
  if (url->scheme == "file" || url->host.empty()) return Value(AvmString::new_static(activation.mc(), "localhost"));
  return Value(AvmString::new_utf8(activation.mc(), url->host));
}

Result<Value> connect(Activation& activation, Object self, std::span<const Value> args) {
  return on_socket(self, [&](Record r) -> Result<Value> {
    const Value given = args::at(args, 0);
    const Value host_value = given.is_nullish() ? default_host(activation) : given;
    const AvmString host = OSTREL_TRY(host_value.to_string(activation));
    // Truncated and taken modulo 65536 (the low half of ToUint32).
    const auto port = static_cast<std::uint16_t>(args::to_uint32(OSTREL_TRY(args::at(args, 1).to_number(activation))));
    // Read after both conversions, as those may run script that sets the timeout or closes this
    // very socket.
    const auto timeout = std::chrono::milliseconds(r.borrow()->timeout_ms);
    const auto previous = r.borrow()->handle;
    const auto handle = activation.context().player.connect_xml_socket(
        self, host.as_wstr().to_utf8_lossy().into_string(), port, timeout, previous);
    // When the player gives no handle the record keeps the previous one; the script gets true in
    // both cases.
    if (handle) r.borrow_mut(activation.mc())->handle = handle;
    return Value(true);
  });
}

Result<Value> send(Activation& activation, Object self, std::span<const Value> args) {
  return on_socket(self, [&](Record r) -> Result<Value> {
    const auto handle = r.borrow()->handle;
    // Tested before the argument is converted, so sending without a connection runs no script.
    if (!handle) return Value();
    const AvmString data = OSTREL_TRY(args::at(args, 0).to_string(activation));
    const auto text = data.as_wstr().to_utf8_lossy();
    std::vector<std::uint8_t> bytes(text.view().begin(), text.view().end());
    // A zero byte ends each message: "hi" goes out as three bytes, 68 69 00 in hex.
    bytes.push_back(0);
    activation.context().player.send_socket(*handle, std::move(bytes));
    return Value();
  });
}

Result<Value> close(Activation& activation, Object self, std::span<const Value>) {
  return on_socket(self, [&](Record r) -> Result<Value> {
    std::optional<SocketHandle> handle;
    {
      // The handle is taken out and cleared before the player is called, and the block ends this
      // borrow first. Whatever the call leads to can then borrow the record and finds no handle,
      // so a second close asks the player for nothing.
      auto record = r.borrow_mut(activation.mc());
      handle = record->handle;
      record->handle.reset();
      record->read_buffer.clear();
    }
    if (handle) activation.context().player.close_socket(*handle);
    return Value();
  });
}

// The default handler: the message parsed by the environment's XML class
// and handed to onXML.
Result<Value> on_data(Activation& activation, Object self, std::span<const Value> args) {
  const Object xml_constructor = activation.prototypes().xml_constructor;
  Value xml;
  // If the environment's XML constructor is not a native function, xml stays undefined and onXML
  // is called with that.
  if (xml_constructor.cell().borrow()->native.function()) {
    auto made = xml_constructor.construct(activation, args);
    // The error of a failed construction ends here and onXML is not called; an error from onXML
    // itself does go on to the caller.
    if (!made) {
      base::log::warn(kLogTarget, "default XMLSocket.onData() received invalid XML; message ignored");
      return Value();
    }
    xml = *made;
  }
  const Value on_xml_args[] = {xml};
  OSTREL_TRY(self.call_method(activation, AvmString::new_static(activation.mc(), "onXML"), on_xml_args,
                              ExecutionReason::Special));
  return Value();
}

}  // namespace

Result<Value> construct(Activation& activation, Object self, std::span<const Value>) {
  // Only an object without a payload gets a record: running the constructor again on a socket
  // keeps its handle and timeout, and an object of another native kind keeps its own payload.
  if (self.native_is(NativeKind::None))
    self.set_native(activation.mc(), NativeObject(native::XmlSocket{Record::make(activation.mc())}));
  return Value(self);
}

std::span<const Declaration> prototype_declarations() {
  // Static, because the returned span only points at the table.
  static const Declaration t[] = {
      decl::property("timeout", get_timeout, set_timeout),
      decl::method("close", close),
      decl::method("connect", connect),
      decl::method("send", send),
      decl::method("onConnect", empty_native, DE_DD),
      decl::method("onClose", empty_native, DE_DD),
      decl::method("onData", on_data, DE_DD),
      decl::method("onXML", empty_native, DE_DD),
  };
  return t;
}

}  // namespace globals::xml_socket

}  // namespace kestrune::avm1
