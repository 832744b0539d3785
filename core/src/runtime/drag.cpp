/*
 * Computes one step of dragging an object with the mouse. The mouse, or its movement, is mapped
 * through the inverse of the parent matrix to a new position, which is then clamped to the
 * constraint if there is one. The step returns that position and the mouse position to remember,
 * which the next step needs as its starting point.
 */
#include "core/runtime/drag.hpp"

#include <algorithm>
#include <cmath>

#include "render/numeric.hpp"

namespace kestrune {

namespace {

constexpr std::int32_t kInvalidEdge = 0x7FFFFFF;
constexpr float kSingularDeterminant = 1.1920929e-7f;

DragMatrix inverse_or_identity(const std::optional<DragMatrix>& m) {
  if (!m) return DragMatrix{};
  const float det = m->a * m->d - m->b * m->c;
  // A matrix that cannot be inverted counts as the identity, like an absent one, which also avoids
  // dividing by almost zero.
  if (std::fabs(det) <= kSingularDeterminant) return DragMatrix{};
  const float a = m->d / det;
  const float b = -m->b / det;
  const float c = -m->c / det;
  const float d = m->a / det;
  return DragMatrix{a, b, c, d, -(a * m->tx + c * m->ty), -(b * m->tx + d * m->ty)};
}

struct FloatPoint {
  float x;
  float y;
};

// x' = a x + c y (+ tx), y' = b x + d y (+ ty), in 32-bit floats.
FloatPoint map(const DragMatrix& m, float x, float y, bool translate) {
  return FloatPoint{m.a * x + m.c * y + (translate ? m.tx : 0.0f), m.b * x + m.d * y + (translate ? m.ty : 0.0f)};
}

// `base` plus `offset`, to the nearest whole twip.
TwipsPoint offset_by(TwipsPoint base, FloatPoint offset) {
  return TwipsPoint{render::round_to_i32(static_cast<double>(base.x) + offset.x),
                    render::round_to_i32(static_cast<double>(base.y) + offset.y)};
}

// The bounds are sorted first because std::clamp is undefined when the lower one exceeds the
// upper.
std::int32_t clamp_between(std::int32_t value, std::int32_t a, std::int32_t b) {
  return std::clamp(value, std::min(a, b), std::max(a, b));
}

float diff(std::int32_t a, std::int32_t b) {
  // Widened to 64 bits, since the difference of two 32-bit values can overflow.
  return static_cast<float>(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
}

}  // namespace

bool is_invalid_rectangle(const swf::Rectangle& rect) { return rect.x_min.value == kInvalidEdge; }

DragStep drag_step(const std::optional<DragMatrix>& parent, TwipsPoint mouse, TwipsPoint current,
                   const DragState& drag) {
  const DragMatrix inverse = inverse_or_identity(parent);
  TwipsPoint target;
  if (drag.lock_center) {
    target = offset_by(TwipsPoint{}, map(inverse, static_cast<float>(mouse.x), static_cast<float>(mouse.y), true));
  } else {
    // A movement has no origin, so the translation is left out.
    const FloatPoint moved = map(inverse, diff(mouse.x, drag.last_mouse_position.x),
                                 diff(mouse.y, drag.last_mouse_position.y), false);
    target = offset_by(current, moved);
  }
  if (!is_invalid_rectangle(drag.constraint)) {
    target.x = clamp_between(target.x, drag.constraint.x_min.value, drag.constraint.x_max.value);
    target.y = clamp_between(target.y, drag.constraint.y_min.value, drag.constraint.y_max.value);
  }
  TwipsPoint remembered = drag.last_mouse_position;
  if (!drag.lock_center) {
    const DragMatrix forward = parent.value_or(DragMatrix{});
    // The remembered mouse moves only as far as the object did. Without a parent, a mouse going
    // from 100 to 150 asks for 50; if the clamp allows 30, 130 is remembered, and the object moves
    // back only once the mouse is below 130.
    remembered = offset_by(remembered, map(forward, diff(target.x, current.x), diff(target.y, current.y), false));
  }
  return DragStep{target, remembered};
}

}  // namespace kestrune
