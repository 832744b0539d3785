#pragma once
// AS3 events and their delivery: the Event record, the listener table every
// EventDispatcher makes on its first listener operation, and the at-target
// dispatch that frame broadcasts and display-list events use.
//
// Delivery goes to the target's own listeners only; the capture and bubble
// phases along the display hierarchy are not carried out yet.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/runtime/borrow_cell.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

struct EventData {
  AvmString type;
  bool bubbles = false;
  bool cancelable = false;
  bool cancelled = false;
  std::uint8_t propagation = 0;  // 0 go on, 1 stop after this object, 2 stop at once
  std::uint8_t phase = 2;        // 1 capturing, 2 at target, 3 bubbling
  std::optional<avm2::Object> target;
  std::optional<avm2::Object> current_target;
  void trace(gc::Tracer& tracer) const;
};

class EventObjectData final : public ObjectBase {
public:
  EventObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto, EventData data)
      : ObjectBase(cls, vtable, proto), event(std::move(data)) {}
  void trace(gc::Tracer& tracer) const override;
  BorrowCell<EventData> event;
};

class EventObject : public TypedObject<ObjectKind::EventObject, EventObjectData, EventObject> {
public:
  using TypedObject::TypedObject;
  static Result<avm2::Object> allocator(Context& cx, gc::Gc<ClassObjectData> class_object);
  // A flash.events::Event made directly, without its AS3 constructor.
  static EventObject bare_event(Context& cx, std::string_view type, bool bubbles, bool cancelable);
};

// One registered listener.
struct Listener {
  avm2::Object handler;
  bool use_capture = false;
};

// Event type to priority (highest first) to listeners in registration order.
struct DispatchList {
  std::vector<std::pair<AvmString, std::map<std::int32_t, std::vector<Listener>, std::greater<>>>> types;
  void trace(gc::Tracer& tracer) const;
  // Adding the same handler and capture flag twice changes nothing.
  void add(AvmString type, std::int32_t priority, Listener listener);
  void remove(AvmString type, avm2::Object handler, bool use_capture);
  bool has(AvmString type) const;
  // The handlers for one phase, in dispatch order.
  std::vector<avm2::Object> snapshot(AvmString type, bool capture_phase) const;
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
Result<DispatchObject> dispatch_list(Context& cx, avm2::Object dispatcher);
// Runs the dispatcher's own listeners for the event at the target phase;
// a listener's error is reported and the next one runs.
void dispatch_event_at_target(Context& cx, avm2::Object dispatcher, EventObject event);
// Whether an object is an instance of flash.events::EventDispatcher.
bool is_event_dispatcher(Context& cx, avm2::Object object);

}  // namespace events

}  // namespace kestrune::avm2
