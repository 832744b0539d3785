// The table of net connections: opening and closing, headers, the queue of
// calls, and the once-per-tick sending of each remote connection's queue.
#include "core/net_connection/net_connections.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "core/avm2/events.hpp"
#include "net_connection/remoting_task.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"

namespace kestrune {

namespace {


// Folds just A to Z, so the result does not depend on the locale, and bytes outside ASCII must
// match exactly.
bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string_view responder_callback_text(ResponderCallback callback) {
  return callback == ResponderCallback::Result ? "Result" : "Status";
}

// The response URI numbers the call within its batch, counting from 1: with two calls waiting, the
// next gets "/3". The count starts again once update_connections() has taken the queue.
void NetConnection::send(std::string command, std::optional<ResponderHandle> responder,
                         kestrune::amf::ValueRef message) {
  if (!url) return;  // a local connection: the message and the responder's root go here
  const std::string uri = fmt::format("/{}", queue.size() + 1);
  queue.push_back(QueuedMessage{std::move(command), uri, std::move(message), std::move(responder)});
}

// Names that differ only in ASCII case count as the same header, so "Key" also removes "key".
void remove_headers_named(std::vector<kestrune::amf::RemotingHeader>& headers, std::string_view name) {
  std::erase_if(headers, [&](const kestrune::amf::RemotingHeader& h) { return ascii_equal_ignoring_case(h.name, name); });
}

// A header replaces an earlier one of the same name and goes to the end of the list. Unknown
// handles and local connections ignore it.
void NetConnections::add_header(SlotKey handle, kestrune::amf::RemotingHeader header) {
  NetConnection* connection = get(handle);
  if (!connection || !connection->url) return;
  remove_headers_named(connection->headers, header.name);
  connection->headers.push_back(std::move(header));
}

// Has three outcomes: nothing for an unknown handle, true for a connection without a URL and false
// for one with a URL.
std::optional<bool> NetConnections::is_local(SlotKey handle) const {
  const NetConnection* connection = get(handle);
  if (!connection) return std::nullopt;
  return !connection->url.has_value();
}

std::optional<std::string> NetConnections::uri(SlotKey handle) const {
  const NetConnection* connection = get(handle);
  if (!connection) return std::nullopt;
  // A local connection reports the text "null", which keeps it apart from the empty optional of an
  // unknown handle.
  return connection->url ? *connection->url : std::string("null");
}

namespace {

// Roots the responder only when the call will be queued or dropped by a live connection.
template <class Handle>
void queue_call(UpdateContext& context, NetConnection* connection, std::string command,
                kestrune::amf::ValueRef message, std::optional<Handle> responder) {
  // Checked before the responder is stashed, so an unknown handle creates no root.
  if (!connection) return;
  std::optional<ResponderHandle> held;
  // The root keeps the responder alive while the call waits, when the script may hold no other
  // reference to it.
  if (responder) held = ResponderHandle{context.dynamic_roots.stash(context.mc, *responder)};
  connection->send(std::move(command), std::move(held), std::move(message));
}

}  // namespace

void NetConnections::send_avm1_request(UpdateContext& context, SlotKey handle, std::string command,
                                       kestrune::amf::ValueRef message, std::optional<avm1::Object> responder) {
  queue_call(context, get(handle), std::move(command), std::move(message),
             responder ? std::optional(responder->cell()) : std::nullopt);
}

void NetConnections::send_avm2_request(UpdateContext& context, SlotKey handle, std::string command,
                                       kestrune::amf::ValueRef message, std::optional<avm2::Object> responder) {
  queue_call(context, get(handle), std::move(command), std::move(message),
             responder ? std::optional(responder->ptr()) : std::nullopt);
}

void NetConnections::trace(gc::Tracer& tracer) const {
  // Just the owners are traced here; responders waiting in a queue are held by their own roots.
  table_.for_each_key([&](SlotKey key) { tracer.trace(table_.get(key)->owner); });
}

namespace net_connection {

namespace {

void dispatch_status(UpdateContext& context, avm2::Object owner, std::span<const avm2::NetStatusPair> pairs) {
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  if (auto event = avm2::EventObject::net_status_event(cx, pairs)) avm2::events::dispatch_event(cx, owner, *event);
}

}  // namespace

// An explicit close of a remote connection makes two reports to the owner, first the closed status
// and then a second one. A local connection, or a close that is not explicit, makes just the
// first, and an unknown handle makes none.
void close(UpdateContext& context, SlotKey handle, bool is_explicit) {
  // Taken out of the table before any callback runs, so a handler that closes the same handle
  // again finds nothing and the reports are not repeated.
  std::optional<NetConnection> connection = context.net_connections.remove(handle);
  if (!connection) return;
  const bool second = is_explicit && connection->url.has_value();
  if (const auto* owner = std::get_if<avm2::Object>(&connection->owner)) {
    const avm2::NetStatusPair closed[] = {{"code", "NetConnection.Connect.Closed"}, {"level", "status"}};
    dispatch_status(context, *owner, closed);
    if (second) {
      const avm2::NetStatusPair empty[] = {{"code", ""}, {"description", ""}, {"details", ""}, {"level", "status"}};
      dispatch_status(context, *owner, empty);
    }
  } else {
    const avm1::Object owner1 = std::get<avm1::Object>(connection->owner);
    // An error here is logged and does not hold back the second report.
    if (auto called = avm1_connect_call_on_root(context, owner1, "NetConnection.Connect.Closed"); !called)
      base::log::error(net_connection::kLogTarget, "Unhandled error sending connection callback: {}", called.error());
    if (second) {
      if (auto called = avm1_connect_status_on_root(context, owner1); !called)
        base::log::error(net_connection::kLogTarget, "Unhandled error sending connection callback: {}", called.error());
    }
  }
  // The queue and its responders' roots go with `connection` here.
}

// Sends the waiting calls of each remote connection as one packet, so three calls queued since the
// last update travel together as "/1", "/2" and "/3".
void update_connections(UpdateContext& context) {
  std::vector<SlotKey> keys;
  // The keys are copied first and each is looked up again below, so the loop stays valid if the
  // table changes between two rounds.
  context.net_connections.for_each_key([&](SlotKey key) { keys.push_back(key); });
  for (SlotKey key : keys) {
    NetConnection* connection = context.net_connections.get(key);
    if (!connection || !connection->url || connection->queue.empty()) continue;
    // Leaves an empty queue behind, so calls made from here on form the next batch and are
    // numbered from "/1" again.
    std::vector<QueuedMessage> queue = std::exchange(connection->queue, {});
    RemotingCall call;
    call.url = *connection->url;
    call.handle = key;
    // Copied rather than moved: the headers stay on the connection and go out with later batches
    // too.
    call.packet.headers = connection->headers;
    for (QueuedMessage& m : queue) {
      call.packet.messages.push_back({std::move(m.command), std::move(m.response_uri), std::move(m.message)});
      // Pushed for every message, even one without a responder, so both lists keep the same order
      // and length: the call with URI "/1" has its responder at index 0.
      call.responders.push_back(std::move(m.responder));
    }
    spawn_remoting_call(context, std::move(call));
  }
}

}  // namespace net_connection

}  // namespace kestrune
