#pragma once
// Frame-event broadcasts: "enterFrame", "exitFrame", "frameConstructed" and
// "render" reach every object that listens for them, not only display
// objects on the stage. Each object is entered once per event (weakly) when
// it adds a listener; entries go when their objects are collected.
#include <optional>

#include "core/avm2/events.hpp"
#include "core/avm2/movie_links.hpp"

namespace kestrune::avm2 {

// The broadcast list of an event name, none for names that are not broadcast.
std::optional<BroadcastEvent> broadcast_event_of(wstr::WStr name);
void register_broadcast_listener(Context& cx, avm2::Object object, AvmString event_name);
// Delivers the event at target to every live listener that is an instance of
// `filter`, in registration order; objects entered meanwhile hear the next
// broadcast. Dead entries are dropped afterwards.
void broadcast_frame_event(Context& cx, EventObject event, ClassObject filter);

}  // namespace kestrune::avm2
