/*
 * Gives AVM2 scripts access to the table of net connections that AVM1 uses too. Opening one yields
 * a slot key, which later calls pass back; requests wait in the connection's queue until an update
 * sends them.
 */
#include "core/net_connection/avm2_host.hpp"

#include "core/net_connection/net_connections.hpp"
#include "core/player/update_context.hpp"

namespace kestrune {

// The owner stored here later receives the closing events. Without a URL the connection is local,
// and its requests are discarded.
SlotKey Avm2NetConnections::open(avm2::Object owner, std::optional<std::string> url) {
  return context_.net_connections.insert(NetConnection{owner, std::move(url), {}, {}});
}

void Avm2NetConnections::close(SlotKey handle, bool is_explicit) {
  net_connection::close(context_, handle, is_explicit);
}

std::optional<bool> Avm2NetConnections::is_local(SlotKey handle) const {
  return context_.net_connections.is_local(handle);
}

std::optional<std::string> Avm2NetConnections::uri(SlotKey handle) const { return context_.net_connections.uri(handle); }

void Avm2NetConnections::add_header(SlotKey handle, kestrune::amf::RemotingHeader header) {
  context_.net_connections.add_header(handle, std::move(header));
}

void Avm2NetConnections::send_request(SlotKey handle, std::string command, kestrune::amf::ValueRef message,
                                      std::optional<avm2::Object> responder) {
  context_.net_connections.send_avm2_request(context_, handle, std::move(command), std::move(message), responder);
}

}  // namespace kestrune
