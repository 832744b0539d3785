#pragma once
// The number rules both script machines apply when scripts hand geometry to
// the display list: pixels to twips and back, matrix entries through 32-bit
// floats, products rounded to twips, the matrix product as scripts see it,
// and colour-transform channels in 8.8 fixed point.
#include <cstdint>

#include "render/matrix.hpp"
#include "render/numeric.hpp"
#include "swf/types.hpp"

namespace kestrune::geometry {

// n x 20, NaN giving 0, clamped to 32 bits and truncated toward zero.
inline swf::Twips pixels_to_twips(double pixels) { return render::pixels_to_twips_trunc(pixels); }
inline double twips_to_pixels(swf::Twips twips) { return static_cast<double>(twips.value) / 20.0; }

// A product or quotient becoming a translation: non-finite gives 0, 2^31 and
// above give -2^31 (not the maximum), otherwise nearest with ties to even,
// values below -2^31 giving -2^31.
std::int32_t round_product(float value);

// p x m (m applied first) in float arithmetic; every term is evaluated, so an
// infinite entry of m turns its partner entry into NaN. Translations are
// rounded with round_product and added with wrap-around.
render::Matrix multiply(const render::Matrix& p, const render::Matrix& m);

// A script's six matrix numbers: a to d rounded to 32-bit floats, the
// translation in pixels taken to twips.
render::Matrix matrix_from_numbers(double a, double b, double c, double d, double tx, double ty);

// A colour multiplier (1.0 is 256) and an offset as the 16-bit channels
// store them: clamped, truncated toward zero, NaN giving 0.
std::int16_t color_multiplier(double value);
std::int16_t color_offset(double value);

}  // namespace kestrune::geometry
