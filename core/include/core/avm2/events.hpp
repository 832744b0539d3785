#pragma once
// AS3 events and their delivery: the Event record, the listener table every
// EventDispatcher makes on its first listener operation, the events the
// engine makes, and the dispatch that runs the capture, at-target and bubble
// phases along the display hierarchy.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/avm2/object.hpp"
#include "core/avm2/property_map.hpp"
#include "core/display_object/base.hpp"
#include "core/runtime/borrow_cell.hpp"

namespace kestrune::avm2 {

struct EventData {
  AvmString type;
  bool bubbles = false;
  bool cancelable = false;
  bool cancelled = false;
  std::uint8_t propagation = 0;  // 0 go on, 1 stop after this object, 2 stop at once
  std::uint8_t phase = 2;        // 1 capturing, 2 at target, 3 bubbling
  std::optional<avm2::Object> target{};
  std::optional<avm2::Object> current_target{};
  void trace(gc::Tracer& tracer) const;
};

class EventObjectData final : public ObjectBase {
public:
  EventObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto, EventData data)
      : ObjectBase(cls, vtable, proto), event(std::move(data)) {}
  void trace(gc::Tracer& tracer) const override;
  BorrowCell<EventData> event;
};

// One property of a net status event's info object; an empty key ends the list.
struct NetStatusPair {
  std::string_view key;
  std::string_view value;
};

class EventObject : public TypedObject<ObjectKind::EventObject, EventObjectData, EventObject> {
public:
  using TypedObject::TypedObject;
  static Result<avm2::Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  // A flash.events::Event made directly, without its AS3 constructor.
  static EventObject bare_event(Context& cx, std::string_view type, bool bubbles, bool cancelable);
  static EventObject bare_default_event(Context& cx, std::string_view type);

  // Events made through their AS3 constructors. A constructor that fails
  // (a script time-out inside it, say) is logged and the event is dropped:
  // the answer is then empty.
  static std::optional<EventObject> text_event(Context& cx, std::string_view type, AvmString text, bool bubbles,
                                               bool cancelable);
  static std::optional<EventObject> io_error_event(Context& cx, AvmString text, std::int64_t error_id);
  static std::optional<EventObject> progress_event(Context& cx, std::string_view type, double loaded, double total);
  static std::optional<EventObject> http_status_event(Context& cx, std::int32_t status, bool redirected);
  // Up to four pairs, set on the info object in their order.
  static std::optional<EventObject> net_status_event(Context& cx, std::span<const NetStatusPair> pairs);
  // "status" with a null code and the level.
  static std::optional<EventObject> status_event(Context& cx, std::string_view level);
  // "asyncError" with the text and the error object (null for none).
  static std::optional<EventObject> async_error_event(Context& cx, AvmString text, Value error);
  // Shift is taken as held when the key code is 16.
  static std::optional<EventObject> focus_event(Context& cx, std::string_view type, bool cancelable,
                                                std::optional<DisplayObject> related, std::uint8_t key_code);
  // The local position is the mouse position in the target's space, in
  // pixels; the modifier and button states are read from the keys held.
  static std::optional<EventObject> mouse_event(Context& cx, std::string_view type, DisplayObject target,
                                                std::optional<DisplayObject> related, std::int32_t delta, bool bubbles,
                                                std::uint8_t button);
  // "click", "rightClick" or "middleClick" for buttons 1, 2 and 3.
  static std::optional<EventObject> mouse_event_for_clip_event(Context& cx, DisplayObject target,
                                                               std::uint8_t button);

  // The stageX and stageY getters: the local position in the slots given,
  // mapped through the target's local-to-global matrix.
  static Result<Value> stage_x(Context& cx, const Value& receiver, std::uint32_t x_slot, std::uint32_t y_slot);
  static Result<Value> stage_y(Context& cx, const Value& receiver, std::uint32_t x_slot, std::uint32_t y_slot);
};

// One registered listener.
struct EventHandler {
  avm2::Object handler;
  bool use_capture = false;
};

// Event type to priority (ascending) to handlers in registration order. A
// handler and capture flag are registered at most once per type, whatever
// the priority. Lookups never add an entry and an emptied entry is dropped,
// so the table holds only types that have listeners.
class DispatchList {
public:
  using ByPriority = std::map<std::int32_t, std::vector<EventHandler>>;

  void trace(gc::Tracer& tracer) const;
  void add(AvmString type, std::int32_t priority, EventHandler handler);
  void remove(AvmString type, avm2::Object handler, bool use_capture);
  bool has(AvmString type) const;
  // The handlers for one phase, highest priority first.
  std::vector<avm2::Object> snapshot(AvmString type, bool capture_phase) const;
  std::size_t type_count() const { return types_.size(); }

private:
  std::unordered_map<AvmString, ByPriority, NameHash, NameEq> types_;
};

class DispatchObjectData final : public ObjectBase {
public:
  using ObjectBase::ObjectBase;
  void trace(gc::Tracer& tracer) const override;
  BorrowCell<DispatchList> list;
};
using DispatchObject = TypedObject<ObjectKind::DispatchObject, DispatchObjectData>;

namespace events {

// The dispatcher's listener table, made and stored in its slot on first use.
// A slot holding some other object (a script can store one there) is a
// TypeError #1034.
Result<DispatchObject> dispatch_list(Context& cx, avm2::Object dispatcher);
// Whether an object is an instance of flash.events::EventDispatcher.
bool is_event_dispatcher(Context& cx, avm2::Object object);

// The full dispatch: capture from the root down, at target on the
// dispatcher's own list, bubble back up when the event bubbles. With
// `simulate` no listener runs. Whether some object on the way had listeners
// (the event's target is set).
bool dispatch_event(Context& cx, avm2::Object dispatcher, EventObject event, bool simulate = false);
// Whether the event would reach a listener on its way to the target: the
// full dispatch's path, phases and current targets without calling anyone.
// The mouse input asks it for a press nobody handled, to see whether a
// click would be heard.
bool dispatch_event_simulated(Context& cx, EventObject event, avm2::Object target);
// Runs one object's listeners for the event's current phase; a listener's
// error is reported and the next one runs.
void dispatch_event_to_target(Context& cx, avm2::Object list_holder, avm2::Object current_target,
                              avm2::Object target, EventObject event, bool simulate);
// The at-target phase only, as the frame broadcasts deliver.
void dispatch_event_at_target(Context& cx, avm2::Object dispatcher, EventObject event);
// Whether any object on a full dispatch's path (the dispatcher and its
// target's display ancestors) has a listener of `type`, whatever its phase:
// when none has, a dispatch would call no one, so no event needs making.
bool any_listener_on_path(Context& cx, avm2::Object dispatcher, AvmString type);

}  // namespace events

}  // namespace kestrune::avm2
