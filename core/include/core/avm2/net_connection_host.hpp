#pragma once
// What the NetConnection natives ask of the player's table of connections.
#include "core/avm2/object_handle.hpp"
#include "core/runtime/net_connection_host.hpp"

namespace kestrune::avm2 {

class NetConnectionHost : public NetConnectionHostOf<Object> {};

}  // namespace kestrune::avm2
