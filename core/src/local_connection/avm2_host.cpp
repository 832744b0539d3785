/*
 * Forwards an AVM2 script's LocalConnection operations to the helpers and the connection table
 * that AVM1 uses too, by way of the update context.
 */
#include "core/local_connection/avm2_host.hpp"

#include "core/local_connection/local_connections.hpp"
#include "core/player/update_context.hpp"

namespace kestrune {

std::string Avm2LocalConnections::domain() const { return local_connection::root_domain(context_); }

// Yields the full name that close() needs later, or nothing when another listener already holds
// the name.
std::optional<wstr::WString> Avm2LocalConnections::connect(avm2::Object connection, wstr::WStr name) {
  return local_connection::connect(context_, connection, name);
}

void Avm2LocalConnections::close(wstr::WStr full_name) {
  // The listener the name held is the caller itself.
  context_.local_connections.entry(full_name);
}

bool Avm2LocalConnections::send(avm2::Object sender, wstr::WStr name, wstr::WStr method_name,
                                std::vector<kestrune::amf::ValueRef> arguments) {
  return local_connection::send(context_, sender, name, method_name, std::move(arguments));
}

}  // namespace kestrune
