/*
 * Forwards the connection operations of either script engine to the NetConnections store in the
 * update context, so the store stays the one place where connection state lives. A connection is
 * opened with its owner object, and the SlotKey returned then names it in the other calls. Only
 * closing goes through a free function that receives the whole context.
 */
#include "core/net_connection/player_host.hpp"

#include <type_traits>
#include <utility>

#include "core/net_connection/avm1_host.hpp"
#include "core/net_connection/avm2_host.hpp"
#include "core/player/update_context.hpp"

namespace kestrune {

template <class Host, class Object>
SlotKey PlayerNetConnections<Host, Object>::open(Object owner, std::optional<std::string> url) {
  return context_.net_connections.insert(NetConnection{owner, std::move(url), {}, {}});
}

template <class Host, class Object>
void PlayerNetConnections<Host, Object>::close(SlotKey handle, bool is_explicit) {
  net_connection::close(context_, handle, is_explicit);
}

template <class Host, class Object>
std::optional<bool> PlayerNetConnections<Host, Object>::is_local(SlotKey handle) const {
  return context_.net_connections.is_local(handle);
}

template <class Host, class Object>
std::optional<std::string> PlayerNetConnections<Host, Object>::uri(SlotKey handle) const {
  return context_.net_connections.uri(handle);
}

template <class Host, class Object>
void PlayerNetConnections<Host, Object>::add_header(SlotKey handle, kestrune::amf::RemotingHeader header) {
  context_.net_connections.add_header(handle, std::move(header));
}

template <class Host, class Object>
void PlayerNetConnections<Host, Object>::send_request(SlotKey handle, std::string command,
                                                      kestrune::amf::ValueRef message,
                                                      std::optional<Object> responder) {
  // The discarded branch is not instantiated for a given Object, so each engine's optional
  // responder only has to match its own send function.
  if constexpr (std::is_same_v<Object, avm1::Object>)
    context_.net_connections.send_avm1_request(context_, handle, std::move(command), std::move(message), responder);
  else
    context_.net_connections.send_avm2_request(context_, handle, std::move(command), std::move(message), responder);
}

// The member templates are defined in this source file, so the pairs other sources link against
// must be instantiated here; a further engine needs its own line.
template class PlayerNetConnections<avm1::NetConnectionHost, avm1::Object>;
template class PlayerNetConnections<avm2::NetConnectionHost, avm2::Object>;

}  // namespace kestrune
