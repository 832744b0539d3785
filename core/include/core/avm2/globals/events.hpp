#pragma once
// The natives of flash.events::Event and flash.events::EventDispatcher.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/events.hpp"

namespace kestrune::avm2::globals::flash::events {

namespace event {
inline constexpr Allocator allocate = &EventObject::allocator;
Result<Value> _init(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_type(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_bubbles(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_cancelable(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_target(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> stop_propagation(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace event

namespace event_dispatcher {
// Every listener added also enters the receiver in the frame broadcasts of
// its event type.
Result<Value> add_event_listener(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> remove_event_listener(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> has_event_listener(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> will_trigger(Context& cx, Value receiver, std::span<const Value> args);
// Delivered at target to the receiver's own listeners; whether no listener
// prevented its default.
Result<Value> dispatch_event(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace event_dispatcher

}  // namespace kestrune::avm2::globals::flash::events
