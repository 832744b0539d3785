#pragma once
// What the AVM1 NetConnection natives ask of the player's table of
// connections: the table's operations, and the status a local connect sends.
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "core/avm1/object.hpp"
#include "core/runtime/net_connection_host.hpp"

namespace kestrune::avm1 {

class NetConnectionHost : public NetConnectionHostOf<Object> {
public:
  // The owner's onStatus with {code, level: "status"}, in an activation on
  // the root movie; the error is the callback's, as text.
  virtual base::Result<void, std::string> send_status(Object owner, std::string_view code) = 0;
};

}  // namespace kestrune::avm1
