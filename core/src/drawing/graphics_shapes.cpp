/*
 * Turns rectangles, rounded rectangles, coded path lists and triangles, measured in pixels, into
 * move, line and curve commands on a Drawing. Coordinates are truncated to twips before they are
 * stored, and triangles arrive already in twips. Output goes through push_command, so the
 * drawing's current fill and line apply; only the coded path list also changes the fill rule,
 * before and after its steps. Indexed triangles are first resolved to points and then filtered by
 * winding as they are drawn.
 */
#include "core/drawing/graphics_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "render/numeric.hpp"

namespace kestrune::graphics {

namespace {

swf::Twips twips(double pixels) { return render::pixels_to_twips_trunc(pixels); }
swf::Point point(double x, double y) { return swf::Point{twips(x), twips(y)}; }

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, INT32_MIN, INT32_MAX));
}

// Unit-circle factors at the multiples of 22.5 degrees the corners use; the
// control points lie where the tangents of their neighbours meet.
constexpr double kCos45 = 0.7071067811865476;
constexpr double kTan22_5 = 0.4142135623730951;
// The double nearest to the cosine of 90 degrees is not exactly zero; with a radius of 10 and a
// centre at 50 the product vanishes in the sum.
constexpr double kCos90 = 6.123233995736766e-17;

// An ellipse quarter's centre and radii. Cosine and sine of one angle give a point on the arc,
// while a tangent factor gives a control point outside it: centre (50, 50) with radii of 10 and
// factors (1, 0.414) gives about (60, 54.14).
struct Corner {
  double cx;
  double cy;
  CornerRadii r;
  swf::Point at(double cos, double sin) const { return point(cx + r.rx * cos, cy + r.ry * sin); }
};

// ToUint32 of a finite number.
std::uint32_t code_of(double value) {
  // fmod keeps the sign, hence the shift: -1 becomes 4294967295, and 4294967297 wraps round to 1.
  const double m = std::fmod(std::trunc(value), 4294967296.0);
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(m < 0 ? m + 4294967296.0 : m));
}

}  // namespace

void draw_rect(Drawing& drawing, double x, double y, double width, double height) {
  const swf::Twips x0 = twips(x);
  const swf::Twips y0 = twips(y);
  // Position and size are truncated separately and then added: x and width of 0.04 pixels each
  // give 0 twips, though their sum of 0.08 would give 1.
  const swf::Twips x1(saturating_add(x0.value, twips(width).value));
  const swf::Twips y1(saturating_add(y0.value, twips(height).value));
  drawing.push_command(render::MoveTo{{x0, y0}});
  drawing.push_command(render::LineTo{{x1, y0}});
  drawing.push_command(render::LineTo{{x1, y1}});
  drawing.push_command(render::LineTo{{x0, y1}});
  drawing.push_command(render::LineTo{{x0, y0}});
}

// Draws each corner as two 45-degree quadratic curves, joined by straight sides. Starting halfway
// round the bottom right corner, the path runs along the bottom, up the left side, along the top
// and down the right side. `radii` is a copy, so the limits below do not reach the caller.
void draw_round_rect_internal(Drawing& drawing, double x, double y, double w, double h, RoundRectRadii radii) {
  for (CornerRadii* r : {&radii.top_left, &radii.top_right, &radii.bottom_left, &radii.bottom_right}) {
    // Radii stop at half the side so that neighbouring corners cannot overlap: with a width of
    // 100, a radius of 80 becomes 50 and the two centres share one x.
    r->rx = std::min(r->rx, w / 2);
    r->ry = std::min(r->ry, h / 2);
  }
  const Corner tl{x + radii.top_left.rx, y + radii.top_left.ry, radii.top_left};
  const Corner tr{x + w - radii.top_right.rx, y + radii.top_right.ry, radii.top_right};
  const Corner bl{x + radii.bottom_left.rx, y + h - radii.bottom_left.ry, radii.bottom_left};
  const Corner br{x + w - radii.bottom_right.rx, y + h - radii.bottom_right.ry, radii.bottom_right};
  const auto curve = [&](const Corner& c, double ccos, double csin, double acos, double asin) {
    drawing.push_command(render::QuadraticCurveTo{c.at(ccos, csin), c.at(acos, asin)});
  };
  const auto line = [&](const Corner& c, double cos, double sin) { drawing.push_command(render::LineTo{c.at(cos, sin)}); };

  drawing.push_command(render::MoveTo{br.at(kCos45, kCos45)});
  curve(br, kTan22_5, 1, kCos90, 1);
  line(bl, kCos90, 1);
  curve(bl, -kTan22_5, 1, -kCos45, kCos45);
  curve(bl, -1, kTan22_5, -1, kCos90);
  line(tl, -1, kCos90);
  curve(tl, -1, -kTan22_5, -kCos45, -kCos45);
  curve(tl, -kTan22_5, -1, -kCos90, -1);
  line(tr, -kCos90, -1);
  curve(tr, kTan22_5, -1, kCos45, -kCos45);
  curve(tr, 1, -kTan22_5, 1, 0);
  line(br, 1, 0);
  curve(br, 1, kTan22_5, kCos45, kCos45);
}

// Empty commands succeed before the data is looked at, and odd data is refused before the drawing
// is touched. Once drawing has begun, an unknown code or too few coordinates ends the path
// quietly: earlier steps stay and the result is still Drawn.
PathResult process_commands(Drawing& drawing, std::span<const double> commands, std::span<const double> data,
                            FillRule rule) {
  if (commands.empty()) return PathResult::Drawn;
  if (data.size() % 2 != 0) return PathResult::OddData;
  drawing.set_fill_rule(rule);
  std::size_t cursor = 0;
  const auto read_point = [&]() -> std::optional<swf::Point> {
    // A wide command's skip can carry the cursor past the end, where the unsigned subtraction
    // would wrap, so the first test must come first.
    if (cursor >= data.size() || data.size() - cursor < 2) return std::nullopt;
    const swf::Point p = point(data[cursor], data[cursor + 1]);
    cursor += 2;
    return p;
  };
  const auto push_points = [&](std::size_t count, auto make) {
    std::array<swf::Point, 3> points;
    for (std::size_t i = 0; i < count; ++i) {
      const auto p = read_point();
      if (!p) return false;
      points[i] = *p;
    }
    drawing.push_command(make(points));
    return true;
  };
  const auto move = [](const std::array<swf::Point, 3>& p) -> DrawCommand { return render::MoveTo{p[0]}; };
  const auto line = [](const std::array<swf::Point, 3>& p) -> DrawCommand { return render::LineTo{p[0]}; };
  for (const double value : commands) {
    // Skipped without using any data, so the next command reads the same coordinates.
    if (!std::isfinite(value)) continue;
    bool more = true;
    switch (static_cast<PathCommand>(code_of(value))) {
      case PathCommand::NoOp: break;
      case PathCommand::MoveTo: more = push_points(1, move); break;
      case PathCommand::LineTo: more = push_points(1, line); break;
      case PathCommand::CurveTo:
        more = push_points(2, [](const auto& p) -> DrawCommand { return render::QuadraticCurveTo{p[0], p[1]}; });
        break;
      case PathCommand::WideMoveTo:
        // Wide forms carry two pairs and use the second: data of 0, 0, 10, 20 leads to (10, 20).
        cursor += 2;
        more = push_points(1, move);
        break;
      case PathCommand::WideLineTo:
        cursor += 2;
        more = push_points(1, line);
        break;
      case PathCommand::CubicCurveTo:
        more = push_points(3, [](const auto& p) -> DrawCommand { return render::CubicCurveTo{p[0], p[1], p[2]}; });
        break;
      default: more = false; break;
    }
    if (!more) break;
  }
  // Reached after an early stop as well, so later drawing goes back to the default rule.
  drawing.set_fill_rule(std::nullopt);
  return PathResult::Drawn;
}

// Leftover indices are ignored, so seven give two triangles. The first index out of range ends the
// list but keeps the triangles before it.
std::vector<Triangle> triangles_from_indices(std::span<const swf::Point> points,
                                             std::span<const std::uint32_t> indices) {
  std::vector<Triangle> triangles;
  for (std::size_t i = 0; i + 2 < indices.size() && triangles.size() < kMaxTriangles; i += 3) {
    Triangle t;
    for (std::size_t k = 0; k < 3; ++k) {
      if (indices[i + k] >= points.size()) return triangles;
      t[k] = points[indices[i + k]];
    }
    triangles.push_back(t);
  }
  return triangles;
}

bool keeps_triangle(const Triangle& t, TriangleCulling culling) {
  // Differences of twips span 33 bits, so their products need more than 64.
  const auto v = [](swf::Twips twips) { return static_cast<__int128>(twips.value); };
  // Twice the signed area. The points (0, 0), (10, 0), (0, 10) give 100, which Negative keeps and
  // Positive drops; a triangle of no area gives 0 and is dropped by both.
  const __int128 winding = (v(t[1].x) - v(t[0].x)) * (v(t[2].y) - v(t[0].y)) +
                               (v(t[0].x) - v(t[2].x)) * (v(t[1].y) - v(t[0].y));
  switch (culling) {
    case TriangleCulling::None: return true;
    case TriangleCulling::Positive: return winding < 0;
    case TriangleCulling::Negative: return winding > 0;
  }
  return true;
}

void draw_triangles(Drawing& drawing, std::span<const Triangle> triangles, TriangleCulling culling) {
  for (const Triangle& t : triangles) {
    if (!keeps_triangle(t, culling)) continue;
    drawing.push_command(render::MoveTo{t[0]});
    drawing.push_command(render::LineTo{t[1]});
    drawing.push_command(render::LineTo{t[2]});
    // Drawn explicitly because the drawing closes a path by itself only while a fill is open; a
    // stroke alone would lack its third side.
    drawing.push_command(render::LineTo{t[0]});
  }
}

}  // namespace kestrune::graphics
