#pragma once
// The player's table of LocalConnection listeners and the queue of messages
// sent to them. A listener of either machine registers under a full
// connection name; a send queues a delivery (the name is registered) or a
// failure notice (it is not), and the pump hands the queue out once per
// frame. Names are keyed by the interner's hash over their units, so the
// narrow and the wide form of one text are one key. The table lives in the
// arena's root record: its listeners and senders are traced from there.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "base/result.hpp"
#include "core/amf/value.hpp"
#include "core/avm1/object.hpp"
#include "core/avm2/object_handle.hpp"
#include "gc/gc.hpp"
#include "gc/tracer.hpp"
#include "wstr/buf.hpp"
#include "wstr/hash.hpp"

namespace kestrune {

struct UpdateContext;

// One end of a connection: an AVM1 object or an AS3 LocalConnection.
using LocalConnectionHandle = std::variant<avm1::Object, avm2::Object>;

// Queued by a send to a name nobody listened under at the time.
struct LocalConnectionFailure {
  wstr::WString method_name;
};
struct LocalConnectionDelivery {
  wstr::WString connection_name;  // the full name
  wstr::WString method_name;
  std::vector<kestrune::amf::ValueRef> arguments;  // each converted on its own
};
struct LocalConnectionMessage {
  LocalConnectionHandle sender;
  std::variant<LocalConnectionFailure, LocalConnectionDelivery> body;
};

class LocalConnections {
public:
  // The full name a send addresses: the name lower-cased (A-Z only); a name
  // holding ':' or starting with '_' stands alone, any other gets the
  // domain's last '.'-separated label and ':' in front. Connect registers
  // under the same form (its names hold no ':').
  static wstr::WString connection_name(std::string_view domain, wstr::WStr name);
  // The domain a movie at `url` connects and sends from: "localhost" for a
  // file URL or a host that is an address or missing, else the host;
  // "unknown" (and an error record) for a URL that does not parse.
  static std::string get_domain(std::string_view url);

  // Queues a delivery when `full_name` is registered now, else a failure
  // notice (the arguments go at once). A delivery's arguments are asked of
  // the memory budget first, since a script chooses their size: false, and
  // nothing queued, when it refuses them.
  [[nodiscard]] bool send(gc::Mutation& mc, wstr::WString full_name, LocalConnectionHandle sender,
                          wstr::WString method_name, std::vector<kestrune::amf::ValueRef> arguments);
  bool lookup(wstr::WStr full_name) const { return registry_.contains(full_name); }
  // The listener under the name, left registered.
  std::optional<LocalConnectionHandle> listener(wstr::WStr full_name) const;
  // Registers the listener; false (and nothing changed) when the name is taken.
  bool insert(wstr::WString full_name, LocalConnectionHandle listener);
  // Removes the name and answers its listener.
  std::optional<LocalConnectionHandle> entry(wstr::WStr full_name);
  // The whole queue, leaving it empty: what is sent meanwhile waits for the next call.
  std::vector<LocalConnectionMessage> take_queue() {
    queued_bytes_ = 0;
    return std::exchange(queue_, {});
  }
  std::size_t queued() const { return queue_.size(); }

  void trace(gc::Tracer& tracer) const;

private:
  // The interner's FNV-1a over the length word and the units, the same for both widths.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(wstr::WStr s) const { return static_cast<std::size_t>(wstr::fnv1a_hash(s)); }
    std::size_t operator()(const wstr::WString& s) const { return (*this)(s.as_wstr()); }
  };
  absl::flat_hash_map<wstr::WString, LocalConnectionHandle, NameHash, wstr::Equal> registry_;
  std::vector<LocalConnectionMessage> queue_;
  // What the queued arguments take, as their AMF0 encoding measures it.
  std::size_t queued_bytes_ = 0;
};

namespace local_connection {

inline constexpr std::string_view kLogTarget = "kestrune_core::local_connection";

// Once per frame: each message of the queue taken whole, in order. A failure
// notice answers its sender "error"; a delivery whose receiver is still
// registered answers "status" and then calls the receiver, else "error".
void update_connections(UpdateContext& context);
// Calls the method on a receiving end.
void deliver(UpdateContext& context, const LocalConnectionHandle& receiver, wstr::WStr method_name,
             const std::vector<kestrune::amf::ValueRef>& arguments);
// Reports "status" or "error" to a sending end.
void send_status(UpdateContext& context, const LocalConnectionHandle& sender, std::string_view level);

// The domain of the root movie, which connect and send qualify names with.
std::string root_domain(const UpdateContext& context);
// Registers `listener` under the full name of `name` in the root movie's
// domain; the full name, or none (nothing changed) when the name is taken.
std::optional<wstr::WString> connect(UpdateContext& context, LocalConnectionHandle listener, wstr::WStr name);
// LocalConnections::send to the full name of `name` in the root movie's domain.
[[nodiscard]] bool send(UpdateContext& context, LocalConnectionHandle sender, wstr::WStr name, wstr::WStr method_name,
                        std::vector<kestrune::amf::ValueRef> arguments);

// The AVM1 halves, each in an activation on the root movie; without a root
// movie they log a warning and do nothing. The error is the call's.
base::Result<void, std::string> avm1_call_on_root(UpdateContext& context, avm1::Object receiver, wstr::WStr method_name,
                                                  const std::vector<kestrune::amf::ValueRef>& arguments);
base::Result<void, std::string> avm1_status_on_root(UpdateContext& context, avm1::Object sender,
                                                    std::string_view level);

}  // namespace local_connection

}  // namespace kestrune
