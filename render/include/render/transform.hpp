#pragma once
// Transform (a matrix, a colour transform and an optional perspective
// projection) and the TransformStack that accumulates them while the display
// list walks the stage. The child's transform is applied first, the parent's after.
#include <optional>
#include <vector>

#include "render/matrix.hpp"
#include "swf/types.hpp"

namespace render {

struct PerspectiveProjection {
  double field_of_view = 0.0;  // degrees
  double center_x = 0.0;       // pixels
  double center_y = 0.0;
  bool operator==(const PerspectiveProjection&) const = default;
};

// Carried for the display list; no draw command reads the projection.
struct Transform {
  Matrix matrix;
  swf::ColorTransform color_transform;
  std::optional<PerspectiveProjection> perspective_projection;
  bool operator==(const Transform&) const = default;
};

// The parent p combined with the child t: matrices multiplied in f32, the child's
// translation mapped through p and rounded, colour multipliers (p*t)>>8 and
// additions p.add + ((p.mult*t.add)>>8), wrapping at 16 bits. No projection.
Transform combine(const Transform& parent, const Transform& child);

// The colour under the transform: alpha 0 passes unchanged; otherwise per
// channel floor(c*m/256) as a 16-bit number, plus the addition (saturating),
// clamped to 0..255.
swf::Color transform_argb(const swf::ColorTransform& transform, swf::Color color);

// Never empty; the last entry is the current transform.
class TransformStack {
public:
  TransformStack();

  const Transform& transform() const { return stack_.back(); }
  void push(const Transform& transform);
  // Fatal "Transform stack underflow" when only the base entry is left.
  void pop();
  std::size_t depth() const { return stack_.size(); }

private:
  std::vector<Transform> stack_;
};

}  // namespace render
