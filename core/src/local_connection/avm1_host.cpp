#include "core/local_connection/avm1_host.hpp"

#include "core/local_connection/local_connections.hpp"
#include "core/player/update_context.hpp"

namespace kestrune {

std::string Avm1LocalConnections::domain_of(std::string_view url) const { return LocalConnections::get_domain(url); }

std::string Avm1LocalConnections::root_domain() const {
  return LocalConnections::get_domain(context_.root_movie ? std::string_view(context_.root_movie->url) : "");
}

std::optional<wstr::WString> Avm1LocalConnections::connect(avm1::Object connection, wstr::WStr name) {
  wstr::WString full_name = LocalConnections::connection_name(root_domain(), name);
  if (!context_.local_connections.insert(full_name, connection)) return std::nullopt;
  return full_name;
}

void Avm1LocalConnections::close(wstr::WStr full_name) {
  // The listener the name held is the caller itself.
  context_.local_connections.entry(full_name);
}

bool Avm1LocalConnections::send(avm1::Object sender, wstr::WStr name, wstr::WStr method_name,
                                std::vector<kestrune::amf::ValueRef> arguments) {
  return context_.local_connections.send(context_.mc, LocalConnections::connection_name(root_domain(), name), sender,
                                         method_name.to_owned(), std::move(arguments));
}

}  // namespace kestrune
