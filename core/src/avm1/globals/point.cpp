/*
 * Implements the Point class for AVM1. A point has no native data: x and y are ordinary
 * properties, read and written through the script object, so getters and setters defined by a
 * script take effect and may fail. Methods either convert the fields to numbers for arithmetic or
 * pass them on raw where the original values matter. Results are built by calling the built-in
 * Point constructor. The two conversion helpers outside the anonymous namespace are also used by
 * the rectangle code.
 */
#include "core/avm1/globals/point.hpp"

#include <cmath>
#include <limits>

#include "core/avm1/globals/geometry_objects.hpp"
#include "core/avm1/runtime.hpp"

namespace kestrune::avm1::globals::point {

namespace {

using geometry::arg;
using geometry::read;
using geometry::read_number;
using geometry::write;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads the fields of an object that is already known, x first. An error from either read or
// conversion ends the caller too.
Result<std::pair<double, double>> numbers_of(Activation& activation, Object self) {
  const double x = OSTREL_TRY(read_number(activation, self, "x"));
  const double y = OSTREL_TRY(read_number(activation, self, "y"));
  return std::pair{x, y};
}

Result<Value> length(Activation& activation, Object self, std::span<const Value>) {
  const auto [x, y] = OSTREL_TRY(value_to_point(activation, Value(self)));
  // Computed on each read and never stored, so it follows changes to x and y: (3, 4) gives sqrt(9
  // + 16) = 5.
  return Value(std::sqrt(x * x + y * y));
}

Result<Value> clone(Activation& activation, Object self, std::span<const Value>) {
  // Copied unconverted, so a point holding strings or undefined clones to the same values instead
  // of to numbers.
  const Value raw[] = {OSTREL_TRY(read(activation, self, "x")), OSTREL_TRY(read(activation, self, "y"))};
  return activation.prototypes().point_constructor.construct(activation, raw);
}

Result<Value> offset(Activation& activation, Object self, std::span<const Value> args) {
  // The old coordinates and both offsets are all converted before anything is written, so a
  // failing conversion leaves the point unchanged.
  const auto [x, y] = OSTREL_TRY(value_to_point(activation, Value(self)));
  const double dx = OSTREL_TRY(arg(args, 0).to_number(activation));
  const double dy = OSTREL_TRY(arg(args, 1).to_number(activation));
  OSTREL_TRY(write(activation, self, "x", Value(x + dx)));
  OSTREL_TRY(write(activation, self, "y", Value(y + dy)));
  return Value();
}

// Compares raw values with the engine's equality, not as numbers. Any object with matching x and y
// counts as equal, since the class is not checked.
Result<Value> equals(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) return Value(false);
  const Value x = OSTREL_TRY(read(activation, self, "x"));
  const Value y = OSTREL_TRY(read(activation, self, "y"));
  const Object other = OSTREL_TRY(args[0].coerce_to_object(activation));
  const Value ox = OSTREL_TRY(read(activation, other, "x"));
  const Value oy = OSTREL_TRY(read(activation, other, "y"));
  return Value(x.eq(ox) && y.eq(oy));
}

// Shared by add and subtract, with sign as 1 or -1. The receiver is read before the argument, and
// neither is modified.
Result<Value> combine(Activation& activation, Object self, std::span<const Value> args, double sign) {
  const auto [x, y] = OSTREL_TRY(numbers_of(activation, self));
  const auto [ox, oy] = OSTREL_TRY(value_to_point(activation, arg(args, 0)));
  return point_to_object(activation, x + sign * ox, y + sign * oy);
}
Result<Value> add(Activation& activation, Object self, std::span<const Value> args) {
  return combine(activation, self, args, 1.0);
}
Result<Value> subtract(Activation& activation, Object self, std::span<const Value> args) {
  return combine(activation, self, args, -1.0);
}

Result<Value> normalize(Activation& activation, Object self, std::span<const Value> args) {
  // Taken from the length property instead of being computed here, so a script that overrides
  // length changes the result.
  const double current = OSTREL_TRY(read_number(activation, self, "length"));
  // An infinite or NaN length leaves the point as it was.
  if (!std::isfinite(current)) return Value();
  const auto [x, y] = OSTREL_TRY(numbers_of(activation, self));
  const double n = OSTREL_TRY(arg(args, 0).to_number(activation));
  // Scales to the requested length: (3, 4) with 10 gives 3 / 5 * 10 = 6 and then 8 for y. A length
  // of zero skips the division, which would turn 0 / 0 into NaN.
  const double nx = (current != 0 ? x / current : x) * n;
  OSTREL_TRY(write(activation, self, "x", Value(nx)));
  const double ny = (current != 0 ? y / current : y) * n;
  OSTREL_TRY(write(activation, self, "y", Value(ny)));
  return Value();
}

Result<Value> to_string(Activation& activation, Object self, std::span<const Value>) {
  static constexpr std::string_view labels[] = {"x", "y"};
  const Value raw[] = {OSTREL_TRY(read(activation, self, "x")), OSTREL_TRY(read(activation, self, "y"))};
  return Value(OSTREL_TRY(geometry::format_fields(activation, labels, raw)));
}

// Through the script's own `subtract` and `length`, so overriding them counts.
Result<Value> distance(Activation& activation, Object, std::span<const Value> args) {
  // Fewer than two arguments give NaN without calling any script method.
  if (args.size() < 2) return Value(kNaN);
  const Object first = OSTREL_TRY(args[0].coerce_to_object(activation));
  // Only the second argument is passed on, so this runs first.subtract(second).
  const Value difference = OSTREL_TRY(first.call_method(activation, geometry::key(activation, "subtract"),
                                                        args.subspan(1, 1), ExecutionReason::FunctionCall));
  const Object d = OSTREL_TRY(difference.coerce_to_object(activation));
  return read(activation, d, "length");
}

Result<Value> polar(Activation& activation, Object, std::span<const Value> args) {
  const double len = OSTREL_TRY(arg(args, 0).to_number(activation));
  const double angle = OSTREL_TRY(arg(args, 1).to_number(activation));
  // The angle is in radians, as std::cos and std::sin take it.
  return point_to_object(activation, len * std::cos(angle), len * std::sin(angle));
}

Result<Value> interpolate(Activation& activation, Object, std::span<const Value> args) {
  if (args.size() < 3) return point_to_object(activation, kNaN, kNaN);
  const auto [x1, y1] = OSTREL_TRY(value_to_point(activation, args[0]));
  const auto [x2, y2] = OSTREL_TRY(value_to_point(activation, args[1]));
  const double f = OSTREL_TRY(args[2].to_number(activation));
  // Runs from the second point towards the first: f = 0 gives the second and f = 1 the first. With
  // x1 = 0, x2 = 10 and f = 0.25 the result is 10 - 10 * 0.25 = 7.5. Values of f outside 0 to 1
  // extrapolate.
  return point_to_object(activation, x2 - (x2 - x1) * f, y2 - (y2 - y1) * f);
}

}  // namespace

// Coerces the value separately for each field, so x is fully read and converted before the
// coercion for y begins. A value that is not an object goes through the same path and is not
// rejected here.
Result<std::pair<double, double>> value_to_point(Activation& activation, Value value) {
  const Object for_x = OSTREL_TRY(value.coerce_to_object(activation));
  const double x = OSTREL_TRY(read_number(activation, for_x, "x"));
  const Object for_y = OSTREL_TRY(value.coerce_to_object(activation));
  const double y = OSTREL_TRY(read_number(activation, for_y, "y"));
  return std::pair{x, y};
}

Result<Value> point_to_object(Activation& activation, double x, double y) {
  const Value args[] = {Value(x), Value(y)};
  return activation.prototypes().point_constructor.construct(activation, args);
}

// Arguments are stored as given, with no number conversion. With one argument y is not set to 0;
// zeros are used only when there are none.
Result<Value> construct(Activation& activation, Object self, std::span<const Value> args) {
  if (args.empty()) {
    // y is written before x in both branches. Scripts can observe the order, for instance through
    // setters, so it should not be swapped.
    OSTREL_TRY(write(activation, self, "y", Value(0)));
    OSTREL_TRY(write(activation, self, "x", Value(0)));
    return Value();
  }
  OSTREL_TRY(write(activation, self, "y", arg(args, 1)));
  OSTREL_TRY(write(activation, self, "x", args[0]));
  return Value();
}

std::span<const Declaration> prototype_declarations() {
  static const Declaration t[] = {
      decl::property("length", length, nullptr, Attribute::READ_ONLY),
      decl::method("clone", clone),
      decl::method("offset", offset),
      decl::method("equals", equals),
      decl::method("subtract", subtract),
      decl::method("add", add),
      decl::method("normalize", normalize),
      decl::method("toString", to_string),
  };
  return t;
}

std::span<const Declaration> constructor_declarations() {
  static const Declaration t[] = {
      decl::method("distance", distance),
      decl::method("polar", polar),
      decl::method("interpolate", interpolate),
  };
  return t;
}

}  // namespace kestrune::avm1::globals::point
