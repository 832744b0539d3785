#pragma once
// What the player's timer queue holds for an AS3 timer (setTimeout,
// setInterval, flash.utils.Timer): the function and a copy of the arguments
// it is called with. The queue decides when; the player's AVM2 hook runs it.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/value.hpp"

namespace kestrune {
class Timers;
}

namespace kestrune::avm2 {

class TimerClosure final : public gc::Object {
public:
  TimerClosure(avm2::Object function, std::vector<Value> args) : function_(function), args_(std::move(args)) {}
  void trace(gc::Tracer& tracer) const override;

  // Calls the function with its own receiver (a bound method's object, else
  // its scope's global object) and the stored arguments; whether the result
  // converts to true.
  Result<bool> run(Context& cx) const;

private:
  avm2::Object function_;
  std::vector<Value> args_;
};

// A script's delay as the queue takes it: whole milliseconds toward zero,
// NaN 0, saturated to the 32-bit range (the queue raises it to its minimum).
std::int32_t timer_delay_ms(double delay);

// Queues the function (none: the queue reports the missing function when the
// entry falls due) and returns the entry's new id.
std::int32_t add_timer(Context& cx, Timers& timers, std::optional<Object> function, std::span<const Value> args,
                       double delay, bool is_timeout);

}  // namespace kestrune::avm2
