/*
 * Lets script objects register under a connection name and send method calls to other named
 * connections through the player's host. Each constructed object carries a record whose full name
 * is present exactly while the object is connected; connect fills it and close empties it. The
 * host does the registration, the delivery and the domain lookup, and a player may have none,
 * which each method handles in its own way.
 */
#include "core/avm1/globals/local_connection.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/amf/conversion.hpp"
#include "core/avm1/globals/args.hpp"
#include "core/avm1/local_connection_host.hpp"
#include "core/avm1/script_object.hpp"
#include "stub_native.hpp"

namespace kestrune::avm1::globals::local_connection {

namespace {

using Record = gc::GcCell<native::LocalConnectionRecord>;

// Gives nothing for an object that was not set up by construct, and connect and close then answer
// undefined.
std::optional<Record> record_of(Object self) {
  if (const auto* p = self.native().get<native::LocalConnection>()) return p->record;
  return std::nullopt;
}

LocalConnectionHost* host_of(Activation& activation) { return activation.context().player.local_connections(); }

// A present, non-empty String argument.
std::optional<AvmString> name_argument(std::span<const Value> args, std::size_t i) {
  // Nothing is converted here, so a number is refused and not turned into a name.
  const auto text = args::at(args, i).as_string();
  if (!text || text->as_wstr().is_empty()) return std::nullopt;
  return text;
}

// False means a bad name, no host, an existing connection or a refusal by the host. Undefined
// means that self is not a connection object.
Result<Value> connect(Activation& activation, Object self, std::span<const Value> args) {
  const auto name = name_argument(args, 0);
  if (!name || name->as_wstr().contains_char(static_cast<std::uint8_t>(':'))) return Value(false);
  const auto record = record_of(self);
  if (!record) return Value();
  LocalConnectionHost* host = host_of(activation);
  // A connected object must be closed before it can connect again; replacing the name here would
  // lose the one that close has to give back to the host.
  if (!host || record->borrow()->full_name) return Value(false);
  auto full_name = host->connect(self, name->as_wstr());
  if (!full_name) return Value(false);
  // The name kept is the one the host returned, not the script's argument, because close must hand
  // the host that same name.
  record->borrow_mut(activation.mc())->full_name = std::move(*full_name);
  return Value(true);
}

// Methods of the connection object itself, which a send cannot name.
bool is_reserved_method(wstr::WStr name) {
  static constexpr std::array<std::string_view, 6> kReserved = {"send",      "connect",           "close",
                                                                 "allowDomain", "allowInsecureDomain", "domain"};
  return std::ranges::any_of(kReserved, [&](std::string_view r) { return name == wstr::WStr::from_latin1(r); });
}

// The result tells only whether the two names were acceptable. It is true even without a host, and
// it does not show that a receiver exists.
Result<Value> send(Activation& activation, Object self, std::span<const Value> args) {
  const auto connection_name = name_argument(args, 0);
  const auto method_name = name_argument(args, 1);
  if (!connection_name || !method_name || is_reserved_method(method_name->as_wstr())) return Value(false);
  std::vector<kestrune::amf::ValueRef> arguments;
  // Everything after the two names becomes the call's arguments. They are serialized before the
  // host is looked up, so this work is done even if there is none.
  if (args.size() > 2) arguments = avm1::amf::serialize_values(activation, args.subspan(2));
  LocalConnectionHost* host = host_of(activation);
  if (!host) return Value(true);
  // A refusal of the memory budget queues nothing, as a missing receiver
  // would; the sender hears of neither here.
  (void)host->send(self, connection_name->as_wstr(), method_name->as_wstr(), std::move(arguments));
  return Value(true);
}

Result<Value> close(Activation& activation, Object self, std::span<const Value>) {
  const auto record = record_of(self);
  if (!record) return Value();
  // Taking the name out and clearing it in one step makes a second close do nothing, and the
  // object counts as disconnected even if there is no host to tell.
  auto name = std::exchange(record->borrow_mut(activation.mc())->full_name, std::nullopt);
  if (name)
    if (LocalConnectionHost* host = host_of(activation)) host->close(name->as_wstr());
  return Value();
}

// The domain of the movie the running code belongs to; undefined where no
// player reads domains.
Result<Value> domain(Activation& activation, Object, std::span<const Value>) {
  LocalConnectionHost* host = host_of(activation);
  if (!host) return Value();
  const AvmString url = activation.context().display.url(activation.mc(), activation.base_clip());
  return Value(AvmString::new_utf8(activation.mc(), host->domain_of(url.as_wstr().to_utf8_lossy().view())));
}

}  // namespace

// Makes a new record for each object, so connecting one instance does not mark another as
// connected.
Result<Value> construct(Activation& activation, Object self, std::span<const Value>) {
  self.set_native(activation.mc(), NativeObject(native::LocalConnection{Record::make(activation.mc())}));
  return Value(self);
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      decl::method("connect", connect, DE_DD),
      decl::method("send", send, DE_DD),
      decl::method("close", close, DE_DD),
      decl::method("domain", domain, DE_DD),
      decl::property("isPerUser", stub<"LocalConnection", "isPerUser">, nullptr, DE_DD),
  };
  return t;
}

}  // namespace kestrune::avm1::globals::local_connection
