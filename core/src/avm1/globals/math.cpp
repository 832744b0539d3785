/*
 * Provides the numeric constants and functions of the script's math object. The functions share
 * one native entry point: the declaration table binds a name to an index, native converts the
 * arguments and compute switches on the index. Old movies take an extra step in between that
 * settles calls with too few arguments. A new function therefore needs an enumerator, a case in
 * compute and a row in the table.
 */
#include "core/avm1/globals/math.hpp"

#include <cmath>
#include <limits>

#include "core/avm1/activation.hpp"
#include "core/avm1/globals/args.hpp"

namespace kestrune::avm1::globals::math {

namespace {

// The table and the switch both use these enumerators, so their order carries no meaning of its
// own, but two must not share a value.
enum Index : std::uint16_t {
  Abs = 0,
  Min,
  Max,
  Sin,
  Cos,
  Atan2,
  Tan,
  Exp,
  Log,
  Sqrt,
  Round,
  Random,
  Floor,
  Ceil,
  Atan,
  Asin,
  Acos,
  Pow,
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

double random(Activation& activation) {
  const Context& cx = activation.context();
  // Multiplying by 2 to the power -31 scales the generator's integer: 1073741824 becomes 0.5.
  return static_cast<double>(cx.rng.random(cx.clock)) * 0x1p-31;
}

// Below SWF 7 a missing argument converts to 0, so the functions that need
// their arguments answer NaN (or pow's special 1) for them first.
std::optional<double> missing_argument_result(std::uint16_t index, std::size_t count, double x) {
  // Min and Max are let through without arguments because compute has its own answer for them, an
  // infinity. For the rest the NaN stands in place of a result computed from 0.
  if (count == 0) return index == Min || index == Max ? std::nullopt : std::optional<double>(kNaN);
  if (count == 1) {
    if (index == Min || index == Max || index == Atan2) return kNaN;
    // One to any power is 1, so the missing exponent makes no difference for that base.
    if (index == Pow) return x == 1 ? 1.0 : kNaN;
  }
  // No value here means that the call should be computed normally.
  return std::nullopt;
}

double compute(Activation& activation, std::uint16_t index, bool no_arguments, double x, double y) {
  switch (index) {
    case Abs: return std::abs(x);
    case Min:
      // Positive infinity is the neutral start for a minimum, as negative infinity is for a
      // maximum below.
      if (no_arguments) return kInfinity;
      // Needed because a comparison with NaN is false: without this test the minimum of NaN and 3
      // would come out as 3.
      if (std::isnan(x) || std::isnan(y)) return kNaN;
      return x < y ? x : y;
    case Max:
      if (no_arguments) return -kInfinity;
      if (std::isnan(x) || std::isnan(y)) return kNaN;
      return x > y ? x : y;
    case Sin: return std::sin(x);
    case Cos: return std::cos(x);
    // The first argument is the vertical coordinate, so 1 and 0 give a quarter turn, about 1.5708.
    case Atan2: return std::atan2(x, y);
    case Tan: return std::tan(x);
    case Exp: return std::exp(x);
    case Log: return std::log(x);
    case Sqrt: return std::sqrt(x);
    // Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round
    // would give -3.
    case Round: return std::floor(x + 0.5);
    case Random: return random(activation);
    case Floor: return std::floor(x);
    case Ceil: return std::ceil(x);
    case Atan: return std::atan(x);
    case Asin: return std::asin(x);
    case Acos: return std::acos(x);
    case Pow: return std::pow(x, y);
    default: return kNaN;
  }
}

}  // namespace

Result<Value> native(Activation& activation, Object, std::span<const Value> args, std::uint16_t index) {
  // Both arguments are converted for every function, in order.
  const double x = OSTREL_TRY(args::at(args, 0).to_number(activation));
  // An error while converting the second argument ends even a one-argument function such as abs.
  const double y = OSTREL_TRY(args::at(args, 1).to_number(activation));
  // Random takes no arguments, so it is exempt; otherwise a plain call would answer NaN in these
  // versions.
  if (activation.swf_version() <= 6 && index != Random) {
    if (auto r = missing_argument_result(index, args.size(), x)) return Value(*r);
  }
  // The empty-arguments flag is passed along because after conversion a missing argument can no
  // longer be told from a given one.
  return Value(compute(activation, index, args.empty(), x, y));
}

std::span<const Declaration> declarations() {
  static const Declaration table[] = {
      decl::value("SQRT2", Value(1.4142135623730951), DE_DD_RO),
      decl::value("SQRT1_2", Value(0.7071067811865476), DE_DD_RO),
      decl::value("PI", Value(3.141592653589793), DE_DD_RO),
      decl::value("LOG2E", Value(1.4426950408889634), DE_DD_RO),
      decl::value("LOG10E", Value(0.4342944819032518), DE_DD_RO),
      decl::value("LN2", Value(0.6931471805599453), DE_DD_RO),
      decl::value("LN10", Value(2.302585092994046), DE_DD_RO),
      decl::value("E", Value(2.718281828459045), DE_DD_RO),
      decl::indexed_method("abs", native, Abs, DE_DD_RO),
      decl::indexed_method("min", native, Min, DE_DD_RO),
      decl::indexed_method("max", native, Max, DE_DD_RO),
      decl::indexed_method("sin", native, Sin, DE_DD_RO),
      decl::indexed_method("cos", native, Cos, DE_DD_RO),
      decl::indexed_method("atan2", native, Atan2, DE_DD_RO),
      decl::indexed_method("tan", native, Tan, DE_DD_RO),
      decl::indexed_method("exp", native, Exp, DE_DD_RO),
      decl::indexed_method("log", native, Log, DE_DD_RO),
      decl::indexed_method("sqrt", native, Sqrt, DE_DD_RO),
      decl::indexed_method("round", native, Round, DE_DD_RO),
      decl::indexed_method("random", native, Random, DE_DD_RO),
      decl::indexed_method("floor", native, Floor, DE_DD_RO),
      decl::indexed_method("ceil", native, Ceil, DE_DD_RO),
      decl::indexed_method("atan", native, Atan, DE_DD_RO),
      decl::indexed_method("asin", native, Asin, DE_DD_RO),
      decl::indexed_method("acos", native, Acos, DE_DD_RO),
      decl::indexed_method("pow", native, Pow, DE_DD_RO),
  };
  // The count covers 8 constants and 18 functions, one for each enumerator.
  static_assert(std::size(table) == 26);
  return table;
}

}  // namespace kestrune::avm1::globals::math
