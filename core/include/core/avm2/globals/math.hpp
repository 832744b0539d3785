#pragma once
// The AS3 class Math. Its functions are also Number's statics (the same
// natives). Declared parameters arrive as Numbers or ints; only the rest
// arguments of max and min need converting.
#include <span>

#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {
struct Context;
}

namespace kestrune::avm2::globals::math {

// The computations themselves, for the natives and their tests.
double round(double x);
double pow(double x, double y);
// Under the total order of doubles: -0 below +0.
bool total_less(double a, double b);
// A random number n * 2^-31 from a 31-bit n.
double random_from(std::uint32_t n);

#define OSTREL_MATH_UNARY(X) \
  X(abs) X(acos) X(asin) X(atan) X(ceil) X(cos) X(exp) X(floor) X(log) X(round) X(sin) X(sqrt) X(tan)
#define OSTREL_MATH_DECLARE(name) Result<Value> name(Context& cx, Value receiver, std::span<const Value> args);
OSTREL_MATH_UNARY(OSTREL_MATH_DECLARE)
OSTREL_MATH_DECLARE(atan2)
OSTREL_MATH_DECLARE(pow)
OSTREL_MATH_DECLARE(max)
OSTREL_MATH_DECLARE(min)
OSTREL_MATH_DECLARE(random)
#undef OSTREL_MATH_DECLARE

}  // namespace kestrune::avm2::globals::math
