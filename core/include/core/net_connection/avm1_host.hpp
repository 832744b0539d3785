#pragma once
// The player's connection table as the AVM1 NetConnection natives see it,
// over one update context.
#include "core/avm1/net_connection_host.hpp"
#include "core/net_connection/player_host.hpp"

namespace kestrune {

// Compiled in player_host.cpp.
extern template class PlayerNetConnections<avm1::NetConnectionHost, avm1::Object>;

class Avm1NetConnections final : public PlayerNetConnections<avm1::NetConnectionHost, avm1::Object> {
public:
  using PlayerNetConnections::PlayerNetConnections;

  base::Result<void, std::string> send_status(avm1::Object owner, std::string_view code) override {
    return net_connection::avm1_connect_call_on_root(context_, owner, code);
  }
};

}  // namespace kestrune
