// flash.events natives: an event's fields, and the listener operations of
// every EventDispatcher.
#include "core/avm2/globals/events.hpp"

#include "core/avm2/broadcast.hpp"
#include "core/avm2/context.hpp"

namespace kestrune::avm2::globals::flash::events {

namespace {

Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

EventObject expect_event(const Value& receiver) {
  const auto event = EventObject::from(receiver);
  if (!event) base::fatal("The receiver of an Event native is an event");
  return *event;
}

}  // namespace

namespace event {

Result<Value> _init(Context& cx, Value receiver, std::span<const Value> args) {
  const EventObject event = expect_event(receiver);
  const AvmString type = OSTREL_TRY(arg(args, 0).coerce_to_string(cx));
  auto data = event->event.borrow_mut(cx.mc, event.ptr);
  data->type = type;
  data->bubbles = arg(args, 1).coerce_to_boolean();
  data->cancelable = arg(args, 2).coerce_to_boolean();
  return Value();
}

Result<Value> get_type(Context&, Value receiver, std::span<const Value>) {
  return Value(expect_event(receiver)->event.borrow()->type);
}
Result<Value> get_bubbles(Context&, Value receiver, std::span<const Value>) {
  return Value(expect_event(receiver)->event.borrow()->bubbles);
}
Result<Value> get_cancelable(Context&, Value receiver, std::span<const Value>) {
  return Value(expect_event(receiver)->event.borrow()->cancelable);
}
Result<Value> get_target(Context&, Value receiver, std::span<const Value>) {
  const auto& target = expect_event(receiver)->event.borrow()->target;
  return target ? Value(*target) : Value::null();
}
Result<Value> stop_propagation(Context& cx, Value receiver, std::span<const Value>) {
  const EventObject event = expect_event(receiver);
  auto data = event->event.borrow_mut(cx.mc, event.ptr);
  data->propagation = std::max<std::uint8_t>(data->propagation, 1);
  return Value();
}

}  // namespace event

namespace event_dispatcher {

Result<Value> add_event_listener(Context& cx, Value receiver, std::span<const Value> args) {
  const auto handler = arg(args, 1).object();
  if (!receiver.is_object() || !handler) return Value();
  const AvmString type = OSTREL_TRY(arg(args, 0).coerce_to_string(cx));
  const bool use_capture = arg(args, 2).coerce_to_boolean();
  const std::int32_t priority = OSTREL_TRY(arg(args, 3).coerce_to_i32(cx));
  const DispatchObject list = OSTREL_TRY(avm2::events::dispatch_list(cx, receiver.as_object()));
  list->list.borrow_mut(cx.mc, list.ptr)->add(type, priority, Listener{*handler, use_capture});
  register_broadcast_listener(cx, receiver.as_object(), type);
  return Value();
}

Result<Value> remove_event_listener(Context& cx, Value receiver, std::span<const Value> args) {
  const auto handler = arg(args, 1).object();
  if (!receiver.is_object() || !handler) return Value();
  const AvmString type = OSTREL_TRY(arg(args, 0).coerce_to_string(cx));
  const DispatchObject list = OSTREL_TRY(avm2::events::dispatch_list(cx, receiver.as_object()));
  list->list.borrow_mut(cx.mc, list.ptr)->remove(type, *handler, arg(args, 2).coerce_to_boolean());
  return Value();
}

Result<Value> has_event_listener(Context& cx, Value receiver, std::span<const Value> args) {
  if (!receiver.is_object()) return Value(false);
  const AvmString type = OSTREL_TRY(arg(args, 0).coerce_to_string(cx));
  const DispatchObject list = OSTREL_TRY(avm2::events::dispatch_list(cx, receiver.as_object()));
  return Value(list->list.borrow()->has(type));
}

Result<Value> will_trigger(Context& cx, Value receiver, std::span<const Value> args) {
  return has_event_listener(cx, receiver, args);
}

Result<Value> dispatch_event(Context& cx, Value receiver, std::span<const Value> args) {
  const auto event = EventObject::from(arg(args, 0));
  if (!receiver.is_object() || !event) return Value(false);
  avm2::events::dispatch_event_at_target(cx, receiver.as_object(), *event);
  return Value(!(*event)->event.borrow()->cancelled);
}

}  // namespace event_dispatcher

}  // namespace kestrune::avm2::globals::flash::events
