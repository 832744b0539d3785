/*
 * Maps twips points and rectangles through an affine matrix whose linear part is float and whose
 * translation stays in twips, added after rounding.
 */
#include "render/matrix.hpp"

#include <algorithm>

#include "render/numeric.hpp"

namespace render {

Matrix Matrix::from_swf(const swf::Matrix& m) {
  return Matrix{m.a.to_f32(), m.b.to_f32(), m.c.to_f32(), m.d.to_f32(), m.tx, m.ty};
}

swf::Point Matrix::apply(swf::Point p) const {
  const float x = static_cast<float>(p.x.value);
  const float y = static_cast<float>(p.y.value);
  return swf::Point{wrapping_add(round_to_twips(a * x + c * y), tx), wrapping_add(round_to_twips(b * x + d * y), ty)};
}

swf::Rectangle Matrix::transform_rectangle(const swf::Rectangle& rect) const {
  // The invalid marker is not a coordinate, so it is passed on instead of being transformed.
  if (rect.x_min.value == INVALID_TWIPS) return invalid_rectangle();
  // Under rotation or skew, different corners can supply each extreme, so all four are mapped.
  const swf::Point corners[4] = {
      apply({rect.x_min, rect.y_min}),
      apply({rect.x_min, rect.y_max}),
      apply({rect.x_max, rect.y_min}),
      apply({rect.x_max, rect.y_max}),
  };
  swf::Rectangle out{corners[0].x, corners[0].x, corners[0].y, corners[0].y};
  for (const swf::Point& p : corners) {
    out.x_min = std::min(out.x_min, p.x);
    out.x_max = std::max(out.x_max, p.x);
    out.y_min = std::min(out.y_min, p.y);
    out.y_max = std::max(out.y_max, p.y);
  }
  return out;
}

}  // namespace render
