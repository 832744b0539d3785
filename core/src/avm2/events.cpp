// Event records and the dispatch along the display hierarchy.
#include "core/avm2/events.hpp"

#include <fmt/format.h>

#include <atomic>
#include <cmath>

#include "as3_builtins/slots.hpp"
#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/uncaught.hpp"
#include "core/display_object/display_object.hpp"
#include "render/numeric.hpp"

namespace kestrune::avm2 {

namespace slots = as3_builtins::slots::flash::events::event_dispatcher;

// Hands the record's collected handles to the collector. A field added to EventData that holds
// such a handle must be traced here too, or the collector could free what the event still refers
// to.
void EventData::trace(gc::Tracer& tracer) const {
  tracer.trace(type);
  tracer.trace(target);
  tracer.trace(current_target);
}

// The base call covers what the object holds as a script object; the record sits in a cell of its
// own and is reached through a borrow.
void EventObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  event.borrow()->trace(tracer);
}

// The type starts as the empty string so that the record is complete from the moment the object
// exists. The class object is passed on, so a subclass gets an instance of its own class.
Result<avm2::Object> EventObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  EventData data{.type = cx.common().empty_string()};
  return avm2::Object(
      EventObject(ScriptObject::instance_record<EventObjectData>(cx.mc, class_object, std::move(data))));
}

// Fills the record directly and runs no constructor. No script code can fail on the way, which is
// why this returns an event and not an optional one as the factories built on construct_event do.
EventObject EventObject::bare_event(Context& cx, std::string_view type, bool bubbles, bool cancelable) {
  EventData data{.type = cx.intern(type), .bubbles = bubbles, .cancelable = cancelable};
  return EventObject(
      ScriptObject::instance_record<EventObjectData>(cx.mc, cx.avm2.classes().event.ptr, std::move(data)));
}

// With both flags off, dispatch_event still shows the event to the ancestors in the capture phase
// and then to the target, but not to the ancestors on the way back up.
EventObject EventObject::bare_default_event(Context& cx, std::string_view type) {
  return bare_event(cx, type, false, false);
}

namespace {

// The target named in log messages, unrelated to an event's target.
constexpr std::string_view kTarget = "kestrune_core::avm2::events";

// The system class's constructor run on the arguments; a failure (a script
// time-out inside a subclass's constructor, say) is reported and the event
// is dropped rather than taking the player down.
std::optional<EventObject> construct_event(Context& cx, ClassObject cls, std::span<const Value> args) {
  auto made = ClassObject::construct(cx, cls, args);
  if (!made) {
    uncaught_error(cx, made.error(), "Error constructing an engine event");
    return std::nullopt;
  }
  // A construction that succeeds does not prove that the result is an event, so the object is
  // checked before dispatch code relies on its record.
  if (auto event = EventObject::from(*made)) return *event;
  base::log::error(kTarget, "The constructor of {} made no event: the event is dropped",
                   cls->inner_class()->name().to_qualified_name_text());
  return std::nullopt;
}

// Null stands for two cases: no related object was given, or the display object has no AS3 object
// to show to scripts.
Value related_object(std::optional<DisplayObject> related) {
  if (!related) return Value::null();
  const auto object = Object::from_handle(related->get().avm2_object);
  return object ? Value(*object) : Value::null();
}

// Without a player every key reads as up.
bool key_down(Context& cx, std::uint32_t key_code) { return cx.player && cx.player->is_key_down(key_code); }

}  // namespace

// The arguments are positional, in the order of the class's constructor: type, bubbles,
// cancelable, then the event's own values. The other factories below follow the same scheme, so a
// swapped pair would compile and still give a wrong event.
std::optional<EventObject> EventObject::text_event(Context& cx, std::string_view type, AvmString text, bool bubbles,
                                                   bool cancelable) {
  const Value args[] = {Value(cx.intern(type)), Value(bubbles), Value(cancelable), Value(text)};
  return construct_event(cx, cx.avm2.classes().text_event, args);
}

// The id is passed as an int where it fits in 32 bits and as a Number otherwise: 2032 stays an
// int, while 3000000000 is above 2147483647 and becomes a double.
std::optional<EventObject> EventObject::io_error_event(Context& cx, AvmString text, std::int64_t error_id) {
  const bool fits = error_id >= INT32_MIN && error_id <= INT32_MAX;
  const Value id = fits ? Value(static_cast<std::int32_t>(error_id)) : Value(static_cast<double>(error_id));
  const Value args[] = {Value(cx.intern("ioError")), Value(false), Value(false), Value(text), id};
  return construct_event(cx, cx.avm2.classes().io_error_event, args);
}

std::optional<EventObject> EventObject::progress_event(Context& cx, std::string_view type, double loaded,
                                                       double total) {
  const Value args[] = {Value(cx.intern(type)), Value(false), Value(false), Value(loaded), Value(total)};
  return construct_event(cx, cx.avm2.classes().progress_event, args);
}

std::optional<EventObject> EventObject::http_status_event(Context& cx, std::int32_t status, bool redirected) {
  const Value args[] = {Value(cx.intern("httpStatus")), Value(false), Value(false), Value(status), Value(redirected)};
  return construct_event(cx, cx.avm2.classes().http_status_event, args);
}

std::optional<EventObject> EventObject::net_status_event(Context& cx, std::span<const NetStatusPair> pairs) {
  const Object info = ScriptObject::new_object(cx);
  // Takes the first four pairs at most and ends at the first empty key, so callers can pass a
  // fixed array with unused places at its end: the keys "code", "level", "" give two properties.
  // The minimum is needed because first() must not be asked for more than the span holds.
  for (const NetStatusPair& pair : pairs.first(std::min<std::size_t>(pairs.size(), 4))) {
    if (pair.key.empty()) break;
    // Setting a property can fail; the error is then reported as in construct_event and no event
    // is made.
    const auto set = Value(info).set_property(cx.public_name(cx.intern(pair.key)), Value(cx.intern(pair.value)), cx);
    if (!set) {
      uncaught_error(cx, set.error(), "Error constructing an engine event");
      return std::nullopt;
    }
  }
  const Value args[] = {Value(cx.intern("netStatus")), Value(false), Value(false), Value(info)};
  return construct_event(cx, cx.avm2.classes().net_status_event, args);
}

// The null in fourth place is the event's code, which is left unset; the level is the fifth
// argument.
std::optional<EventObject> EventObject::status_event(Context& cx, std::string_view level) {
  const Value args[] = {Value(cx.intern("status")), Value(false), Value(false), Value::null(), Value(cx.intern(level))};
  return construct_event(cx, cx.avm2.classes().status_event, args);
}

std::optional<EventObject> EventObject::async_error_event(Context& cx, AvmString text, Value error) {
  const Value args[] = {Value(cx.intern("asyncError")), Value(false), Value(false), Value(text), error};
  return construct_event(cx, cx.avm2.classes().async_error_event, args);
}

// Focus events made here bubble. The state of key 16 is read from the player at the time of the
// call, while key_code is passed through as the caller gave it.
std::optional<EventObject> EventObject::focus_event(Context& cx, std::string_view type, bool cancelable,
                                                    std::optional<DisplayObject> related, std::uint8_t key_code) {
  const Value args[] = {Value(cx.intern(type)), Value(true),     Value(cancelable),
                        related_object(related), Value(key_down(cx, 16)), Value(static_cast<std::int32_t>(key_code)),
                        Value(cx.intern("none"))};
  return construct_event(cx, cx.avm2.classes().focus_event, args);
}

// Gathers what the constructor needs from the player's present state: the mouse position in the
// target's own space and the keys that are down. Without a player the position is 0, 0 and the
// keys read as up. The event is not cancelable.
std::optional<EventObject> EventObject::mouse_event(Context& cx, std::string_view type, DisplayObject target,
                                                    std::optional<DisplayObject> related, std::int32_t delta,
                                                    bool bubbles, std::uint8_t button) {
  swf::Point local{};
  if (cx.player) {
    const DisplayContext display = cx.player->display_context();
    const auto& stage = display.stage.get().stage;
    // A player without a stage falls back to the identity matrix, so the position is still worked
    // out from the target.
    local = display_object::mouse_to_local(display, target, stage ? stage->stage_matrix : render::Matrix::identity());
  }
  // Buttons 1, 2 and 3 are held as the key codes 1, 2 and 4.
  const std::uint32_t button_key = button == 3 ? 4 : button;
  // Positions are held in twips, 20 to the pixel, so 250 becomes 12.5. Button 0 means no button
  // and gives false without a key being looked up.
  const Value args[] = {Value(cx.intern(type)),
                        Value(bubbles),
                        Value(false),
                        Value(local.x.value / 20.0),
                        Value(local.y.value / 20.0),
                        related_object(related),
                        Value(key_down(cx, 17)),
                        Value(key_down(cx, 18)),
                        Value(key_down(cx, 16)),
                        Value(button_key != 0 && key_down(cx, button_key)),
                        Value(delta)};
  return construct_event(cx, cx.avm2.classes().mouse_event, args);
}

// The button must be 1, 2 or 3, since it chooses the event type; another value ends in a fatal
// error. The event bubbles, with no related object and a delta of 0.
std::optional<EventObject> EventObject::mouse_event_for_clip_event(Context& cx, DisplayObject target,
                                                                   std::uint8_t button) {
  std::string_view type;
  switch (button) {
    case 1: type = "click"; break;
    case 2: type = "rightClick"; break;
    case 3: type = "middleClick"; break;
    default: base::fatal("A clip event's mouse event has no button");
  }
  return mouse_event(cx, type, target, std::nullopt, 0, true, button);
}

namespace {

// One rule for points in the engine: the product in f32, rounded to twips
// ties to even and saturating (render::Matrix::apply), then the translation.
Result<Value> stage_coordinate(Context& cx, const Value& receiver, std::uint32_t x_slot, std::uint32_t y_slot,
                               bool want_y) {
  // A receiver that is no event reads as undefined rather than raising an error.
  const auto event = EventObject::from(receiver);
  if (!event) return Value();
  // Both slots are converted whichever coordinate is wanted, because a rotated or skewed matrix
  // mixes x and y. A failed conversion is returned to the caller.
  const double x = OSTREL_TRY((*event)->get_slot(x_slot).coerce_to_number(cx));
  const double y = OSTREL_TRY((*event)->get_slot(y_slot).coerce_to_number(cx));
  const double local = want_y ? y : x;
  // A NaN in either coordinate skips the transform, and the wanted one comes back as it is: with x
  // = 5 and y = NaN, stage_x gives 5 and stage_y gives NaN.
  if (std::isnan(x) || std::isnan(y)) return Value(local);
  const std::optional<avm2::Object> target = (*event)->event.borrow()->target;
  const auto display = target ? StageObject::display_object_of(Value(*target)) : std::nullopt;
  // Without a display object as target, as before a dispatch has set one, the result is zero by
  // multiplication, not a plain constant: -3 gives -0, and an infinite coordinate gives NaN.
  if (!display) return Value(local * 0.0);
  const render::Matrix m = display_object::local_to_global_matrix(*display);
  // The transform works in twips and the result is divided back into pixels. With a matrix that
  // only moves by 2000 twips, x = 10 becomes 200, then 2200, and reads as 110.
  const swf::Point p = m.apply({render::pixels_to_twips_trunc(x), render::pixels_to_twips_trunc(y)});
  return Value((want_y ? p.y.value : p.x.value) / 20.0);
}

}  // namespace

Result<Value> EventObject::stage_x(Context& cx, const Value& receiver, std::uint32_t x_slot, std::uint32_t y_slot) {
  return stage_coordinate(cx, receiver, x_slot, y_slot, false);
}

Result<Value> EventObject::stage_y(Context& cx, const Value& receiver, std::uint32_t x_slot, std::uint32_t y_slot) {
  return stage_coordinate(cx, receiver, x_slot, y_slot, true);
}

namespace events {

namespace {

// A script can store another object in the table's slot (setslot in its own
// bytecode); the table then counts as missing, said once.
void warn_foreign_table() {
  // The exchange sets the flag and returns its old value in one step, so a single caller sees
  // false and logs, even if several threads arrive together.
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true))
    base::log::warn(kTarget, "A dispatcher's listener slot holds an object that is no listener table: "
                             "its listeners are ignored");
}

// The table an object's listeners are in, if it is a dispatcher with one.
std::optional<DispatchObject> existing_list(Context& cx, avm2::Object holder) {
  // The class is checked first because the slot number has its meaning only on an EventDispatcher.
  // Unlike dispatch_list, this makes no table when there is none, so passing an object without
  // listeners allocates nothing.
  if (!is_event_dispatcher(cx, holder)) return std::nullopt;
  const Value held = holder->get_slot(slots::dispatch_list);
  if (!held.is_object()) return std::nullopt;
  if (auto list = DispatchObject::from(held)) return list;
  warn_foreign_table();
  return std::nullopt;
}

// Out of line: its text's temporaries would otherwise take room in the
// native frame of every nested dispatch.
[[gnu::cold, gnu::noinline]] void report_listener_error(Context& cx, const Error& error, AvmString type) {
  uncaught_error(cx, error, fmt::format("Error dispatching event \"{}\"", type.as_wstr().display()));
}

// A dispatcher can stand in for another object named in its target slot. The event then shows that
// object as its target, while the listeners still come from the dispatcher's own table.
avm2::Object effective_target(avm2::Object dispatcher) {
  const Value override_target = dispatcher->get_slot(slots::target);
  return override_target.is_object() ? override_target.as_object() : dispatcher;
}

// The AS3 objects of the display object's ancestors, parent first; those
// without one are passed over.
std::vector<avm2::Object> ancestors(avm2::Object target) {
  // The path is copied out before any handler runs, so a handler that moves or removes a display
  // object does not change which ancestors the dispatch visits. A target that is no display object
  // has an empty path.
  std::vector<avm2::Object> found;
  const auto display = StageObject::display_object_of(Value(target));
  if (!display) return found;
  for (auto parent = display->get().base.parent; parent; parent = parent->get().base.parent)
    if (const auto object = Object::from_handle(parent->get().avm2_object)) found.push_back(*object);
  return found;
}

}  // namespace

// Returns the dispatcher's table and makes it on first use. A foreign object in the slot is
// neither overwritten nor ignored here: the caller gets error 1034, while the dispatch path treats
// the same slot as having no listeners.
Result<DispatchObject> dispatch_list(Context& cx, avm2::Object dispatcher) {
  const Value held = dispatcher->get_slot(slots::dispatch_list);
  if (held.is_object()) {
    if (auto list = DispatchObject::from(held)) return *list;
    warn_foreign_table();
    return std::unexpected(error_messages::make_error_1034(cx, held, cx.avm2.classes().object->inner_class()));
  }
  const ClassObject object_class = cx.avm2.classes().object;
  const auto list = DispatchObject(
      cx.mc.make<DispatchObjectData>(object_class->inner_class(), object_class->class_prototype()));
  // The new table must be stored before it is returned; otherwise listeners added to it would be
  // lost, as the next call would make another.
  ScriptObject::set_slot(cx.mc, dispatcher, slots::dispatch_list, Value(avm2::Object(list)));
  return list;
}

// Looks through the whole chain of base classes, so subclasses count. An object that merely has
// methods of the same names does not.
bool is_event_dispatcher(Context& cx, avm2::Object object) {
  return object->instance_class()->has_class_in_chain(cx.avm2.classes().event_dispatcher->inner_class());
}

// Runs the handlers of one object for the event's present phase, which the caller must have set.
// list_holder owns the table and current_target is what scripts see; they differ when a dispatcher
// stands in for another object.
void dispatch_event_to_target(Context& cx, avm2::Object list_holder, avm2::Object current_target,
                              avm2::Object target, EventObject event, bool simulate) {
  const auto list = existing_list(cx, list_holder);
  if (!list) return;
  // Read under its own short borrow, ahead of the mutable one, and kept for the error reports of
  // the handler loop.
  const AvmString type = event->event.borrow()->type;
  std::vector<avm2::Object> handlers;
  {
    // The mutable borrow has to end with this block, because the handlers called later read and
    // change the same record.
    auto data = event->event.borrow_mut(cx.mc, event.ptr);
    // Listeners added or removed by a handler count from the next object on.
    handlers = (*list)->list.borrow()->snapshot(type, data->phase == 1);
    // Returning before the target is set matters: dispatch_event reads the target afterwards to
    // tell whether some object on the path had a matching handler.
    if (handlers.empty()) return;
    data->current_target = current_target;
    data->target = target;
  }
  // A simulated dispatch has by now marked the record, which is all its caller asks about, and
  // stops short of script code.
  if (simulate) return;
  const Value receiver = cx.avm2.toplevel_global_object ? Value(*cx.avm2.toplevel_global_object) : Value::null();
  const Value args[] = {Value(avm2::Object(event))};
  for (const avm2::Object handler : handlers) {
    // Checked before each handler. The value 2 ends the loop at once; another non-zero value lets
    // this object's remaining handlers run and takes effect in dispatch_event, which then does not
    // move on to the next object.
    if (event->event.borrow()->propagation == 2) break;
    // A method closure calls on its own receiver, whatever is given here.
    if (auto called = Value(handler).call(receiver, args, cx); !called) report_listener_error(cx, called.error(), type);
  }
}

// Walks capture, target and bubbling in turn. For a button inside a sprite on the stage the path
// is sprite, stage: the capture phase visits stage then sprite, the target phase the button, and
// the bubbling phase sprite then stage.
bool dispatch_event(Context& cx, avm2::Object dispatcher, EventObject event, bool simulate) {
  if (!is_event_dispatcher(cx, dispatcher)) return false;
  const avm2::Object target = effective_target(dispatcher);
  const std::vector<avm2::Object> path = ancestors(target);
  const auto set_phase = [&](std::uint8_t phase) { event->event.borrow_mut(cx.mc, event.ptr)->phase = phase; };
  // Any non-zero propagation value keeps the event from reaching another object.
  const auto stopped = [&] { return event->event.borrow()->propagation != 0; };
  set_phase(1);
  for (auto it = path.rbegin(); it != path.rend() && !stopped(); ++it)
    dispatch_event_to_target(cx, *it, *it, target, event, simulate);
  // The phase is set even after a stop, so the record ends at phase 3 whichever objects were
  // visited.
  set_phase(2);
  // The table comes from the dispatcher itself, but scripts see the effective target as both
  // target and current target.
  if (!stopped()) dispatch_event_to_target(cx, dispatcher, target, target, event, simulate);
  set_phase(3);
  if (event->event.borrow()->bubbles)
    for (auto it = path.begin(); it != path.end() && !stopped(); ++it)
      dispatch_event_to_target(cx, *it, *it, target, event, simulate);
  // True once some object had a matching handler, since that is when the target gets set. This
  // holds for an event that came in without a target, as nothing here clears an earlier one.
  return event->event.borrow()->target.has_value();
}

// Tells whether a real dispatch would find a handler, without calling one. The event's phase,
// target and current target are changed all the same.
bool dispatch_event_simulated(Context& cx, EventObject event, avm2::Object target) {
  return dispatch_event(cx, target, event, true);
}

// A cheaper question than a simulated dispatch, as it needs no event. It goes by type alone,
// regardless of phase and bubbling, so true means that a handler may run, not that one will.
bool any_listener_on_path(Context& cx, avm2::Object dispatcher, AvmString type) {
  if (!is_event_dispatcher(cx, dispatcher)) return false;
  const auto listens = [&](avm2::Object holder) {
    const auto list = existing_list(cx, holder);
    return list && (*list)->list.borrow()->has(type);
  };
  if (listens(dispatcher)) return true;
  const auto display = StageObject::display_object_of(Value(effective_target(dispatcher)));
  if (!display) return false;
  // Follows the parents directly instead of calling ancestors(), so it builds no vector and ends
  // at the first listener.
  for (auto parent = display->get().base.parent; parent; parent = parent->get().base.parent)
    if (const auto object = Object::from_handle(parent->get().avm2_object); object && listens(*object)) return true;
  return false;
}

// Runs the target phase alone: ancestors see neither capture nor bubbling, even if the event's
// bubbles flag is set.
void dispatch_event_at_target(Context& cx, avm2::Object dispatcher, EventObject event) {
  if (!is_event_dispatcher(cx, dispatcher)) return;
  const avm2::Object target = effective_target(dispatcher);
  event->event.borrow_mut(cx.mc, event.ptr)->phase = 2;
  dispatch_event_to_target(cx, dispatcher, target, target, event, false);
}

}  // namespace events

}  // namespace kestrune::avm2
