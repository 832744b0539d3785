#pragma once
// The player's table of open NetConnections, the objects behind AVM1
// NetConnection and AS3 flash.net::NetConnection. A connection is local (made
// with a null URL) or remoting: calls queued during a frame and sent once per
// tick as one AMF packet posted to its URL, each answer routed back to the
// responder of the call it names. The table lives in the arena's root record;
// its owners are traced from there, its responders held as dynamic roots
// from the call until their answer ran or their task was dropped.
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/amf/remoting.hpp"
#include "base/result.hpp"
#include "core/avm1/object.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm2/object_handle.hpp"
#include "core/runtime/slot_map.hpp"
#include "gc/arena.hpp"

namespace kestrune {

struct UpdateContext;

// A call's responder: an AVM1 object or an AS3 Responder, rooted while held.
struct ResponderHandle {
  std::variant<gc::DynamicRoot<gc::CellObject<avm1::ObjectData>>, gc::DynamicRoot<avm2::ObjectBase>> root;
};

enum class ResponderCallback : std::uint8_t { Result, Status };
std::string_view responder_callback_text(ResponderCallback callback);  // "Result" or "Status"

struct QueuedMessage {
  std::string command;
  std::string response_uri;  // "/N": the queue's length with this message
  kestrune::amf::ValueRef message;
  std::optional<ResponderHandle> responder;
};

struct NetConnection {
  // What hears the connection's status: an AVM1 object or an AS3 NetConnection.
  std::variant<avm1::Object, avm2::Object> owner;
  std::optional<std::string> url;  // none: a local connection
  std::vector<kestrune::amf::RemotingHeader> headers;
  std::vector<QueuedMessage> queue;

  // Local: the message and its responder are dropped. Remote: queued.
  void send(std::string command, std::optional<ResponderHandle> responder, kestrune::amf::ValueRef message);
};

class NetConnections {
public:
  SlotKey insert(NetConnection connection) { return table_.insert(std::move(connection)); }
  NetConnection* get(SlotKey handle) { return table_.get(handle); }
  const NetConnection* get(SlotKey handle) const { return table_.get(handle); }
  std::optional<NetConnection> remove(SlotKey handle) { return table_.remove(handle); }

  // Remote only: every header of the same name (ASCII case ignored) goes,
  // the new one is appended.
  void add_header(SlotKey handle, kestrune::amf::RemotingHeader header);
  // Whether the connection is local; none for a stale handle.
  std::optional<bool> is_local(SlotKey handle) const;
  // The URL; "null" for a local connection; none for a stale handle.
  std::optional<std::string> uri(SlotKey handle) const;
  void send_avm1_request(UpdateContext& context, SlotKey handle, std::string command, kestrune::amf::ValueRef message,
                         std::optional<avm1::Object> responder);
  void send_avm2_request(UpdateContext& context, SlotKey handle, std::string command, kestrune::amf::ValueRef message,
                         std::optional<avm2::Object> responder);

  template <class F>
  void for_each_key(F&& f) const { table_.for_each_key(std::forward<F>(f)); }
  void trace(gc::Tracer& tracer) const;
  // Lowers the capacity limit, so that tests can reach "SlotMap is full".
  void set_max_slots_for_tests(std::size_t max) { table_.set_max_slots_for_tests(max); }

private:
  SlotMap<NetConnection> table_;
};

// Removes every header named `name`, ASCII case ignored, keeping the order of the rest.
void remove_headers_named(std::vector<kestrune::amf::RemotingHeader>& headers, std::string_view name);

namespace net_connection {

inline constexpr std::string_view kLogTarget = "kestrune_core::net_connection";

// Frees the slot, tells the owner "NetConnection.Connect.Closed" (and, for an
// explicit close of a remote connection, an empty status after it), then
// releases the queue and its responders. A stale handle does nothing.
void close(UpdateContext& context, SlotKey handle, bool is_explicit);
// Once per tick: each remote connection with waiting calls sends them as one packet.
void update_connections(UpdateContext& context);
// Runs one responder's callback with an answer's contents.
void run_responder(UpdateContext& context, const ResponderHandle& responder, ResponderCallback callback,
                   const kestrune::amf::ValueRef& message);

// The responder number N of a reply target "/N/onResult" or "/N/onStatus"
// (N decimal, fitting 64 bits, with an optional '+'); none for any other text.
std::optional<std::pair<std::uint64_t, ResponderCallback>> parse_reply_target(std::string_view target);
// Routes each reply message to the responder it names.
void handle_reply(UpdateContext& context, const kestrune::amf::RemotingPacket& reply,
                  const std::vector<std::optional<ResponderHandle>>& responders);
// A packet that did not reach its server: logged, and the owner told.
void report_call_failure(UpdateContext& context, std::string_view url, std::string_view error, SlotKey handle);

}  // namespace net_connection

}  // namespace kestrune

namespace kestrune::net_connection {

// The AVM1 callbacks, each in an activation on the root movie; without a
// root movie they log a warning and do nothing. The error is the callback's.
// The answer's contents reach an AVM1 responder's onResult or onStatus.
base::Result<void, std::string> avm1_response_on_root(UpdateContext& context, avm1::Object responder, bool status,
                                                      const kestrune::amf::ValueRef& message);
// The owner's onStatus with {code, level: "status"}.
base::Result<void, std::string> avm1_connect_call_on_root(UpdateContext& context, avm1::Object connection,
                                                          std::string_view code);
// The owner's onStatus with no argument.
base::Result<void, std::string> avm1_connect_status_on_root(UpdateContext& context, avm1::Object connection);

}  // namespace kestrune::net_connection
