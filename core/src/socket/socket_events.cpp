/*
 * Delivers what socket connections report to the script objects that own them.
 * handle_socket_events drains the channel, finds the entry and owner for each action, and passes
 * them to the matching deliver function. AVM1 owners have a method called by name, while AVM2
 * owners receive an event. Scripts run inside these calls and may close or reconnect sockets, so a
 * table entry must not be used after a delivery; it has to be looked up again by handle.
 */
#include "core/socket/socket_events.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/avm1/script_object.hpp"
#include "core/avm1/xml/xml_socket_record.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/socket_object.hpp"
#include "core/player/data_loads.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"

namespace kestrune::socket {

namespace {

constexpr std::string_view kActivationName = "[XMLSocket]";

using Record = gc::GcCell<avm1::XmlSocketRecord>;

// Taken from the entry before any script runs, so delivery can go on after the entry is removed.
// The kind decides which of the two conversions below is valid for the object.
struct Owner {
  SocketOwnerKind kind;
  gc::Gc<gc::Object> object;
};

avm1::Object avm1_owner(const Owner& owner) {
  return avm1::Object(gc::GcCell<avm1::ObjectData>(owner.object.cast<gc::CellObject<avm1::ObjectData>>()));
}

avm2::SocketObject avm2_owner(const Owner& owner) {
  return *avm2::SocketObject::from(avm2::Object(avm2::ObjectKind::SocketObject, owner.object.cast<avm2::ObjectBase>()));
}

Record record_of(avm1::Object object) {
  const auto* payload = object.native().get<avm1::native::XmlSocket>();
  // An AVM1 owner must carry an XmlSocket payload; anything else is a fatal error and not a
  // skipped event.
  if (!payload) base::fatal("target should be XmlSocket");
  return payload->socket;
}

// What the callbacks return, and any error they throw, is dropped.
void call_avm1(UpdateContext& context, avm1::Object target, std::string_view name, std::span<const avm1::Value> args) {
  (void)data_loads::in_level_activation(context, kActivationName, [&](avm1::Activation& activation) {
    (void)target.call_method(activation, AvmString::new_static(activation.context().mc, name), args,
                             avm1::ExecutionReason::Special);
    return loader::TaskResult{};
  });
}

void dispatch(avm2::Context& cx, avm2::SocketObject target, std::optional<avm2::EventObject> event) {
  // An empty event is skipped, and the result of the dispatch is ignored.
  if (event) (void)avm2::events::dispatch_event(cx, target, *event);
}

void dispatch_bare(UpdateContext& context, avm2::SocketObject target, std::string_view type) {
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  dispatch(cx, target, avm2::EventObject::bare_default_event(cx, type));
}

void deliver_connect(UpdateContext& context, SocketHandle handle, const Owner& owner, bool connected) {
  if (owner.kind == SocketOwnerKind::Avm1) {
    // AVM1 hears of success and failure through the same callback, told apart by its argument;
    // AVM2 gets a different event for each.
    const avm1::Value args[] = {avm1::Value(connected)};
    call_avm1(context, avm1_owner(owner), "onConnect", args);
  } else if (connected) {
    dispatch_bare(context, avm2_owner(owner), "connect");
  } else {
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    dispatch(cx, avm2_owner(owner),
             avm2::EventObject::io_error_event(cx, AvmString::new_static(cx.mc, "Error #2031: Socket Error."), 2031));
  }
  // A failed entry would keep its owner alive until it reconnects; a movie
  // that connects in a loop would pile them up.
  if (!connected) context.sockets.close(context.mc, handle);
}

void deliver_close(UpdateContext& context, SocketHandle handle, const Owner& owner) {
  // The entry goes before the script is told. The socket thus already counts as disconnected in
  // the handler, and a reconnect made there gets an entry of its own that this close can't remove.
  context.sockets.close(context.mc, handle);
  if (owner.kind == SocketOwnerKind::Avm1) call_avm1(context, avm1_owner(owner), "onClose", {});
  else dispatch_bare(context, avm2_owner(owner), "close");
}

// The next zero-ended message of the buffer, removed with its zero; none
// while the buffer holds no zero byte.
std::optional<std::vector<std::uint8_t>> next_message(UpdateContext& context, Record record) {
  auto buffer = record.borrow_mut(context.mc);
  auto& bytes = buffer->read_buffer;
  const auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  if (zero == bytes.end()) return std::nullopt;
  // Bytes 65 66 0 67 give the message 65 66 and leave 67 in the buffer. A leading zero gives an
  // empty message, which is still delivered.
  std::vector<std::uint8_t> message(bytes.begin(), zero);
  bytes.erase(bytes.begin(), zero + 1);
  return message;
}

void deliver_data(UpdateContext& context, SocketHandle handle, const Owner& owner,
                  const std::vector<std::uint8_t>& data) {
  std::size_t buffered = 0;
  if (owner.kind == SocketOwnerKind::Avm1) {
    const avm1::Object target = avm1_owner(owner);
    const Record record = record_of(target);
    {
      auto buffer = record.borrow_mut(context.mc);
      // Added to what earlier chunks left over, since one message may arrive in several pieces.
      buffer->read_buffer.insert(buffer->read_buffer.end(), data.begin(), data.end());
    }
    // The buffer is not held while onData runs: the callback may close or
    // reconnect the socket.
    while (auto message = next_message(context, record)) {
      const avm1::Value args[] = {avm1::Value(AvmString::new_utf8_bytes(context.mc, *message))};
      call_avm1(context, target, "onData", args);
    }
    buffered = record.borrow()->read_buffer.size();
  } else {
    const avm2::SocketObject target = avm2_owner(owner);
    // The bytes are stored before the event is sent, so that the handler can already read them.
    target.append_received(context.mc, data);
    avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
    dispatch(cx, target, avm2::EventObject::progress_event(cx, "socketData", static_cast<double>(data.size()), 0.0));
    buffered = target.bytes_available();
  }
  // Counts only what is left after the handlers ran: an AVM1 message without its zero byte yet, or
  // AVM2 bytes still unread. The handle is looked up again because a handler may have closed the
  // socket, which must not then get a close event as well.
  if (buffered > kMaxBufferedBytes && context.sockets.get(handle)) deliver_close(context, handle, owner);
}

}  // namespace

void handle_socket_events(UpdateContext& context) {
  for (SocketAction& action : context.sockets.channel().take_all()) {
    SocketEntry* entry = context.sockets.get(action.handle);
    // Skips actions whose socket is gone, perhaps closed by a handler earlier in this same loop.
    // An entry without a target has no object to notify.
    if (!entry || !entry->target) continue;
    const Owner owner{entry->kind, context.dynamic_roots.fetch(context.mc, *entry->target)};
    switch (action.kind) {
      case SocketAction::Kind::Connect: {
        const bool connected = action.state == ConnectionState::Connected;
        // Set before delivery, so a script that asks during its connect handler finds the socket
        // connected.
        if (connected) entry->connected = true;
        deliver_connect(context, action.handle, owner, connected);
        break;
      }
      case SocketAction::Kind::Close: deliver_close(context, action.handle, owner); break;
      case SocketAction::Kind::Data: deliver_data(context, action.handle, owner, action.data); break;
    }
  }
}

}  // namespace kestrune::socket
