#pragma once
// Helpers shared by the value conversions (members of avm1::Value, in
// coercion.cpp) and the action handlers.
#include <cstdint>
#include <optional>

#include "core/avm1/error.hpp"
#include "core/avm1/value.hpp"

namespace kestrune::avm1 {

enum class BlendMode : std::uint8_t {
  Normal,
  Layer,
  Multiply,
  Screen,
  Lighten,
  Darken,
  Difference,
  Add,
  Subtract,
  Invert,
  Alpha,
  Erase,
  Overlay,
  HardLight,
};

// Value::to_number, or nothing when it failed (the error is dropped; callers
// use their own default).
std::optional<double> coerce_to_f64_or_nan(Activation& activation, Value value);
// The string equality of values: the same handle, or not both interned and
// the same units.
bool string_eq(AvmString a, AvmString b);
// Truncation toward zero modulo 2^32 (NaN and the infinities give 0).
std::uint32_t f64_to_wrapping_u32(double n);
// Truncation toward zero into a signed 32-bit integer, saturating; NaN 0.
std::int32_t f64_to_saturating_i32(double n);
// A display-object script object (MovieClip, Button, TextField or Video payload).
bool is_display_object(Object object);
// A function object whose call executable is present.
bool is_callable(Object object);

}  // namespace kestrune::avm1
