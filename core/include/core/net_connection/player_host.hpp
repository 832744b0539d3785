#pragma once
// The player's connection table as a script machine's NetConnection natives
// see it, over one update context: `Host` is that machine's interface. The
// members reach into the update context, which is complete only below the
// headers that make it, so their bodies are compiled once in player_host.cpp
// for the two machines' hosts (see avm1_host.hpp and avm2_host.hpp).
#include <optional>
#include <string>

#include "core/net_connection/net_connections.hpp"

namespace kestrune {

struct UpdateContext;

template <class Host, class Object>
class PlayerNetConnections : public Host {
public:
  explicit PlayerNetConnections(UpdateContext& context) : context_(context) {}
  PlayerNetConnections(const PlayerNetConnections&) = delete;
  PlayerNetConnections& operator=(const PlayerNetConnections&) = delete;

  SlotKey open(Object owner, std::optional<std::string> url) override;
  void close(SlotKey handle, bool is_explicit) override;
  std::optional<bool> is_local(SlotKey handle) const override;
  std::optional<std::string> uri(SlotKey handle) const override;
  void add_header(SlotKey handle, kestrune::amf::RemotingHeader header) override;
  void send_request(SlotKey handle, std::string command, kestrune::amf::ValueRef message,
                    std::optional<Object> responder) override;

protected:
  UpdateContext& context_;
};

}  // namespace kestrune
