#pragma once
// The number conversions every script-side geometry class shares: pixels to
// twips, matrix entries through 32-bit floats, products rounded to twips and
// the engine's matrix product as scripts see it.
#include <cstdint>

#include "render/matrix.hpp"
#include "swf/types.hpp"

namespace kestrune::avm1::globals::geometry {

// n x 20, NaN giving 0, clamped to 32 bits and truncated toward zero.
swf::Twips pixels_to_twips(double pixels);
inline double twips_to_pixels(swf::Twips twips) { return static_cast<double>(twips.value) / 20.0; }

// A product or quotient becoming a translation: non-finite gives 0, 2^31 and
// above give -2^31 (not the maximum), otherwise nearest with ties to even,
// values below -2^31 giving -2^31.
std::int32_t round_product(float value);

// p x m (m applied first) in float arithmetic; every term is evaluated, so an
// infinite entry of m turns its partner entry into NaN. Translations are
// rounded with round_product and added with wrap-around.
render::Matrix multiply(const render::Matrix& p, const render::Matrix& m);

}  // namespace kestrune::avm1::globals::geometry
