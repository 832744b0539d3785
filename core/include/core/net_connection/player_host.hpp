#pragma once
// The player's connection table as a script machine's NetConnection natives
// see it, over one update context: `Host` is that machine's interface.
#include <type_traits>

#include "core/net_connection/net_connections.hpp"
#include "core/player/update_context.hpp"

namespace kestrune {

template <class Host, class Object>
class PlayerNetConnections : public Host {
public:
  explicit PlayerNetConnections(UpdateContext& context) : context_(context) {}
  PlayerNetConnections(const PlayerNetConnections&) = delete;
  PlayerNetConnections& operator=(const PlayerNetConnections&) = delete;

  SlotKey open(Object owner, std::optional<std::string> url) override {
    return context_.net_connections.insert(NetConnection{owner, std::move(url), {}, {}});
  }
  void close(SlotKey handle, bool is_explicit) override { net_connection::close(context_, handle, is_explicit); }
  std::optional<bool> is_local(SlotKey handle) const override { return context_.net_connections.is_local(handle); }
  std::optional<std::string> uri(SlotKey handle) const override { return context_.net_connections.uri(handle); }
  void add_header(SlotKey handle, kestrune::amf::RemotingHeader header) override {
    context_.net_connections.add_header(handle, std::move(header));
  }
  void send_request(SlotKey handle, std::string command, kestrune::amf::ValueRef message,
                    std::optional<Object> responder) override {
    if constexpr (std::is_same_v<Object, avm1::Object>)
      context_.net_connections.send_avm1_request(context_, handle, std::move(command), std::move(message), responder);
    else
      context_.net_connections.send_avm2_request(context_, handle, std::move(command), std::move(message), responder);
  }

protected:
  UpdateContext& context_;
};

}  // namespace kestrune
