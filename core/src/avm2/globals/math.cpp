// Math natives.
#include "core/avm2/globals/math.hpp"

#include <bit>
#include <cmath>
#include <limits>

#include "base/clock.hpp"
#include "core/runtime/rng.hpp"
#include "core/avm2/context.hpp"

namespace kestrune::avm2::globals::math {

namespace {

// These natives turn script arguments into doubles and hand them to the C math library, with their
// own rules wherever scripts expect something else. The one-argument functions are stamped out by
// a macro around number_arg, which yields the fallback when an argument is absent. max and min
// share one template that converts as it goes and compares through total_less. random draws from
// the player's stored generator state, or from a per-thread generator when the context has no
// player.
double number_arg(std::span<const Value> args, std::size_t i, double fallback) {
  return i < args.size() ? args[i].expect_f64() : fallback;
}

// The signed 64-bit key that orders doubles totally.
std::int64_t order_key(double d) {
  // For negatives the lower 63 bits are flipped, so a larger magnitude gives a smaller key. -0.0
  // gets key -1 and +0.0 gets key 0, which puts -0.0 just below +0.0.
  const auto bits = std::bit_cast<std::int64_t>(d);
  return bits < 0 ? bits ^ std::numeric_limits<std::int64_t>::max() : bits;
}

// max and min: NaN stops at once, later arguments are not converted.
template <bool kMax>
Result<Value> extreme(Context& cx, std::span<const Value> args) {
  // With no arguments this start value is the result: max gives -Infinity and min gives +Infinity.
  double result = kMax ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  for (const Value& v : args) {
    const double n = v.is_numeric() ? v.expect_f64() : OSTREL_TRY(v.coerce_to_number(cx));
    if (std::isnan(n)) return Value(n);
    // A plain < would treat the two zeros as equal, and the answer would then depend on argument
    // order.
    if (kMax ? total_less(result, n) : total_less(n, result)) result = n;
  }
  return Value(result);
}

// The generator of players without one (engine tests).
AvmRng& fallback_rng() {
  thread_local AvmRng rng;
  return rng;
}

}  // namespace

// Halves go toward positive infinity: 2.5 gives 3 and -2.5 gives -2.
double round(double x) { return std::floor(x + 0.5); }

double pow(double x, double y) {
  if (std::isfinite(x) && std::isfinite(y)) return std::pow(x, y);
  // std::pow answers 1 for a base of 1 with any exponent and for -1 with an infinite one; scripts
  // get NaN.
  if (std::isnan(y) || x == 1 || x == -1) return std::numeric_limits<double>::quiet_NaN();
  // The bound also keeps infinite exponents out. The exponent is truncated before the parity test,
  // so -2.5 counts as -2 and gives -0, where std::pow gives +0.
  if (x == -std::numeric_limits<double>::infinity() && std::abs(y) <= 9223372036854775808.0) {
    const double t = std::trunc(y);
    if (t < 0 && std::fmod(t, 2) == 0) return -0.0;
  }
  return std::pow(x, y);
}

bool total_less(double a, double b) { return order_key(a) < order_key(b); }

// Keeps the low 31 bits and scales by 2^-31, so the result is at least 0 and below 1: 0x40000000
// gives 0.5.
double random_from(std::uint32_t n) { return static_cast<double>(n & 0x7FFF'FFFFu) * 0x1p-31; }

#define OSTREL_MATH_DEFINE(name, expr)                                              \
  Result<Value> name(Context&, Value, std::span<const Value> args) {                \
    const double x = number_arg(args, 0, std::numeric_limits<double>::quiet_NaN()); \
    return Value(expr);                                                             \
  }
OSTREL_MATH_DEFINE(abs, std::fabs(x))
OSTREL_MATH_DEFINE(acos, std::acos(x))
OSTREL_MATH_DEFINE(asin, std::asin(x))
OSTREL_MATH_DEFINE(atan, std::atan(x))
OSTREL_MATH_DEFINE(ceil, std::ceil(x))
OSTREL_MATH_DEFINE(cos, std::cos(x))
OSTREL_MATH_DEFINE(exp, std::exp(x))
OSTREL_MATH_DEFINE(floor, std::floor(x))
OSTREL_MATH_DEFINE(log, std::log(x))
OSTREL_MATH_DEFINE(round, math::round(x))
OSTREL_MATH_DEFINE(sin, std::sin(x))
OSTREL_MATH_DEFINE(sqrt, std::sqrt(x))
OSTREL_MATH_DEFINE(tan, std::tan(x))
#undef OSTREL_MATH_DEFINE

Result<Value> atan2(Context&, Value, std::span<const Value> args) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return Value(std::atan2(number_arg(args, 0, nan), number_arg(args, 1, nan)));
}

Result<Value> pow(Context&, Value, std::span<const Value> args) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The qualified name with two doubles selects the numeric overload above, not this native.
  return Value(math::pow(number_arg(args, 0, nan), number_arg(args, 1, nan)));
}

Result<Value> max(Context& cx, Value, std::span<const Value> args) { return extreme<true>(cx, args); }
Result<Value> min(Context& cx, Value, std::span<const Value> args) { return extreme<false>(cx, args); }

Result<Value> random(Context& cx, Value, std::span<const Value>) {
  if (cx.player) {
    AvmRng rng(cx.player->random_state());
    const std::uint32_t n = rng.random(cx.player->clock());
    // The advanced state goes back to the player, so that the next call continues the sequence.
    cx.player->random_state() = rng.state();
    return Value(random_from(n));
  }
  return Value(random_from(fallback_rng().random(base::SystemClock::instance())));
}

}  // namespace kestrune::avm2::globals::math
