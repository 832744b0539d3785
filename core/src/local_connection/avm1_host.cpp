/*
 * Forwards an AVM1 script's LocalConnection operations to the helpers and the connection table
 * that AVM2 uses too, by way of the update context.
 */
#include "core/local_connection/avm1_host.hpp"

#include "core/local_connection/local_connections.hpp"
#include "core/player/update_context.hpp"

namespace kestrune {

std::string Avm1LocalConnections::domain_of(std::string_view url) const { return LocalConnections::get_domain(url); }

std::optional<wstr::WString> Avm1LocalConnections::connect(avm1::Object connection, wstr::WStr name) {
  return local_connection::connect(context_, connection, name);
}

// Needs the full name that connect() returned. entry() removes that name from the table, and the
// listener it hands back is dropped.
void Avm1LocalConnections::close(wstr::WStr full_name) { context_.local_connections.entry(full_name); }

bool Avm1LocalConnections::send(avm1::Object sender, wstr::WStr name, wstr::WStr method_name,
                                std::vector<kestrune::amf::ValueRef> arguments) {
  return local_connection::send(context_, sender, name, method_name, std::move(arguments));
}

}  // namespace kestrune
