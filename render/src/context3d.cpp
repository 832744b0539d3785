/*
 * Places a Stage3D layer by moving the current transform by a pixel offset that its own matrix
 * scales and rotates.
 */
#include "render/context3d.hpp"

#include "render/numeric.hpp"

namespace render {

Transform stage3d_layer_transform(const Transform& current, double x, double y) {
  Transform out = current;
  // Twenty twips make a pixel, and fractions of a twip are dropped: 1.53 becomes 30.
  const float ox = static_cast<float>(trunc_saturating_i32(x * 20.0));
  const float oy = static_cast<float>(trunc_saturating_i32(y * 20.0));
  const Matrix& m = current.matrix;
  out.matrix.tx = wrapping_add(m.tx, round_to_twips(m.a * ox + m.c * oy));
  out.matrix.ty = wrapping_add(m.ty, round_to_twips(m.b * ox + m.d * oy));
  return out;
}

}  // namespace render
