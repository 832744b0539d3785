#include "core/local_connection/avm2_host.hpp"

#include "core/local_connection/local_connections.hpp"
#include "core/player/update_context.hpp"

namespace kestrune {

std::string Avm2LocalConnections::domain() const {
  return LocalConnections::get_domain(context_.root_movie ? std::string_view(context_.root_movie->url) : "");
}

std::optional<wstr::WString> Avm2LocalConnections::connect(avm2::Object connection, wstr::WStr name) {
  wstr::WString full_name = LocalConnections::connection_name(domain(), name);
  if (!context_.local_connections.insert(full_name, connection)) return std::nullopt;
  return full_name;
}

void Avm2LocalConnections::close(wstr::WStr full_name) {
  // The listener the name held is the caller itself.
  context_.local_connections.entry(full_name);
}

bool Avm2LocalConnections::send(avm2::Object sender, wstr::WStr name, wstr::WStr method_name,
                                std::vector<kestrune::amf::ValueRef> arguments) {
  return context_.local_connections.send(context_.mc, LocalConnections::connection_name(domain(), name), sender,
                                         method_name.to_owned(), std::move(arguments));
}

}  // namespace kestrune
