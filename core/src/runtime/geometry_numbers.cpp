/*
 * Does matrix and colour arithmetic in the narrow types of the renderer: floats for the linear
 * terms, whole twips for translation, int16 for colour terms.
 */
#include "core/runtime/geometry_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrune::geometry {

std::int32_t round_product(float value) {
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  if (!std::isfinite(value)) return 0;
  // 2147483648.0f is the first float above the int32 range. Finite overflow of either sign gives
  // the lowest int32, unlike NaN and infinity, which give 0.
  if (value >= 2147483648.0f || value < -2147483648.0f) return lowest;
  return static_cast<std::int32_t>(std::nearbyint(value));
}

render::Matrix multiply(const render::Matrix& p, const render::Matrix& m) {
  const float mtx = static_cast<float>(m.tx.value);
  const float mty = static_cast<float>(m.ty.value);
  render::Matrix out;
  out.a = p.a * m.a + p.c * m.b;
  out.b = p.b * m.a + p.d * m.b;
  out.c = p.a * m.c + p.c * m.d;
  out.d = p.b * m.c + p.d * m.d;
  // Only the product is rounded; the translation of p is added as an integer, so large offsets
  // don't lose low bits to float.
  out.tx = swf::Twips(render::wrapping_add(round_product(p.a * mtx + p.c * mty), p.tx.value));
  out.ty = swf::Twips(render::wrapping_add(round_product(p.b * mtx + p.d * mty), p.ty.value));
  return out;
}

render::Matrix matrix_from_numbers(double a, double b, double c, double d, double tx, double ty) {
  return render::Matrix{static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                        static_cast<float>(d), pixels_to_twips(tx),   pixels_to_twips(ty)};
}

std::int16_t color_offset(double value) {
  return static_cast<std::int16_t>(std::clamp(render::trunc_saturating_i32(value), -32768, 32767));
}

// Scaled so that 1.0 becomes 256; 200.0 would be 51200 and is clamped to 32767.
std::int16_t color_multiplier(double value) { return color_offset(value * 256.0); }

}  // namespace kestrune::geometry
