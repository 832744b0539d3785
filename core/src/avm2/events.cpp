// Event records, listener tables and at-target delivery.
#include "core/avm2/events.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "as3_builtins/slots.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/uncaught.hpp"

namespace kestrune::avm2 {

namespace slots = as3_builtins::slots::flash::events::event_dispatcher;

void EventData::trace(gc::Tracer& tracer) const {
  tracer.trace(type);
  tracer.trace(target);
  tracer.trace(current_target);
}

void EventObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  event.borrow()->trace(tracer);
}

Result<avm2::Object> EventObject::allocator(Context& cx, gc::Gc<ClassObjectData> class_object) {
  EventData data{.type = cx.common().empty_string()};
  return avm2::Object(
      EventObject(ScriptObject::instance_record<EventObjectData>(cx.mc, class_object, std::move(data))));
}

EventObject EventObject::bare_event(Context& cx, std::string_view type, bool bubbles, bool cancelable) {
  EventData data{.type = cx.intern(type), .bubbles = bubbles, .cancelable = cancelable};
  return EventObject(
      ScriptObject::instance_record<EventObjectData>(cx.mc, cx.avm2.classes().event.ptr, std::move(data)));
}

void DispatchList::trace(gc::Tracer& tracer) const {
  for (const auto& [type, by_priority] : types) {
    tracer.trace(type);
    for (const auto& [priority, listeners] : by_priority)
      for (const auto& l : listeners) l.handler.trace(tracer);
  }
}

namespace {

template <class List>
auto find_type(List& types, AvmString type) {
  return std::find_if(types.begin(), types.end(), [&](const auto& entry) { return entry.first == type; });
}

}  // namespace

void DispatchList::add(AvmString type, std::int32_t priority, Listener listener) {
  auto entry = find_type(types, type);
  if (entry == types.end()) {
    types.emplace_back(type, std::map<std::int32_t, std::vector<Listener>, std::greater<>>{});
    entry = std::prev(types.end());
  }
  for (const auto& [p, listeners] : entry->second)
    for (const auto& l : listeners)
      if (l.handler == listener.handler && l.use_capture == listener.use_capture) return;
  entry->second[priority].push_back(listener);
}

void DispatchList::remove(AvmString type, avm2::Object handler, bool use_capture) {
  const auto entry = find_type(types, type);
  if (entry == types.end()) return;
  for (auto& [priority, listeners] : entry->second) {
    std::erase_if(listeners, [&](const Listener& l) { return l.handler == handler && l.use_capture == use_capture; });
  }
}

bool DispatchList::has(AvmString type) const {
  const auto entry = find_type(types, type);
  if (entry == types.end()) return false;
  return std::any_of(entry->second.begin(), entry->second.end(), [](const auto& p) { return !p.second.empty(); });
}

std::vector<avm2::Object> DispatchList::snapshot(AvmString type, bool capture_phase) const {
  std::vector<avm2::Object> handlers;
  const auto entry = find_type(types, type);
  if (entry == types.end()) return handlers;
  for (const auto& [priority, listeners] : entry->second)
    for (const auto& l : listeners)
      if (l.use_capture == capture_phase) handlers.push_back(l.handler);
  return handlers;
}

void DispatchObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  list.borrow()->trace(tracer);
}

namespace events {

Result<DispatchObject> dispatch_list(Context& cx, avm2::Object dispatcher) {
  const Value held = dispatcher->get_slot(slots::dispatch_list);
  if (held.is_object()) {
    if (auto list = DispatchObject::from(held)) return *list;
    base::fatal("Internal properties should have what I put in them");
  }
  const ClassObject object_class = cx.avm2.classes().object;
  const auto list = DispatchObject(
      cx.mc.make<DispatchObjectData>(object_class->inner_class(), object_class->class_prototype()));
  ScriptObject::set_slot(cx.mc, dispatcher, slots::dispatch_list, Value(avm2::Object(list)));
  return list;
}

bool is_event_dispatcher(Context& cx, avm2::Object object) {
  return object->instance_class()->has_class_in_chain(cx.avm2.classes().event_dispatcher->inner_class());
}

void dispatch_event_at_target(Context& cx, avm2::Object dispatcher, EventObject event) {
  const Value override_target = dispatcher->get_slot(slots::target);
  const avm2::Object target = override_target.is_object() ? override_target.as_object() : dispatcher;
  const Value held = dispatcher->get_slot(slots::dispatch_list);
  if (!held.is_object()) return;
  const auto list = DispatchObject::from(held);
  if (!list) base::fatal("Internal dispatch list is missing during dispatch!");
  AvmString type = event->event.borrow()->type;
  // Listeners added or removed by a handler count from the next dispatch on.
  const std::vector<avm2::Object> handlers = (*list)->list.borrow()->snapshot(type, false);
  if (handlers.empty()) return;
  {
    auto data = event->event.borrow_mut(cx.mc, event.ptr);
    data->phase = 2;
    data->target = target;
    data->current_target = target;
  }
  const Value receiver = cx.avm2.toplevel_global_object ? Value(*cx.avm2.toplevel_global_object) : Value::null();
  const Value args[] = {Value(avm2::Object(event))};
  for (const avm2::Object handler : handlers) {
    if (event->event.borrow()->propagation == 2) break;
    if (auto called = Value(handler).call(receiver, args, cx); !called) {
      uncaught_error(cx, called.error(), fmt::format("Error dispatching event \"{}\"", type.as_wstr().display()));
    }
  }
}

}  // namespace events

}  // namespace kestrune::avm2
