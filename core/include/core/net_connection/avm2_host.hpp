#pragma once
// The player's connection table as the AS3 NetConnection natives see it,
// over one update context.
#include "core/avm2/net_connection_host.hpp"
#include "core/net_connection/player_host.hpp"

namespace kestrune {

// Compiled in player_host.cpp.
extern template class PlayerNetConnections<avm2::NetConnectionHost, avm2::Object>;
using Avm2NetConnections = PlayerNetConnections<avm2::NetConnectionHost, avm2::Object>;

}  // namespace kestrune
