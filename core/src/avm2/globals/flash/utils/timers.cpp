// Natives of the flash.utils timers, Timer and Proxy.isAttribute.
#include "core/avm2/globals/timers.hpp"

#include "as3_builtins/slots.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/globals/args.hpp"
#include "core/avm2/timer_closure.hpp"
#include "core/runtime/timers.hpp"

namespace kestrune::avm2::globals::flash::utils {

namespace {

namespace slots = as3_builtins::slots::flash::utils::timer;

constexpr std::int32_t kStopped = -1;

// uint results: an int below 2^31, else a Number.
Value uint_value(std::uint32_t n) {
  if (n < 0x8000'0000u) return Value(static_cast<std::int32_t>(n));
  return Value(static_cast<double>(n));
}

// (function, delay, ...arguments); without a player nothing is queued.
Result<Value> schedule(Context& cx, std::span<const Value> args, bool is_timeout) {
  if (!cx.player) return Value(std::int32_t{0});
  const Value function = arg(args, 0);
  const double delay = OSTREL_TRY(arg(args, 1).as_f64(cx));
  const std::span<const Value> rest = args.size() > 2 ? args.subspan(2) : std::span<const Value>();
  const std::int32_t id = add_timer(cx, cx.player->timers(), function.object(), rest, delay, is_timeout);
  return uint_value(static_cast<std::uint32_t>(id));
}

// The receiver of a Timer native: the library's class guarantees the kind.
std::optional<Object> timer_of(Value receiver) { return receiver.object(); }

std::int32_t timer_id(Object timer) { return static_cast<std::int32_t>(timer->get_slot(slots::_timer_id).expect_f64()); }

void set_timer_id(Context& cx, Object timer, std::int32_t id) {
  ScriptObject::set_slot(cx.mc, timer, slots::_timer_id, Value(id));
}

}  // namespace

Result<Value> set_timeout(Context& cx, Value, std::span<const Value> args) { return schedule(cx, args, true); }

Result<Value> set_interval(Context& cx, Value, std::span<const Value> args) { return schedule(cx, args, false); }

Result<Value> clear_interval(Context& cx, Value, std::span<const Value> args) {
  if (!cx.player) return Value();
  const double id = OSTREL_TRY(arg(args, 0).as_f64(cx));
  cx.player->timers().remove_timer(static_cast<std::int32_t>(static_cast<std::uint32_t>(id)));
  return Value();
}

// Whole milliseconds since the player started, counted as an unsigned 32-bit
// number that wraps.
Result<Value> get_timer(Context& cx, Value, std::span<const Value>) {
  if (!cx.player) return Value(std::int32_t{0});
  return uint_value(static_cast<std::uint32_t>(cx.player->elapsed_ms()));
}

namespace timer {

Result<Value> start(Context& cx, Value receiver, std::span<const Value>) {
  const auto timer = timer_of(receiver);
  if (!timer || !cx.player || timer_id(*timer) != kStopped) return Value();
  const double delay = (*timer)->get_slot(slots::_delay).expect_f64();
  const std::optional<Object> closure = (*timer)->get_slot(slots::_on_update_closure).object();
  set_timer_id(cx, *timer, add_timer(cx, cx.player->timers(), closure, {}, delay, false));
  return Value();
}

Result<Value> stop(Context& cx, Value receiver, std::span<const Value>) {
  const auto timer = timer_of(receiver);
  if (!timer || timer_id(*timer) == kStopped) return Value();
  if (cx.player) cx.player->timers().remove_timer(timer_id(*timer));
  set_timer_id(cx, *timer, kStopped);
  return Value();
}

// A script may have cleared the timer's entry with clearInterval (the ids
// are shared): the timer then counts as stopped, so that start works again.
Result<Value> update_delay(Context& cx, Value receiver, std::span<const Value>) {
  const auto timer = timer_of(receiver);
  if (!timer || !cx.player || timer_id(*timer) == kStopped) return Value();
  const double delay = (*timer)->get_slot(slots::_delay).expect_f64();
  if (!cx.player->timers().set_delay(timer_id(*timer), timer_delay_ms(delay))) set_timer_id(cx, *timer, kStopped);
  return Value();
}

}  // namespace timer

namespace proxy {

Result<Value> is_attribute(Context&, Value, std::span<const Value> args) {
  const auto name = QNameObject::from(arg(args, 0));
  return Value(name && (*name)->name().is_attribute());
}

}  // namespace proxy

}  // namespace kestrune::avm2::globals::flash::utils
