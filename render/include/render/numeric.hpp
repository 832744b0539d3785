#pragma once
// The number conversions the renderer and the engine share: rounding an f32
// product to twips, saturating truncation to 32 bits, and wrapping twips sums.
#include <cmath>
#include <cstdint>
#include <limits>

#include "swf/types.hpp"

namespace render {

// Nearest integer, ties to even. NaN and infinities give 0; values at or beyond
// the 32-bit range saturate (2^31 and above give 2^31 - 1, so a huge positive
// product never flips sign). The one rule for twips from products, point
// mappings and drags, in the renderer and the engine alike; f32 products
// convert to f64 exactly, so they round as they would in f32.
inline std::int32_t round_to_i32(double value) {
  if (!std::isfinite(value)) return 0;
  // The default rounding mode: ties to even. rint rounds as nearbyint does
  // and is inlined, where nearbyint is a library call on this hot path.
  const double rounded = std::rint(value);
  if (rounded >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

inline swf::Twips round_to_twips(double value) { return swf::Twips(round_to_i32(value)); }

// Truncation toward zero, saturating at the 32-bit limits, NaN giving 0.
inline std::int32_t trunc_saturating_i32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// Pixels to twips (x 20), truncated and saturating, NaN giving 0.
inline swf::Twips pixels_to_twips_trunc(double pixels) { return swf::Twips(trunc_saturating_i32(pixels * 20.0)); }

// Additions of twips wrap around on 32-bit overflow.
inline std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline swf::Twips wrapping_add(swf::Twips a, swf::Twips b) { return swf::Twips(wrapping_add(a.value, b.value)); }

}  // namespace render
