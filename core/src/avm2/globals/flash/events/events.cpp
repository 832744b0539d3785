// flash.events natives: an event's fields, the listener operations of every
// EventDispatcher, and the small natives of the event subclasses.
#include "core/avm2/globals/events.hpp"

#include "as3_builtins/slots.hpp"
#include "core/avm2/broadcast.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/parameters.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/display_object/display_object.hpp"

namespace kestrune::avm2::globals::flash::events {

namespace {

namespace dispatcher_slots = as3_builtins::slots::flash::events::event_dispatcher;

// Event natives reach the data behind an event through read_event and write_event, so a receiver
// of another kind yields undefined and no error. Dispatcher natives go through receiver_list
// instead, which raises an error for a receiver that is not an object. The two groups meet in the
// event's fields: a listener that calls preventDefault sets the cancelled flag, and
// dispatch_event_internal reads it after dispatching to form its result. Missing arguments read as
// undefined throughout.
Value arg(std::span<const Value> args, std::size_t i) { return i < args.size() ? args[i] : Value(); }

// A null type is the type "null".
Result<AvmString> type_arg(Context& cx, std::span<const Value> args, std::size_t i) {
  const Value type = arg(args, i);
  // Only null is caught here; undefined, which is also what a missing argument gives, goes on to
  // the ordinary string conversion.
  if (type.is_null()) return cx.intern("null");
  return type.coerce_to_string(cx);
}

// Reads a field of the receiving event; any other receiver gives undefined.
template <class F>
Value read_event(const Value& receiver, F&& read) {
  const auto event = EventObject::from(receiver);
  if (!event) return Value();
  // The data is borrowed only for this expression, so the callback has to return a finished Value
  // and not a reference into the event.
  return read(*(*event)->event.borrow());
}

// Changes a field of the receiving event; any other receiver is left alone.
template <class F>
Value write_event(Context& cx, const Value& receiver, F&& write) {
  if (const auto event = EventObject::from(receiver)) write(*(*event)->event.borrow_mut(cx.mc, event->ptr));
  return Value();
}

// An absent object reads as null, unlike the undefined that read_event gives for a wrong receiver.
Value optional_object(const std::optional<avm2::Object>& object) { return object ? Value(*object) : Value::null(); }

}  // namespace

namespace event {

Result<Value> init(Context& cx, Value receiver, std::span<const Value> args) {
  // The type is converted before the event is borrowed for writing: the conversion can fail, and
  // then no field has changed. The boolean conversions below return no error, so they can stay
  // inside the callback.
  const AvmString type = OSTREL_TRY(type_arg(cx, args, 0));
  return write_event(cx, receiver, [&](EventData& data) {
    data.type = type;
    data.bubbles = arg(args, 1).coerce_to_boolean();
    data.cancelable = arg(args, 2).coerce_to_boolean();
  });
}

Result<Value> get_type(Context&, Value receiver, std::span<const Value>) {
  return read_event(receiver, [](const EventData& d) { return Value(d.type); });
}
Result<Value> get_bubbles(Context&, Value receiver, std::span<const Value>) {
  return read_event(receiver, [](const EventData& d) { return Value(d.bubbles); });
}
Result<Value> get_cancelable(Context&, Value receiver, std::span<const Value>) {
  return read_event(receiver, [](const EventData& d) { return Value(d.cancelable); });
}
Result<Value> get_event_phase(Context&, Value receiver, std::span<const Value>) {
  // Script sees the enumerator's number, so renumbering that enum would change what scripts read.
  return read_event(receiver, [](const EventData& d) { return Value(static_cast<std::int32_t>(d.phase)); });
}
Result<Value> get_target(Context&, Value receiver, std::span<const Value>) {
  return read_event(receiver, [](const EventData& d) { return optional_object(d.target); });
}
Result<Value> get_current_target(Context&, Value receiver, std::span<const Value>) {
  return read_event(receiver, [](const EventData& d) { return optional_object(d.current_target); });
}
Result<Value> prevent_default(Context& cx, Value receiver, std::span<const Value>) {
  // An event that is not cancelable stays as it was, and one already cancelled stays cancelled.
  return write_event(cx, receiver, [](EventData& d) { d.cancelled = d.cancelled || d.cancelable; });
}
Result<Value> is_default_prevented(Context&, Value receiver, std::span<const Value>) {
  return read_event(receiver, [](const EventData& d) { return Value(d.cancelled); });
}
Result<Value> stop_propagation(Context& cx, Value receiver, std::span<const Value>) {
  // The maximum keeps an earlier stopImmediatePropagation in force: a level of 2 is not lowered to
  // 1, while 0 rises to 1.
  return write_event(cx, receiver, [](EventData& d) { d.propagation = std::max<std::uint8_t>(d.propagation, 1); });
}
Result<Value> stop_immediate_propagation(Context& cx, Value receiver, std::span<const Value>) {
  return write_event(cx, receiver, [](EventData& d) { d.propagation = 2; });
}

}  // namespace event

namespace event_dispatcher {

namespace {

// Every listener operation gets its list here. Once it has succeeded the receiver is known to be
// an object, which the callers rely on when they use as_object afterwards.
Result<DispatchObject> receiver_list(Context& cx, const Value& receiver) {
  if (!receiver.is_object()) return std::unexpected(error_messages::make_null_or_undefined_error(cx, receiver, nullptr));
  return avm2::events::dispatch_list(cx, receiver.as_object());
}

// The question is put by type alone; neither a handler nor the capture flag is passed on.
bool has_listener(Context& cx, DispatchObject list, AvmString type) { return list->list.borrow()->has(type); }

}  // namespace

Result<Value> add_event_listener(Context& cx, Value receiver, std::span<const Value> args) {
  // The listener is checked before the type is converted, so a null listener is reported even when
  // the type would fail too. All conversions that can fail come before the list is borrowed for
  // writing, so a failure adds nothing.
  const avm2::Object handler = OSTREL_TRY(ParametersExt::get_object_non_null(cx, args, 1, "listener"));
  const AvmString type = OSTREL_TRY(type_arg(cx, args, 0));
  const bool use_capture = arg(args, 2).coerce_to_boolean();
  const std::int32_t priority = OSTREL_TRY(arg(args, 3).coerce_to_i32(cx));
  const DispatchObject list = OSTREL_TRY(receiver_list(cx, receiver));
  list->list.borrow_mut(cx.mc, list.ptr)->add(type, priority, EventHandler{handler, use_capture});
  // Reached only after the listener is in the list. The type is passed on as it is, with no test
  // here for whether it is a broadcast one.
  register_broadcast_listener(cx, receiver.as_object(), type);
  return Value();
}

Result<Value> remove_event_listener(Context& cx, Value receiver, std::span<const Value> args) {
  const avm2::Object handler = OSTREL_TRY(ParametersExt::get_object_non_null(cx, args, 1, "listener"));
  const AvmString type = OSTREL_TRY(type_arg(cx, args, 0));
  const DispatchObject list = OSTREL_TRY(receiver_list(cx, receiver));
  // A listener is identified by type, handler and capture flag together; the priority it was added
  // with is not needed.
  list->list.borrow_mut(cx.mc, list.ptr)->remove(type, handler, arg(args, 2).coerce_to_boolean());
  return Value();
}

Result<Value> has_event_listener(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString type = OSTREL_TRY(type_arg(cx, args, 0));
  const DispatchObject list = OSTREL_TRY(receiver_list(cx, receiver));
  return Value(has_listener(cx, list, type));
}

// This dispatcher's listeners, then those of the display ancestors of its
// target; an ancestor without an AS3 object (an AVM1 button) ends the walk.
Result<Value> will_trigger(Context& cx, Value receiver, std::span<const Value> args) {
  const AvmString type = OSTREL_TRY(type_arg(cx, args, 0));
  Value dispatcher = receiver;
  while (true) {
    const DispatchObject list = OSTREL_TRY(receiver_list(cx, dispatcher));
    if (has_listener(cx, list, type)) return Value(true);
    // A target slot that holds an object gives the place in the display tree from which the walk
    // climbs; otherwise the dispatcher itself does. A dispatcher with no display object behind it
    // has no parent, so the answer is false after one pass.
    const Value override_target = dispatcher.as_object()->get_slot(dispatcher_slots::target);
    const auto display = StageObject::display_object_of(override_target.is_object() ? override_target : dispatcher);
    const auto parent = display ? display->get().base.parent : std::nullopt;
    if (!parent) return Value(false);
    const auto parent_object = Object::from_handle(parent->get().avm2_object);
    if (!parent_object || !avm2::events::is_event_dispatcher(cx, *parent_object)) return Value(false);
    // Each pass moves one parent up. For a sprite in a container on the stage, the sprite, the
    // container and the stage are asked in turn, and the first listener found ends the walk.
    dispatcher = Value(*parent_object);
  }
}

Result<Value> dispatch_event_internal(Context& cx, Value receiver, std::span<const Value> args) {
  const avm2::Object object = OSTREL_TRY(ParametersExt::get_object_non_null(cx, args, 0, "event"));
  const auto event = EventObject::from(Value(object));
  // A null event has already raised an error above; a non-null object that is no event gives false
  // and nothing is dispatched.
  if (!receiver.is_object() || !event) return Value(false);
  avm2::events::dispatch_event(cx, receiver.as_object(), *event);
  // Read after the dispatch so that a listener's preventDefault counts: true means that the event
  // was not cancelled.
  return Value(!(*event)->event.borrow()->cancelled);
}

}  // namespace event_dispatcher

Result<Value> update_after_event(Context& cx, Value, std::span<const Value>) {
  // Without a player there is nothing to redraw and the call has no effect.
  if (cx.player) cx.player->request_render();
  return Value();
}

}  // namespace kestrune::avm2::globals::flash::events
