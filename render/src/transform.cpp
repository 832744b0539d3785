/*
 * Combines nested transforms and applies their colour part to single colours. TransformStack
 * stores running products: push combines the new transform with the top entry, so pop only drops
 * an entry and recomputes nothing. In combine the second transform acts first and the first one,
 * the parent, acts on its result. Colour factors are fixed point with 256 as 1.0, and the shifts
 * by 8 round down.
 */
#include "render/transform.hpp"

#include <algorithm>
#include <cstdint>

#include "base/fatal.hpp"
#include "render/numeric.hpp"

namespace render {
namespace {

// 128 * 128 >> 8 is 64, a half of a half. A product beyond 16 bits wraps.
std::int16_t multiply_multipliers(swf::Fixed8 p, swf::Fixed8 t) {
  return static_cast<std::int16_t>((static_cast<std::int32_t>(p.raw) * t.raw) >> 8);
}

// The parent scales the child's addition before adding its own: factor 128, additions 10 and 100
// give 10 + 50 = 60. The sum wraps at 16 bits instead of saturating.
std::int16_t combine_addition(swf::Fixed8 p_mult, std::int16_t p_add, std::int16_t t_add) {
  const std::int32_t scaled = (static_cast<std::int32_t>(p_mult.raw) * t_add) >> 8;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p_add) + static_cast<std::uint16_t>(scaled));
}

// For c = 200, m = 128 and k = -120 the sum is 100 - 120 = -20, which becomes 0.
std::uint8_t transform_channel(std::uint8_t c, swf::Fixed8 m, std::int16_t k) {
  // floor(c*m/256) fits 16 bits for every byte c and 16-bit m.
  const auto scaled = static_cast<std::int16_t>((static_cast<std::int32_t>(c) * m.raw) >> 8);
  const std::int32_t sum = std::clamp<std::int32_t>(std::int32_t{scaled} + k, INT16_MIN, INT16_MAX);
  return static_cast<std::uint8_t>(std::clamp<std::int32_t>(sum, 0, 255));
}

}  // namespace

Transform combine(const Transform& p, const Transform& t) {
  Transform out;
  const Matrix& pm = p.matrix;
  const Matrix& tm = t.matrix;
  out.matrix.a = pm.a * tm.a + pm.c * tm.b;
  out.matrix.b = pm.b * tm.a + pm.d * tm.b;
  out.matrix.c = pm.a * tm.c + pm.c * tm.d;
  out.matrix.d = pm.b * tm.c + pm.d * tm.d;
  const float tx = static_cast<float>(tm.tx.value);
  const float ty = static_cast<float>(tm.ty.value);
  // The child's offset goes through the parent's matrix and is rounded to whole twips before the
  // wrapping addition.
  out.matrix.tx = wrapping_add(pm.tx, round_to_twips(pm.a * tx + pm.c * ty));
  out.matrix.ty = wrapping_add(pm.ty, round_to_twips(pm.b * tx + pm.d * ty));

  const swf::ColorTransform& pc = p.color_transform;
  const swf::ColorTransform& tc = t.color_transform;
  swf::ColorTransform& oc = out.color_transform;
  oc.r_multiply.raw = multiply_multipliers(pc.r_multiply, tc.r_multiply);
  oc.g_multiply.raw = multiply_multipliers(pc.g_multiply, tc.g_multiply);
  oc.b_multiply.raw = multiply_multipliers(pc.b_multiply, tc.b_multiply);
  oc.a_multiply.raw = multiply_multipliers(pc.a_multiply, tc.a_multiply);
  oc.r_add = combine_addition(pc.r_multiply, pc.r_add, tc.r_add);
  oc.g_add = combine_addition(pc.g_multiply, pc.g_add, tc.g_add);
  oc.b_add = combine_addition(pc.b_multiply, pc.b_add, tc.b_add);
  oc.a_add = combine_addition(pc.a_multiply, pc.a_add, tc.a_add);
  return out;
}

swf::Color transform_argb(const swf::ColorTransform& t, swf::Color color) {
  // An alpha addition therefore cannot make a fully transparent colour visible.
  if (color.a == 0) return color;
  return swf::Color{
      transform_channel(color.r, t.r_multiply, t.r_add), transform_channel(color.g, t.g_multiply, t.g_add),
      transform_channel(color.b, t.b_multiply, t.b_add), transform_channel(color.a, t.a_multiply, t.a_add)};
}

// The bottom entry gives push a top to combine with; pop refuses to remove it.
TransformStack::TransformStack() { stack_.emplace_back(); }

void TransformStack::push(const Transform& transform) {
  Transform next = combine(stack_.back(), transform);
  stack_.push_back(std::move(next));
}

void TransformStack::pop() {
  if (stack_.size() < 2) base::fatal("Transform stack underflow");
  stack_.pop_back();
}

}  // namespace render
