/*
 * Delivers the four broadcast events to every live listener whose class passes a filter. The event
 * name picks one of the lists in cx.avm2.broadcast_list, which registration fills and delivery
 * walks and then sweeps; other names are ignored by both. Listeners are held weakly, so being
 * registered keeps no object alive.
 */
#include "core/avm2/broadcast.hpp"

#include <array>
#include <string_view>

#include "core/avm2/context.hpp"

namespace kestrune::avm2 {

namespace {

constexpr std::array<std::string_view, kBroadcastEventCount> kNames = {"enterFrame", "exitFrame", "frameConstructed",
                                                                       "render"};

}  // namespace

std::optional<BroadcastEvent> broadcast_event_of(wstr::WStr name) {
  // The position in kNames becomes the enum value, so both must keep the same order: "exitFrame"
  // is found at 1 and gives value 1.
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (name == wstr::WStr::from_latin1(kNames[i])) return static_cast<BroadcastEvent>(i);
  return std::nullopt;
}

void register_broadcast_listener(Context& cx, avm2::Object object, AvmString event_name) {
  const auto event = broadcast_event_of(event_name.as_wstr());
  if (!event) return;
  auto& list = cx.avm2.broadcast_list.lists[static_cast<std::size_t>(*event)];
  for (const ObjectWeak& entry : list) {
    const auto live = entry.upgrade(cx.mc);
    if (live && *live == object) return;
  }
  list.emplace_back(cx.mc, object);
}

void broadcast_frame_event(Context& cx, EventObject event, ClassObject filter) {
  const auto which = broadcast_event_of(event->event.borrow()->type.as_wstr());
  if (!which) return;
  const auto index = static_cast<std::size_t>(*which);
  const gc::Gc<Class> filter_class = filter->inner_class();
  const auto saved_domain = cx.domain;
  if (cx.avm2.stage_domain) cx.domain = cx.avm2.stage_domain;
  // Listeners may add entries: only those present now are visited, and the
  // list is looked up again for every entry.
  const std::size_t count = cx.avm2.broadcast_list.lists[index].size();
  for (std::size_t i = 0; i < count; ++i) {
    const auto& list = cx.avm2.broadcast_list.lists[index];
    // A listener may start a nested broadcast whose final sweep shortens this list.
    if (i >= list.size()) break;
    const auto object = list[i].upgrade(cx.mc);
    if (!object || !(*object)->instance_class()->has_class_in_chain(filter_class)) continue;
    events::dispatch_event_at_target(cx, *object, event);
  }
  cx.domain = saved_domain;
  // Dead entries go only after the loop, as erasing inside it would shift the indexes still to be
  // visited.
  std::erase_if(cx.avm2.broadcast_list.lists[index], [&](const ObjectWeak& entry) { return !entry.upgrade(cx.mc); });
}

}  // namespace kestrune::avm2
