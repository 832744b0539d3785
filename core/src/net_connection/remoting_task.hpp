#pragma once
// The task that posts one connection's packet and routes the answer.
#include <optional>
#include <string>
#include <vector>

#include "core/net_connection/net_connections.hpp"

namespace kestrune {

struct RemotingCall {
  std::string url;
  SlotKey handle;
  kestrune::amf::RemotingPacket packet;
  std::vector<std::optional<ResponderHandle>> responders;  // one per message, in order
};

// Serialises the packet and hands the task to the navigator; a packet that
// cannot be serialised is never sent and is reported as a failed call.
void spawn_remoting_call(UpdateContext& context, RemotingCall call);

}  // namespace kestrune
