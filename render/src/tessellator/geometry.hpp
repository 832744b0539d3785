#pragma once
// The tessellator's inner stages: paths flattened to polylines in pixels,
// strokes cut into pieces by our stroker, fills (and the pieces' union) through
// the GLU tessellator, which writes into the current vertex and index lists and
// reports failure as text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/shape_paths.hpp"
#include "render/tessellator.hpp"

namespace render::tessellator {

struct Point2 {
  float x = 0;
  float y = 0;
};

struct Polyline {
  std::vector<Point2> points;
  bool closed = false;
};

// Sub-paths in pixels, curves flattened within `tolerance` pixels. `close_all`
// closes every sub-path (fills); otherwise only the last is closed, when `close_last`.
std::vector<Polyline> flatten_path(const std::vector<DrawCommand>& commands, float tolerance, bool close_all,
                                   bool close_last);

enum class LineCap : std::uint8_t { Butt, Round, Square };
enum class LineJoin : std::uint8_t { Round, Bevel, Miter };

struct StrokeOptions {
  float width = 1.0f;
  LineCap start_cap = LineCap::Round;
  LineCap end_cap = LineCap::Round;
  LineJoin join = LineJoin::Round;
  float miter_limit = 4.0f;
  float tolerance = 0.1f;
};

// Where a path's geometry goes: its vertices take `color`.
struct GeometrySink {
  std::vector<Vertex>& vertices;
  std::vector<std::uint32_t>& indices;
  std::uint32_t color = 0;

  // Index of the new vertex, or none when the list is full.
  std::optional<std::uint32_t> add_vertex(Point2 p);
  void add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
};

// How much self-crossing one fill may have before it is refused: crossings
// found, and pairs of edges looked at while counting them.
struct CrossingBudget {
  std::uint64_t max_crossings = 20000;
  std::uint64_t max_pair_tests = std::uint64_t{1} << 26;
};

// Whether the closed contours of a fill cross each other (or themselves)
// more often than `budget` allows.
bool exceeds_crossing_budget(const std::vector<Polyline>& polylines, const CrossingBudget& budget);

// Edges of a fill's contours (those of fewer than three points are left out).
std::size_t fill_edge_count(const std::vector<Polyline>& polylines);

// A fill's contours cut into cells of at most `limits.cell_edges` edges each,
// as far as `limits.max_split_depth` cuts allow; together the cells fill what
// the contours fill, under either fill rule.
std::vector<std::vector<Polyline>> split_fill(std::vector<Polyline> polylines, const FillLimits& limits);

// Failure text, or none.
std::optional<std::string> fill_polylines(ShapeTessellator::FillKit& kit, const std::vector<Polyline>& polylines,
                                          FillRule rule, GeometrySink& sink);
// A line's pieces: convex polygons, all turned the same way round, whose
// union under the non-zero rule is the stroke.
std::vector<Polyline> stroke_pieces(const std::vector<Polyline>& polylines, const StrokeOptions& options);
// Each piece as a fan of triangles, overlaps and all. Failure text, or none.
std::optional<std::string> draw_pieces(const std::vector<Polyline>& pieces, GeometrySink& sink);

}  // namespace render::tessellator
