// The listener table of one dispatcher.
#include <algorithm>

#include "core/avm2/events.hpp"

namespace kestrune::avm2 {

void DispatchList::trace(gc::Tracer& tracer) const {
  for (const auto& [type, by_priority] : types_) {
    tracer.trace(type);
    for (const auto& [priority, handlers] : by_priority)
      for (const EventHandler& h : handlers) h.handler.trace(tracer);
  }
}

// A handler is registered once per type and capture flag. The search covers every priority, so
// adding it again with another priority changes nothing and the first priority stays.
void DispatchList::add(AvmString type, std::int32_t priority, EventHandler handler) {
  ByPriority& by_priority = types_[type];
  for (const auto& [p, handlers] : by_priority)
    for (const EventHandler& h : handlers)
      if (h.handler == handler.handler && h.use_capture == handler.use_capture) return;
  by_priority[priority].push_back(handler);
}

void DispatchList::remove(AvmString type, avm2::Object handler, bool use_capture) {
  const auto entry = types_.find(type);
  if (entry == types_.end()) return;
  ByPriority& by_priority = entry->second;
  for (auto it = by_priority.begin(); it != by_priority.end();) {
    auto& handlers = it->second;
    const auto found = std::find_if(handlers.begin(), handlers.end(), [&](const EventHandler& h) {
      return h.handler == handler && h.use_capture == use_capture;
    });
    if (found != handlers.end()) handlers.erase(found);
    // Dropping an emptied priority here, and the emptied type below, keeps the rule that has
    // relies on. The iterator comes from erase when the entry goes, since the old one is then
    // invalid.
    it = handlers.empty() ? by_priority.erase(it) : std::next(it);
  }
  if (by_priority.empty()) types_.erase(entry);
}

bool DispatchList::has(AvmString type) const {
  // Emptied lists are dropped, so an entry always holds a handler.
  return types_.contains(type);
}

// The handlers are copied out, so later changes to the table do not disturb a caller walking the
// result. Higher priorities come first, and handlers of equal priority keep the order they were
// added in.
std::vector<avm2::Object> DispatchList::snapshot(AvmString type, bool capture_phase) const {
  std::vector<avm2::Object> handlers;
  const auto entry = types_.find(type);
  if (entry == types_.end()) return handlers;
  for (auto it = entry->second.rbegin(); it != entry->second.rend(); ++it)
    for (const EventHandler& h : it->second)
      if (h.use_capture == capture_phase) handlers.push_back(h.handler);
  return handlers;
}

void DispatchObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  list.borrow()->trace(tracer);
}

}  // namespace kestrune::avm2
