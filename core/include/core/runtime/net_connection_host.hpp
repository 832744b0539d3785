#pragma once
// What a script machine's NetConnection natives ask of the player's table of
// connections, over that machine's object type. A handle is a slot key: it
// goes stale when its connection is closed, and every operation on a stale
// handle does nothing.
#include <optional>
#include <string>

#include "core/amf/remoting.hpp"
#include "core/runtime/slot_map.hpp"

namespace kestrune {

template <class Object>
class NetConnectionHostOf {
public:
  virtual ~NetConnectionHostOf() = default;

  // A new connection owned by `owner`: local without a URL, else remoting to it.
  virtual SlotKey open(Object owner, std::optional<std::string> url) = 0;
  // Frees the connection; the owner hears "NetConnection.Connect.Closed",
  // then, for an explicit close of a remote connection, an empty status.
  virtual void close(SlotKey handle, bool is_explicit) = 0;
  // Whether the connection is local; none for a stale handle.
  virtual std::optional<bool> is_local(SlotKey handle) const = 0;
  // The URL, "null" for a local connection; none for a stale handle.
  virtual std::optional<std::string> uri(SlotKey handle) const = 0;
  // A remote connection replaces its headers of the same name (ASCII case
  // ignored) with this one, at the end; a local one ignores it.
  virtual void add_header(SlotKey handle, kestrune::amf::RemotingHeader header) = 0;
  // Queues a call on a remote connection (a local one drops it and its responder).
  virtual void send_request(SlotKey handle, std::string command, kestrune::amf::ValueRef message,
                            std::optional<Object> responder) = 0;
};

}  // namespace kestrune
