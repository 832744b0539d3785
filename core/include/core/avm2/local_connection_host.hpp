#pragma once
// What the LocalConnection natives ask of the player's table of local
// connections: registering and releasing full names, queueing sends, and
// the domain of the root movie that names are qualified with.
#include <optional>
#include <string>
#include <vector>

#include "core/amf/value.hpp"
#include "core/avm2/object_handle.hpp"
#include "wstr/buf.hpp"

namespace kestrune::avm2 {

class LocalConnectionHost {
public:
  virtual ~LocalConnectionHost() = default;

  // The root movie's domain ("localhost" for a file or an address,
  // "unknown" for a URL that does not parse).
  virtual std::string domain() const = 0;
  // Registers `connection` under the full name of `name`; the full name, or
  // none (nothing changed) when another connection holds it.
  virtual std::optional<wstr::WString> connect(Object connection, wstr::WStr name) = 0;
  // Releases a full name that `connect` gave.
  virtual void close(wstr::WStr full_name) = 0;
  // Queues the call for the connection registered under the full name of
  // `name` now, or a failure notice for the sender when there is none; false
  // (nothing queued) when the memory budget refuses the arguments.
  [[nodiscard]] virtual bool send(Object sender, wstr::WStr name, wstr::WStr method_name,
                                  std::vector<kestrune::amf::ValueRef> arguments) = 0;
};

}  // namespace kestrune::avm2
