#pragma once
// The two conversions between a kernel's typed values and script values:
// metadata shown to scripts as ints, Numbers, Arrays and Strings, and a
// parameter's `value` Array read back into the kernel's type when it runs.
#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/value.hpp"
#include "render/pixel_bender.hpp"

namespace kestrune::avm2::pixel_bender {

// A float component as a script number: a whole value becomes an int,
// reduced modulo 2^32 into the signed range (4294967296.0 gives 0,
// 3000000000.0 gives -1294967296); any other value (NaN, the infinities
// included) a Number.
Value float_component_to_avm2(float x);

// The nearest single of a script number; beyond the singles' range the
// largest single or an infinity, never a conversion out of range.
float nearest_single(double d);

// The value as scripts see it: every kind an Array of its components (in
// stored order, matrices included) but TString, a String, and TInt with
// `scalar_int`, the plain int. TBool is an Array whatever `scalar_int` says.
Result<Value> value_to_avm2(Context& cx, const render::PixelBenderType& value, bool scalar_int);

// A parameter's value (null or an Array) read as `type`: one element per
// component in index order, holes and missing elements 0, a null value all
// zeros; a non-numeric element read fails with ArgumentError #2004 and
// nothing later is read. Floats round to the nearest single; ints and bools
// are clamped to the 16-bit range and truncated, NaN 0. A string takes
// element 0 through ToString ("" for null, an empty Array or a failed
// conversion, "0" for a hole). Any other value is refused with #2004.
Result<render::PixelBenderType> avm2_to_value(Context& cx, const Value& value, render::PixelBenderTypeOpcode type);

}  // namespace kestrune::avm2::pixel_bender
