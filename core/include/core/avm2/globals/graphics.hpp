#pragma once
// flash.display::Graphics: the natives that edit the Drawing of the display
// object a Graphics object belongs to, drawGraphicsData over the
// IGraphicsData objects, and the fill and path conversions both share. A
// receiver that is not a display object's Graphics, or whose display object
// has no drawing, does nothing (argument checks still run where they come
// first).
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/object.hpp"
#include "core/drawing/drawing.hpp"
#include "core/drawing/graphics_shapes.hpp"
#include "swf/definitions/shape.hpp"

namespace kestrune::avm2::globals::flash::display::graphics {

inline constexpr std::string_view kLogTarget = "kestrune_core::avm2::globals::flash::display::graphics";

// A Number argument as a double; anything else (a missing one) is NaN.
inline double number_arg(const Value& v) {
  if (v.is_integer()) return static_cast<double>(v.as_integer());
  if (v.is_number()) return v.as_number();
  return std::numeric_limits<double>::quiet_NaN();
}

// The drawing behind a Graphics object: its display object's, made empty on
// first use; none for another receiver or a display object that cannot draw.
Drawing* drawing_of(Context& cx, const Value& receiver);

// The records of a gradient from script arrays: as many as the shortest
// array (at most kMaxGradientRecords, with one warning when more are named),
// in order, not sorted. Element coercions may throw.
Result<std::vector<swf::GradientRecord>> build_gradient_records(Context& cx, Object colors,
                                                                std::optional<Object> alphas,
                                                                std::optional<Object> ratios);
// A gradient fill from the names and arrays of beginGradientFill.
struct GradientArgs {
  Value type;
  Value colors;
  Value alphas;
  Value ratios;
  Value matrix;
  Value spread;
  Value interpolation;
  double focal_point_ratio = 0;
};
Result<swf::FillStyle> gradient_fill_from_args(Context& cx, const GradientArgs& args, bool colors_first);
// A bitmap fill: the store appended to the drawing's bitmaps (also when the
// fill is then not used); none when the drawing cannot take more bitmaps.
Result<std::optional<swf::FillStyle>> bitmap_fill_from_args(Context& cx, Drawing* drawing, const Value& bitmap,
                                                            const Value& matrix, bool repeat, bool smooth);

// drawPath's work on a command and a data vector under `rule`; #2004 for
// data of odd length.
Result<void> process_commands(Context& cx, Drawing& drawing, Object commands, Object data, FillRule rule);
// drawTriangles' work: vertices in (x, y) pairs, optional indices.
Result<void> draw_triangles_internal(Context& cx, Drawing& drawing, Object vertices, std::optional<Object> indices,
                                     kestrune::graphics::TriangleCulling culling);

Result<Value> begin_fill(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> begin_gradient_fill(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> begin_bitmap_fill(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> end_fill(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> line_style(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> line_gradient_style(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> line_bitmap_style(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> clear(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> copy_from(Context& cx, Value receiver, std::span<const Value> args);

Result<Value> move_to(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> line_to(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> curve_to(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> cubic_curve_to(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> draw_rect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> draw_round_rect(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> draw_round_rect_complex(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> draw_circle(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> draw_ellipse(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> draw_path(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> draw_triangles(Context& cx, Value receiver, std::span<const Value> args);

Result<Value> draw_graphics_data(Context& cx, Value receiver, std::span<const Value> args);
Result<Value> read_graphics_data(Context& cx, Value receiver, std::span<const Value> args);

}  // namespace kestrune::avm2::globals::flash::display::graphics

