#pragma once
// The natives of flash.events: Event's fields, EventDispatcher's listener
// operations, and the stage coordinates and redraw request of the event
// subclasses.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/events.hpp"

namespace kestrune::avm2::globals::flash::events {

using Native = Result<Value>(Context& cx, Value receiver, std::span<const Value> args);

// The natives that read a field give undefined, and those that change one do
// nothing, on a receiver that is not an event.
namespace event {
inline constexpr Allocator allocate = &EventObject::allocator;
Native init, get_type, get_bubbles, get_cancelable, get_event_phase, get_target, get_current_target;
// Only a cancelable event is marked prevented.
Native prevent_default, is_default_prevented;
// Stop after the current object (never lowering a stop at once), or at once.
Native stop_propagation, stop_immediate_propagation;
}  // namespace event

namespace event_dispatcher {
// A null listener is TypeError #2007. Adding a frame event's listener also
// enters the receiver in that event's broadcast, once.
Native add_event_listener, remove_event_listener;
Native has_event_listener;
// Also true when a display ancestor of the target has listeners.
Native will_trigger;
// The full dispatch; whether no listener prevented the default.
Native dispatch_event_internal;
}  // namespace event_dispatcher

// The frame is drawn again after the event (five event classes share it).
Native update_after_event;

namespace mouse_event {
Native get_stage_x, get_stage_y;
}
namespace gesture_event {
Native get_stage_x, get_stage_y;
}
namespace press_and_tap_gesture_event {
Native get_tap_stage_x, get_tap_stage_y;
}

}  // namespace kestrune::avm2::globals::flash::events
