// Connecting and sending under the root movie's domain, for the hosts of
// both script machines.
#include "core/local_connection/local_connections.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::local_connection {

// connect() and send() both complete names with this domain, so a plain name matches between them
// while the root movie's domain stays the same.
std::string root_domain(const UpdateContext& context) {
  return LocalConnections::get_domain(context.root_movie ? std::string_view(context.root_movie->url) : "");
}

std::optional<wstr::WString> connect(UpdateContext& context, LocalConnectionHandle listener, wstr::WStr name) {
  wstr::WString full_name = LocalConnections::connection_name(root_domain(context), name);
  // The table gets a copy of the name, since the caller needs it back to close the connection
  // later.
  if (!context.local_connections.insert(full_name, listener)) return std::nullopt;
  return full_name;
}

bool send(UpdateContext& context, LocalConnectionHandle sender, wstr::WStr name, wstr::WStr method_name,
          std::vector<kestrune::amf::ValueRef> arguments) {
  // False means that memory for the arguments could not be reserved; a missing listener is
  // reported to the sender later.
  return context.local_connections.send(context.mc, LocalConnections::connection_name(root_domain(context), name),
                                        sender, method_name.to_owned(), std::move(arguments));
}

}  // namespace kestrune::local_connection
