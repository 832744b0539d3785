/*
 * Converts pixels to twips, rounds float products to integers and multiplies matrices, keeping
 * translations in whole twips.
 */
#include "core/avm1/globals/geometry_numbers.hpp"

#include <cmath>
#include <limits>

#include "render/numeric.hpp"

namespace kestrune::avm1::globals::geometry {

swf::Twips pixels_to_twips(double pixels) { return render::pixels_to_twips_trunc(pixels); }

std::int32_t round_product(float value) {
  constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  if (!std::isfinite(value)) return 0;
  // Too large and too small both give the lowest integer, so 3e9 becomes -2147483648; casting such
  // a float would be undefined.
  if (value >= 2147483648.0f || value < -2147483648.0f) return lowest;
  return static_cast<std::int32_t>(std::nearbyint(value));
}

// The product applies m first, then p. Translation sums wrap on overflow instead of saturating.
render::Matrix multiply(const render::Matrix& p, const render::Matrix& m) {
  const float mtx = static_cast<float>(m.tx.value);
  const float mty = static_cast<float>(m.ty.value);
  render::Matrix out;
  out.a = p.a * m.a + p.c * m.b;
  out.b = p.b * m.a + p.d * m.b;
  out.c = p.a * m.c + p.c * m.d;
  out.d = p.b * m.c + p.d * m.d;
  out.tx = swf::Twips(render::wrapping_add(round_product(p.a * mtx + p.c * mty), p.tx.value));
  out.ty = swf::Twips(render::wrapping_add(round_product(p.b * mtx + p.d * mty), p.ty.value));
  return out;
}

}  // namespace kestrune::avm1::globals::geometry
