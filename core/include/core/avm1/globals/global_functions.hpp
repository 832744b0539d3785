#pragma once
// The global functions: escape, unescape, parseInt, parseFloat and trace
// (one shared native, ASnative category 100), isNaN, isFinite,
// updateAfterEvent, the NaN and Infinity getters and the timer functions.
#include <span>
#include <vector>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals {

// What a script timer calls: a function, or an object and a method name
// (then `method` is set), with the extra arguments copied at set-up.
class TimerTarget final : public gc::Object {
public:
  TimerTarget(Value callee, std::vector<Value> args) : callee(callee), args(std::move(args)) {}
  void trace(gc::Tracer& tracer) const override {
    tracer.trace(callee);
    tracer.trace(args);
  }
  Value callee;
  std::vector<Value> args;
};

Result<Value> global_function(Activation& activation, Object this_object, std::span<const Value> args,
                              std::uint16_t index);
Result<Value> is_nan(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> is_finite(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> update_after_event(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> get_nan(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> get_infinity(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> set_interval(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> set_timeout(Activation& activation, Object this_object, std::span<const Value> args);
Result<Value> clear_interval(Activation& activation, Object this_object, std::span<const Value> args);

// The text routines on their own (UTF-8 bytes in and out).
std::string escape_bytes(std::string_view bytes);
std::string unescape_bytes(std::string_view bytes);
// parseInt on a string, with the radix already converted (none: unset).
double parse_int(wstr::WStr s, std::optional<double> radix);

}  // namespace kestrune::avm1::globals
