/*
 * Lets timers call script functions. add_timer copies the function and its arguments into a
 * collected closure and registers it with a whole-number delay; run calls the function with an
 * undefined receiver and returns its result as a boolean, or the error it threw.
 */
#include "core/avm2/timer_closure.hpp"

#include <cmath>
#include <limits>

#include "core/avm2/context.hpp"
#include "core/runtime/timers.hpp"

namespace kestrune::avm2 {

void TimerClosure::trace(gc::Tracer& tracer) const {
  tracer.trace(function_);
  tracer.trace(args_);
}

Result<bool> TimerClosure::run(Context& cx) const {
  const Value result = OSTREL_TRY(Value(function_).call(Value(), args_, cx));
  return result.coerce_to_boolean();
}

// Limits are tested before the cast, which is undefined outside the range. NaN gives 0, 12.9 gives
// 12, and negative delays stay negative.
std::int32_t timer_delay_ms(double delay) {
  if (std::isnan(delay)) return 0;
  if (delay <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (delay >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(delay);
}

std::int32_t add_timer(Context& cx, Timers& timers, std::optional<Object> function, std::span<const Value> args,
                       double delay, bool is_timeout) {
  TimerCallback callback{.kind = TimerCallbackKind::Avm2Closure};
  // Without a function the timer is still registered, with no target set.
  if (function)
    callback.target = gc::Gc<gc::Object>(cx.mc.make<TimerClosure>(*function, std::vector<Value>(args.begin(), args.end())));
  return timers.add_timer(std::move(callback), timer_delay_ms(delay), is_timeout);
}

}  // namespace kestrune::avm2
