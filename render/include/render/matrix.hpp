#pragma once
// render::Matrix: the renderer's 2-D affine transform, f32 scale and skew with a
// translation in twips, and its application to points and rectangles.
#include <algorithm>

#include "swf/types.hpp"

namespace render {

// Rectangles whose x_min holds this marker are "invalid" (no extent at all).
inline constexpr std::int32_t INVALID_TWIPS = 0x7FFFFFF;

inline constexpr swf::Rectangle invalid_rectangle() {
  return swf::Rectangle{swf::Twips(INVALID_TWIPS), swf::Twips(INVALID_TWIPS), swf::Twips(INVALID_TWIPS),
                        swf::Twips(INVALID_TWIPS)};
}

inline constexpr bool is_invalid(const swf::Rectangle& r) { return r.x_min.value == INVALID_TWIPS; }

// The smallest rectangle holding both; an invalid one adds nothing.
inline constexpr swf::Rectangle unite(const swf::Rectangle& acc, const swf::Rectangle& r) {
  if (is_invalid(acc)) return r;
  if (is_invalid(r)) return acc;
  return {swf::Twips(std::min(acc.x_min.value, r.x_min.value)), swf::Twips(std::max(acc.x_max.value, r.x_max.value)),
          swf::Twips(std::min(acc.y_min.value, r.y_min.value)), swf::Twips(std::max(acc.y_max.value, r.y_max.value))};
}

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct Matrix {
  float a = 1.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 1.0f;
  swf::Twips tx;
  swf::Twips ty;

  static constexpr Matrix identity() { return Matrix{}; }
  static Matrix from_swf(const swf::Matrix& m);
  // A translation by (x, y) twips.
  static constexpr Matrix translate(swf::Twips x, swf::Twips y) { return Matrix{1, 0, 0, 1, x, y}; }
  // Scale factors in pixels per unit: the form the rectangle and line commands take.
  static constexpr Matrix create_box(float sx, float sy, swf::Twips x, swf::Twips y) {
    return Matrix{sx, 0, 0, sy, x, y};
  }

  // The point mapped, each coordinate rounded to twips (translation added after rounding).
  swf::Point apply(swf::Point p) const;
  // The smallest rectangle holding the four mapped corners; the invalid rectangle
  // maps to itself.
  swf::Rectangle transform_rectangle(const swf::Rectangle& rect) const;

  constexpr bool operator==(const Matrix&) const = default;
};

}  // namespace render
