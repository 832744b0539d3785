#pragma once
// The timers of flash.utils: the package functions over the player's timer
// queue and the clock, the natives of Timer, and Proxy's isAttribute.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2::globals::flash::utils {

Result<Value> set_timeout(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> set_interval(Context& cx, Value receiver, std::span<const Value> args);
// clearTimeout and clearInterval: the ids are shared.
Result<Value> clear_interval(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> get_timer(Context& cx, Value receiver, std::span<const Value> args);

namespace timer {
Result<Value> start(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> stop(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> update_delay(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace timer

namespace proxy {
Result<Value> is_attribute(Context& cx, Value receiver, std::span<const Value> args);
}  // namespace proxy

}  // namespace kestrune::avm2::globals::flash::utils
