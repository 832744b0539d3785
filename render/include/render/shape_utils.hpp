#pragma once
// Geometry on shapes, independent of any GPU: hit tests (fills by winding
// number, strokes by distance), bounds of shapes and curves, glyph shapes, and
// the approximation of cubic curves by quadratic ones.
#include <span>
#include <vector>

#include "render/matrix.hpp"
#include "render/shape_paths.hpp"
#include "swf/definitions/font.hpp"
#include "swf/definitions/shape.hpp"

namespace render::shape_utils {

// The point (twips, in the shape's space) against the shape's fills and strokes;
// the stage-to-shape matrix sets how wide a hairline is (half a stage pixel each side).
bool shape_hit_test(const swf::DefineShape& shape, swf::Point point, const Matrix& stage_to_shape);

bool draw_command_fill_hit_test(std::span<const DrawCommand> commands, FillRule winding_rule, swf::Point point);
bool draw_command_stroke_hit_test(std::span<const DrawCommand> commands, swf::Twips line_width, swf::Point point,
                                  const Matrix& stage_to_shape);

// The invalid rectangle when the records enclose nothing.
swf::Rectangle calculate_shape_bounds(std::span<const swf::ShapeRecord> records);
swf::Rectangle quadratic_curve_bounds(swf::Point start, swf::Twips stroke_width, swf::Point control, swf::Point end);
swf::Rectangle cubic_curve_bounds(swf::Point start, swf::Twips stroke_width, swf::Point control_a, swf::Point control_b,
                                  swf::Point end);

swf::DefineShape glyph_to_shape(const swf::Glyph& glyph);

// Winding contributions of one edge for the point (+1 upward crossing to its
// right, -1 downward).
int winding_number_line(swf::Point point, swf::Point a, swf::Point b);
int winding_number_curve(swf::Point point, swf::Point start, swf::Point control, swf::Point end);
// Whether the point lies within half_width of the quadratic curve.
bool quadratic_stroke_hit(swf::Point point, double half_width, swf::Point start, swf::Point control, swf::Point end);
bool line_stroke_hit(swf::Point point, double half_width, swf::Point a, swf::Point b);

struct PointF {
  double x = 0;
  double y = 0;
};
struct QuadraticF {
  PointF start, control, end;
};
// The cubic (pixels) as quadratics within the tolerance (pixels).
std::vector<QuadraticF> cubic_to_quadratics(PointF p0, PointF p1, PointF p2, PointF p3, double tolerance);

}  // namespace render::shape_utils
