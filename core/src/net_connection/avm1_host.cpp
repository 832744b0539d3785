/*
 * Gives AVM1 scripts access to the table of net connections: opening one yields a slot key, and
 * later calls pass that key back. Requests wait in the connection's queue until an update sends
 * them, while a status call goes to the owner at once through the root movie.
 */
#include "core/net_connection/avm1_host.hpp"

#include "core/net_connection/net_connections.hpp"
#include "core/player/update_context.hpp"

namespace kestrune {

// Without a URL the connection is local, and headers and requests for it are discarded.
SlotKey Avm1NetConnections::open(avm1::Object owner, std::optional<std::string> url) {
  return context_.net_connections.insert(NetConnection{owner, std::move(url), {}, {}});
}

void Avm1NetConnections::close(SlotKey handle, bool is_explicit) {
  net_connection::close(context_, handle, is_explicit);
}

std::optional<bool> Avm1NetConnections::is_local(SlotKey handle) const {
  return context_.net_connections.is_local(handle);
}

std::optional<std::string> Avm1NetConnections::uri(SlotKey handle) const { return context_.net_connections.uri(handle); }

void Avm1NetConnections::add_header(SlotKey handle, kestrune::amf::RemotingHeader header) {
  context_.net_connections.add_header(handle, std::move(header));
}

void Avm1NetConnections::send_request(SlotKey handle, std::string command, kestrune::amf::ValueRef message,
                                      std::optional<avm1::Object> responder) {
  context_.net_connections.send_avm1_request(context_, handle, std::move(command), std::move(message), responder);
}

// Takes the owner rather than a slot key, so it does not depend on the connection still being in
// the table.
base::Result<void, std::string> Avm1NetConnections::send_status(avm1::Object owner, std::string_view code) {
  return net_connection::avm1_connect_call_on_root(context_, owner, code);
}

}  // namespace kestrune
