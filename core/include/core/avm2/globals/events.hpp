#pragma once
// The natives of flash.events: Event's fields, EventDispatcher's listener
// operations, and the stage coordinates and redraw request of the event
// subclasses.
#include <cstdint>
#include <span>

#include "as3_builtins/slots.hpp"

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

// stageX and stageY (tapStageX and tapStageY) from the local position in
// the two slots of the class.
template <std::uint32_t XSlot, std::uint32_t YSlot, bool Y>
Result<Value> stage_coordinate(Context& cx, Value receiver, std::span<const Value>) {
  return Y ? EventObject::stage_y(cx, receiver, XSlot, YSlot) : EventObject::stage_x(cx, receiver, XSlot, YSlot);
}

namespace mouse_event {
namespace slots = as3_builtins::slots::flash::events::mouse_event;
inline constexpr NativeMethod get_stage_x = &stage_coordinate<slots::_local_x, slots::_local_y, false>;
inline constexpr NativeMethod get_stage_y = &stage_coordinate<slots::_local_x, slots::_local_y, true>;
}  // namespace mouse_event
namespace gesture_event {
namespace slots = as3_builtins::slots::flash::events::gesture_event;
inline constexpr NativeMethod get_stage_x = &stage_coordinate<slots::_local_x, slots::_local_y, false>;
inline constexpr NativeMethod get_stage_y = &stage_coordinate<slots::_local_x, slots::_local_y, true>;
}  // namespace gesture_event
namespace touch_event {
namespace slots = as3_builtins::slots::flash::events::touch_event;
inline constexpr NativeMethod get_stage_x = &stage_coordinate<slots::_local_x, slots::_local_y, false>;
inline constexpr NativeMethod get_stage_y = &stage_coordinate<slots::_local_x, slots::_local_y, true>;
}  // namespace touch_event
namespace press_and_tap_gesture_event {
namespace slots = as3_builtins::slots::flash::events::press_and_tap_gesture_event;
inline constexpr NativeMethod get_tap_stage_x = &stage_coordinate<slots::_tap_local_x, slots::_tap_local_y, false>;
inline constexpr NativeMethod get_tap_stage_y = &stage_coordinate<slots::_tap_local_x, slots::_tap_local_y, true>;
}  // namespace press_and_tap_gesture_event

}  // namespace kestrune::avm2::globals::flash::events
