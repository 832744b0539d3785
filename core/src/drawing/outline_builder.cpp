/*
 * Turns font outline calls into drawing commands on drawing_, with each point passing through
 * glyph_point on the way.
 */
#include "core/drawing/outline_builder.hpp"

#include "render/numeric.hpp"

namespace kestrune {

// Font outlines have y pointing up and drawings have it pointing down, hence the sign change.
// Fractions are cut off: (10.7, 5.2) becomes (10, -5).
swf::Point glyph_point(float x, float y) {
  return swf::Point{swf::Twips(render::trunc_saturating_i32(x)), swf::Twips(render::trunc_saturating_i32(-y))};
}

void DrawingOutlineBuilder::move_to(float x, float y) { drawing_.push_command(render::MoveTo{glyph_point(x, y)}); }

void DrawingOutlineBuilder::line_to(float x, float y) { drawing_.push_command(render::LineTo{glyph_point(x, y)}); }

void DrawingOutlineBuilder::quad_to(float x1, float y1, float x, float y) {
  drawing_.push_command(render::QuadraticCurveTo{glyph_point(x1, y1), glyph_point(x, y)});
}

void DrawingOutlineBuilder::curve_to(float x1, float y1, float x2, float y2, float x, float y) {
  drawing_.push_command(render::CubicCurveTo{glyph_point(x1, y1), glyph_point(x2, y2), glyph_point(x, y)});
}

void DrawingOutlineBuilder::close() { drawing_.close_fill_path(); }

}  // namespace kestrune
