#pragma once
// What the AVM1 LocalConnection natives ask of the player's table of local
// connections: registering and releasing full names, queueing sends, and
// the domains that names are qualified with.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/amf/value.hpp"
#include "core/avm1/object.hpp"
#include "wstr/buf.hpp"

namespace kestrune::avm1 {

class LocalConnectionHost {
public:
  virtual ~LocalConnectionHost() = default;

  // The domain of a movie at `url` ("localhost" for a file or an address,
  // "unknown" for a URL that does not parse).
  virtual std::string domain_of(std::string_view url) const = 0;
  // Registers `connection` under the full name of `name` in the root movie's
  // domain; the full name, or none (nothing changed) when another holds it.
  virtual std::optional<wstr::WString> connect(Object connection, wstr::WStr name) = 0;
  // Releases a full name that `connect` gave.
  virtual void close(wstr::WStr full_name) = 0;
  // Queues the call for the connection registered under the full name of
  // `name` now, or a failure notice for the sender when there is none; false
  // (nothing queued) when the memory budget refuses the arguments.
  virtual bool send(Object sender, wstr::WStr name, wstr::WStr method_name,
                    std::vector<kestrune::amf::ValueRef> arguments) = 0;
};

}  // namespace kestrune::avm1
