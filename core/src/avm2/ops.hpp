#pragma once
// The operations the interpreter loop calls out of line: each takes the
// running activation and its op, pops and pushes within the window the loop
// has checked, and returns the error the loop dispatches.
#include <cmath>

#include "core/avm2/activation.hpp"

namespace kestrune::avm2 {

struct Ops {
  using R = Result<void>;
  // Names, properties and slots.
  static R find_property(Activation& a, const Op& op, bool strict);
  static R find_def(Activation& a, const Op& op);
  static R get_script_globals(Activation& a, const Op& op);
  static R get_property_static(Activation& a, const Op& op);
  static R get_property(Activation& a, const Op& op);
  static R get_property_fast(Activation& a, const Op& op);
  static R set_property_static(Activation& a, const Op& op);
  static R set_property(Activation& a, const Op& op);
  static R set_property_fast(Activation& a, const Op& op);
  static R init_property(Activation& a, const Op& op);
  static R delete_property(Activation& a, const Op& op);
  static R get_super(Activation& a, const Op& op);
  static R set_super(Activation& a, const Op& op);
  static R get_slot(Activation& a, const Op& op);
  static R set_slot(Activation& a, const Op& op);
  static R set_global_slot(Activation& a, const Op& op);
  // Calls and construction.
  static R call(Activation& a, const Op& op);
  static R call_property(Activation& a, const Op& op);
  static R call_super(Activation& a, const Op& op);
  static R call_method(Activation& a, const Op& op);
  static R call_native(Activation& a, const Op& op);
  static R call_static(Activation& a, const Op& op);
  static R construct(Activation& a, const Op& op);
  static R construct_prop(Activation& a, const Op& op);
  static R construct_slot(Activation& a, const Op& op);
  static R construct_super(Activation& a, const Op& op);
  static R apply_type(Activation& a, const Op& op);
  // Objects.
  static R new_class(Activation& a, const Op& op);
  static R new_function(Activation& a, const Op& op);
  static R new_activation(Activation& a, const Op& op);
  static R new_catch(Activation& a, const Op& op);
  static R new_object(Activation& a, const Op& op);
  static R new_array(Activation& a, const Op& op);
  // Types.
  static R type_late(Activation& a, const Op& op);
  static R instance_of(Activation& a, const Op& op);
  static R check_filter(Activation& a, const Op& op);
  static R get_descendants(Activation& a, const Op& op);
  static R in(Activation& a, const Op& op);
  // Enumeration.
  static R has_next(Activation& a, const Op& op);
  static R has_next2(Activation& a, const Op& op);
  static R next_name_or_value(Activation& a, const Op& op);
  // Scopes.
  static R push_scope(Activation& a, const Op& op);
  static R get_scope_object(Activation& a, const Op& op);
  static R get_outer_scope(Activation& a, const Op& op);
  // Arithmetic, comparison and conversion (ops_arith.cpp).
  static R arithmetic(Activation& a, const Op& op);
  static R compare(Activation& a, const Op& op);
  static R convert(Activation& a, const Op& op);
  static R local_step(Activation& a, const Op& op);
  static R domain_memory(Activation& a, const Op& op);
  static R dxns_late(Activation& a, const Op& op);

  // The activation's private state, for the out-of-line operations.
  static Value pop(Activation& a) { return a.pop(); }
  static void push(Activation& a, Value v) { a.push(v); }
  static Value& peek(Activation& a, std::uint32_t n = 0) { return a.peek(n); }
  static Value& reg(Activation& a, std::uint32_t r) { return a.regs_[r]; }
  static std::span<const Value> pop_args(Activation& a, std::uint32_t argc) { return a.pop_args(argc); }
  static Result<const Multiname*> name(Activation& a, const Op& op, std::optional<Multiname>& storage) {
    return a.operand_name(op, storage);
  }
  static const VerifiedInfo& info(Activation& a) { return *a.info_; }
};

// Values as the arithmetic and comparison operations compute them.
namespace arith {
Result<Value> add(Context& cx, Value a, Value b);
Result<Value> subtract(Context& cx, Value a, Value b);
// The Number result form that becomes an int when it is one exactly.
Value normalized(double n);
// fmod, exact and cheaper for integral operands: a 32-bit remainder when
// both fit (the divisor positive), else a 64-bit one below 2^53.
inline double modulo(double a, double b) {
  if (a >= -2147483648.0 && a <= 2147483647.0 && b >= 1.0 && b <= 2147483647.0) {
    const auto ai = static_cast<std::int32_t>(a);
    const auto bi = static_cast<std::int32_t>(b);
    if (ai == a && bi == b) {
      const std::int32_t r = ai % bi;
      // The result takes the dividend's sign, zero included.
      return r == 0 ? std::copysign(0.0, a) : static_cast<double>(r);
    }
  }
  constexpr double kExact = 9007199254740992.0;  // 2^53
  if (a > -kExact && a < kExact && b > -kExact && b < kExact && b != 0 &&
      a == static_cast<double>(static_cast<std::int64_t>(a)) &&
      b == static_cast<double>(static_cast<std::int64_t>(b))) {
    const std::int64_t r = static_cast<std::int64_t>(a) % static_cast<std::int64_t>(b);
    return r == 0 ? std::copysign(0.0, a) : static_cast<double>(r);
  }
  return std::fmod(a, b);
}
AvmString type_of(Context& cx, const Value& v);
// ToInt32 of a LookupSwitch index; none for a value that is not a number.
std::optional<std::int32_t> switch_index(const Value& v);
}  // namespace arith

}  // namespace kestrune::avm2
