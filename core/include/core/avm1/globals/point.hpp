#pragma once
// flash.geom.Point: plain objects with `x` and `y`, read and written by name,
// and the two conversions other classes use to take and give points.
#include <span>
#include <utility>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::point {

// Any value to two Numbers: `x` then `y`, the value made an object afresh
// before each read (undefined and null give an empty object).
Result<std::pair<double, double>> value_to_point(Activation& activation, Value value);
// A new Point made with the environment's own constructor (not the current
// global); undefined when that is not a function.
Result<Value> point_to_object(Activation& activation, double x, double y);

Result<Value> construct(Activation& activation, Object this_object, std::span<const Value> args);
std::span<const Declaration> prototype_declarations();
std::span<const Declaration> constructor_declarations();

}  // namespace kestrune::avm1::globals::point
