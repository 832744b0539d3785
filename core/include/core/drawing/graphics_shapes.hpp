#pragma once
// The shapes of the script drawing API as drawing commands: rectangles,
// rounded rectangles (and with them circles and ellipses), command-list
// paths and triangle meshes. Coordinates come in pixels and go into the
// drawing in twips (x 20, truncated, NaN giving 0).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/drawing/drawing.hpp"
#include "core/drawing/graphics_styles.hpp"

namespace kestrune::graphics {

// A closed rectangle from (x, y); the far corner's sums saturate.
void draw_rect(Drawing& drawing, double x, double y, double width, double height);

struct CornerRadii {
  double rx = 0;
  double ry = 0;
};
struct RoundRectRadii {
  CornerRadii top_left;
  CornerRadii top_right;
  CornerRadii bottom_left;
  CornerRadii bottom_right;
};
// Thirteen commands clockwise from the bottom-right corner's middle, two
// quadratic curves per corner, ending exactly where it started. Each radius
// is cut to half the side it lies along; a NaN radius stays NaN.
void draw_round_rect_internal(Drawing& drawing, double x, double y, double width, double height,
                              RoundRectRadii radii);

// The codes of a command-list path.
enum class PathCommand : std::uint32_t {
  NoOp = 0,
  MoveTo = 1,
  LineTo = 2,
  CurveTo = 3,
  WideMoveTo = 4,
  WideLineTo = 5,
  CubicCurveTo = 6,
};

enum class PathResult : std::uint8_t { Drawn, OddData };
// Draws the commands over the data's (x, y) pairs under `rule`, then gives
// the drawing its default rule back. NaN and infinite codes are skipped,
// others taken modulo 2^32; an unknown code or a command whose points run
// past the data ends the path. Empty commands draw nothing; data of odd
// length is refused before anything changes.
PathResult process_commands(Drawing& drawing, std::span<const double> commands, std::span<const double> data,
                            FillRule rule);

using Triangle = std::array<swf::Point, 3>;

// A drawing takes no more commands than this many triangles need: a mesh is
// cut here before it is built.
inline constexpr std::size_t kMaxTriangles = Drawing::MAX_COMMANDS / 4;

// The triangles of an index list, up to (not including) the first triple
// naming a point that does not exist, at most kMaxTriangles. Indices are unsigned: a negative index
// from a script is a huge one.
std::vector<Triangle> triangles_from_indices(std::span<const swf::Point> points,
                                             std::span<const std::uint32_t> indices);
// Whether culling keeps the triangle: by the sign of its winding in twips
// (positive keeps the negative ones, negative the positive ones); a
// degenerate triangle is kept only without culling.
bool keeps_triangle(const Triangle& triangle, TriangleCulling culling);
// Each kept triangle as a move and three lines back to its first point.
void draw_triangles(Drawing& drawing, std::span<const Triangle> triangles, TriangleCulling culling);

}  // namespace kestrune::graphics
