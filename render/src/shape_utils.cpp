/*
 * Answers geometric questions about SWF shapes and draw commands: whether a point hits them and
 * how far they extend. Fill tests add up signed crossings of a ray running from the point towards
 * positive x, then apply the fill rule to the total. Stroke tests compare the squared distance to
 * each edge with the squared half width. Cubics are split into quadratics for hit tests, while
 * their bounds are solved directly. Glyphs are wrapped as shapes so that they can use the same
 * routines.
 */
#include "render/shape_utils.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "render/numeric.hpp"

namespace render::shape_utils {
namespace {

constexpr double EPSILON = 1e-7;

swf::Point advance(swf::Point pen, swf::PointDelta delta) {
  return swf::Point{wrapping_add(pen.x, delta.dx), wrapping_add(pen.y, delta.dy)};
}

// The longer of the two transformed unit axes. With a = 2, d = 0.5 and no skew the result is 2, so
// the callers' minimum stroke width becomes 40 twips.
double axis_scale(const Matrix& m) {
  return std::max(std::hypot(static_cast<double>(m.a), static_cast<double>(m.b)),
                  std::hypot(static_cast<double>(m.c), static_cast<double>(m.d)));
}

PointF to_pixels(swf::Point p) { return PointF{p.x.value / 20.0, p.y.value / 20.0}; }
swf::Point to_twips(PointF p) { return swf::Point{pixels_to_twips_trunc(p.x), pixels_to_twips_trunc(p.y)}; }

// A cheap rejection before the exact distance test. A quadratic stays inside the box of its start,
// control and end, so a point farther than h outside that box cannot be within h of the curve.
bool within_box(swf::Point p, double h, std::initializer_list<swf::Point> points) {
  double x_min = std::numeric_limits<double>::infinity(), x_max = -x_min, y_min = x_min, y_max = -x_min;
  for (swf::Point q : points) {
    x_min = std::min(x_min, double(q.x.value));
    x_max = std::max(x_max, double(q.x.value));
    y_min = std::min(y_min, double(q.y.value));
    y_max = std::max(y_max, double(q.y.value));
  }
  const double x = p.x.value, y = p.y.value;
  return x >= x_min - h && x <= x_max + h && y >= y_min - h && y <= y_max + h;
}

// t is the projection onto the segment, not yet divided by its squared length. For p = (3, 4), a =
// (0, 0) and b = (10, 0), t is 30 and len2 is 100, the nearest point is (3, 0) and the result is
// 16.
double squared_distance_to_segment(PointF p, PointF a, PointF b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double vx = p.x - a.x, vy = p.y - a.y;
  const double t = vx * dx + vy * dy;
  // Also catches a segment of zero length, whose t is 0, so the division by len2 below never sees
  // zero.
  if (t <= 0) return vx * vx + vy * vy;
  const double ux = p.x - b.x, uy = p.y - b.y;
  if (dx * ux + dy * uy >= 0) return ux * ux + uy * uy;
  const double len2 = dx * dx + dy * dy;
  const double rx = vx - (t / len2) * dx, ry = vy - (t / len2) * dy;
  return rx * rx + ry * ry;
}

PointF twips_f(swf::Point p) { return PointF{double(p.x.value), double(p.y.value)}; }

// Real roots of a*t^2 + b*t + c (a linear or no equation when degenerate).
int solve_quadratic(double a, double b, double c, double* roots) {
  // The threshold is absolute. A leading coefficient this small would make the division below
  // unstable, so the equation is solved as linear.
  if (std::abs(a) <= EPSILON) {
    if (std::abs(b) <= EPSILON) return 0;
    roots[0] = -c / b;
    return 1;
  }
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return 0;
  const double s = std::sqrt(disc);
  // A zero discriminant gives the same root twice. Callers only take minima and maxima over the
  // roots, so the repeat does no harm.
  roots[0] = (-b - s) / (2 * a);
  roots[1] = (-b + s) / (2 * a);
  return 2;
}

// Real roots of a*t^3 + b*t^2 + c*t + d, by the trigonometric method when there
// are three and Cardano's formula when there is one.
int solve_cubic(double a, double b, double c, double d, double* roots) {
  // roots needs room for three values. A vanishing cubic term falls back to the quadratic solver.
  if (std::abs(a) <= EPSILON) return solve_quadratic(b, c, d, roots);
  const double p_b = b / a, p_c = c / a, p_d = d / a;
  const double q = (3 * p_c - p_b * p_b) / 9;
  const double r = (9 * p_b * p_c - 27 * p_d - 2 * p_b * p_b * p_b) / 54;
  const double disc = q * q * q + r * r;
  const double shift = p_b / 3;
  if (disc > 0) {
    // cbrt accepts negative input, which pow with a fractional exponent would not. For t^3 - 1, q
    // is 0 and r is 0.5, so s is 1, t is 0 and the root is 1.
    const double s = std::cbrt(r + std::sqrt(disc));
    const double t = std::cbrt(r - std::sqrt(disc));
    roots[0] = s + t - shift;
    return 1;
  }
  // With disc not positive, q = 0 forces r = 0 as well: a triple root. Returning here also avoids
  // dividing by zero in the next step.
  if (q == 0) {
    roots[0] = -shift;
    return 1;
  }
  // Here q is negative and the ratio belongs in [-1, 1]. The clamp stops rounding from pushing it
  // outside the domain of acos, which would give NaN.
  const double theta = std::acos(std::clamp(r / std::sqrt(-q * q * q), -1.0, 1.0));
  const double m = 2 * std::sqrt(-q);
  roots[0] = m * std::cos(theta / 3) - shift;
  roots[1] = m * std::cos((theta + 2 * M_PI) / 3) - shift;
  roots[2] = m * std::cos((theta + 4 * M_PI) / 3) - shift;
  return 3;
}

// The low bit tells odd from even for negative totals too: -1 & 1 is 1.
bool layer_hit(int winding, FillRule rule) { return rule == FillRule::NonZero ? winding != 0 : (winding & 1) != 0; }

// The extreme values of one coordinate of a cubic over [0, 1].
std::pair<double, double> cubic_axis_range(double p0, double p1, double p2, double p3) {
  auto eval = [&](double t) {
    const double mt = 1 - t;
    return mt * mt * mt * p0 + 3 * mt * mt * t * p1 + 3 * mt * t * t * p2 + t * t * t * p3;
  };
  double lo = std::min(p0, p3), hi = std::max(p0, p3);
  double roots[2];
  // These are the coefficients of the derivative, whose roots are the turning points. For 0, 10,
  // 10, 0 they are 0, -60 and 30, so the single root is 0.5 and the range becomes 0 to 7.5.
  const int n = solve_quadratic(3 * (-p0 + 3 * p1 - 3 * p2 + p3), 6 * (p0 - 2 * p1 + p2), 3 * (p1 - p0), roots);
  for (int i = 0; i < n; ++i) {
    // The ends are already in lo and hi, and roots outside the interval lie off the drawn curve.
    if (roots[i] > 0 && roots[i] < 1) {
      const double v = eval(roots[i]);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  return {lo, hi};
}

// Converts pixel extents to twips and grows them by half the stroke width on each side. Integer
// division drops the odd twip, so a width of 21 adds 10.
swf::Rectangle widen(double x_min, double x_max, double y_min, double y_max, swf::Twips width) {
  const std::int32_t half = width.value / 2;
  return swf::Rectangle{swf::Twips(wrapping_sub(pixels_to_twips_trunc(x_min).value, half)),
                        swf::Twips(wrapping_add(pixels_to_twips_trunc(x_max).value, half)),
                        swf::Twips(wrapping_sub(pixels_to_twips_trunc(y_min).value, half)),
                        swf::Twips(wrapping_add(pixels_to_twips_trunc(y_max).value, half))};
}

constexpr double CUBIC_HIT_TOLERANCE = 0.01;  // pixels

// Splits in pixels but hands the pieces to visit in twips, in order along the curve, so cubics can
// use the quadratic hit tests.
template <class Visit>
void for_each_cubic_piece(swf::Point pen, const CubicCurveTo& cubic, Visit&& visit) {
  for (const QuadraticF& q : cubic_to_quadratics(to_pixels(pen), to_pixels(cubic.control_a), to_pixels(cubic.control_b),
                                                 to_pixels(cubic.anchor), CUBIC_HIT_TOLERANCE)) {
    visit(to_twips(q.start), to_twips(q.control), to_twips(q.end));
  }
}

}  // namespace

// Returns 1 when the edge crosses the ray with y increasing, -1 with y decreasing. For the edge
// (0, 0) to (0, 10), the point (-5, 5) compares 0 >= -50 and gives 1, while (5, 5) compares 0 >=
// 50 and gives 0. A point exactly on the edge counts as crossed.
int winding_number_line(swf::Point p, swf::Point a, swf::Point b) {
  // Differences of twips need 33 bits, so their products need more than 64.
  using Wide = __int128;
  const Wide px = p.x.value, py = p.y.value, ax = a.x.value, ay = a.y.value, bx = b.x.value, by = b.y.value;
  const Wide lhs = (py - ay) * (bx - ax);
  const Wide rhs = (px - ax) * (by - ay);
  // The y range includes its smaller end and excludes the larger, so a vertex shared by two edges
  // running the same way is counted once. Horizontal edges match neither test.
  if (ay <= py && py < by && lhs >= rhs) return 1;
  if (by <= py && py < ay && lhs <= rhs) return -1;
  return 0;
}

int winding_number_curve(swf::Point p, swf::Point s, swf::Point c, swf::Point e) {
  // Moving the point to the origin turns the ray into the positive x axis. Converting to double
  // before subtracting avoids integer overflow.
  const double sx = double(s.x.value) - p.x.value, sy = double(s.y.value) - p.y.value;
  const double cx = double(c.x.value) - p.x.value, cy = double(c.y.value) - p.y.value;
  const double ex = double(e.x.value) - p.x.value, ey = double(e.y.value) - p.y.value;
  // The curve lies within the hull of its three points, so when they are all above, all below or
  // none to the right, the ray cannot meet it.
  if ((sy < 0 && cy < 0 && ey < 0) || (sy > 0 && cy > 0 && ey > 0) || (sx <= 0 && cx <= 0 && ex <= 0)) return 0;

  const double a = sy - 2 * cy + ey;
  const double b = 2 * (cy - sy);
  const double cc = sy;
  std::optional<double> first, second;
  // The inputs are whole twips, so a is either zero or at least 1 in size. At zero, y is linear in
  // t and has at most one root.
  if (std::abs(a) <= EPSILON) {
    if (b != 0) {
      // first holds the crossing where y falls and second the one where it rises, the same roles
      // that the quadratic formula gives them below. With b = -4 and cc = 2, the root 0.5 goes to
      // first.
      const double root = -cc / b;
      (b < 0 ? first : second) = root;
    }
  } else {
    const double disc = b * b - 4 * a * cc;
    if (disc >= 0) {
      first = (-b - std::sqrt(disc)) / (2 * a);
      second = (-b + std::sqrt(disc)) / (2 * a);
    }
  }
  auto finite = [](const std::optional<double>& t) { return t && std::isfinite(*t); };
  if (!finite(first)) first.reset();
  if (!finite(second)) second.reset();
  if (!first && !second) return 0;

  const double ax = sx - 2 * cx + ex, bx = 2 * (cx - sx);
  auto x_at = [&](double t) { return ax * t * t + bx * t + sx; };
  auto y_at = [&](double t) { return a * t * t + b * t + cc; };
  // When a is 0 this divides by zero and gives an infinity, which fails the range tests below, so
  // the end points supply the extreme instead.
  const double t_e = -b / (2 * a);
  int winding = 0;
  if (a >= 0) {
    const double y_min = (t_e > 0 && t_e < 1) ? y_at(t_e) : std::min(sy, ey);
    if (first && sy > 0 && y_min <= 0 && x_at(*first) > 0) winding += 1;
    if (second && ey > 0 && y_min <= 0 && x_at(*second) > 0) winding -= 1;
  } else {
    const double y_max = (t_e > 0 && t_e < 1) ? y_at(t_e) : std::max(sy, ey);
    if (second && sy <= 0 && y_max > 0 && x_at(*second) > 0) winding -= 1;
    if (first && ey <= 0 && y_max > 0 && x_at(*first) > 0) winding += 1;
  }
  return winding;
}

bool line_stroke_hit(swf::Point p, double h, swf::Point a, swf::Point b) {
  return within_box(p, h, {a, b}) && squared_distance_to_segment(twips_f(p), twips_f(a), twips_f(b)) <= h * h;
}

// Finds the smallest squared distance among both ends and the points where the distance stops
// changing. h and the coordinates are in twips.
bool quadratic_stroke_hit(swf::Point point, double h, swf::Point start, swf::Point control, swf::Point end) {
  if (!within_box(point, h, {start, control, end})) return false;
  const PointF p = twips_f(point), s = twips_f(start), c = twips_f(control), e = twips_f(end);
  const PointF a{c.x - s.x, c.y - s.y};
  const PointF b{(e.x - c.x) - a.x, (e.y - c.y) - a.y};
  const PointF sp{s.x - p.x, s.y - p.y};
  auto dist2 = [&](PointF q) { return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y); };
  // The nearest point may be an end with no stationary point nearby, so the ends are measured
  // first.
  double best = std::min(dist2(s), dist2(e));
  // The curve is s + 2ta + t^2 b. At a nearest interior point, the offset from p is perpendicular
  // to the direction a + tb. Expanding that dot product gives these four coefficients.
  const double a3 = b.x * b.x + b.y * b.y;
  const double a2 = 3 * (a.x * b.x + a.y * b.y);
  const double a1 = (b.x * sp.x + b.y * sp.y) + 2 * (a.x * a.x + a.y * a.y);
  const double a0 = sp.x * a.x + sp.y * a.y;
  double roots[3];
  const int n = solve_cubic(a3, a2, a1, a0, roots);
  for (int i = 0; i < n; ++i) {
    const double t = roots[i];
    // Written as a negation so that a NaN root is skipped as well.
    if (!(t >= 0 && t <= 1)) continue;
    const PointF q{s.x + 2 * t * a.x + t * t * b.x, s.y + 2 * t * a.y + t * t * b.y};
    best = std::min(best, dist2(q));
  }
  return best <= h * h;
}

// A stroke hit returns at once, but a fill is known only when a layer's edges have all been
// summed. That happens at a new style list and after the last record.
bool shape_hit_test(const swf::DefineShape& shape, swf::Point point, const Matrix& stage_to_shape) {
  if (shape.shape_records.empty()) return false;
  // 20 twips make a pixel, so this is one stage pixel measured in shape units, the least width a
  // stroke is tested with.
  const double min_width = 20.0 * axis_scale(stage_to_shape);
  const FillRule rule = shape.flags & swf::ShapeFlag::NON_ZERO_WINDING_RULE ? FillRule::NonZero : FillRule::EvenOdd;
  const std::vector<swf::LineStyle>* line_styles = &shape.styles.line_styles;
  swf::Point pen{};
  int winding = 0;
  bool fill0 = false, fill1 = false;
  std::optional<double> half_width;

  for (const swf::ShapeRecord& record : shape.shape_records) {
    if (const auto* change_box = std::get_if<swf::StyleChange>(&record)) {
      const swf::StyleChangeData& change = **change_box;
      if (change.new_styles) {
        // A hit in one layer is enough. Otherwise the count restarts, so crossings from separate
        // layers do not mix.
        if (layer_hit(winding, rule)) return true;
        winding = 0;
        line_styles = &change.new_styles->line_styles;
      }
      if (change.move_to) pen = *change.move_to;
      if (change.fill_style_0) fill0 = *change.fill_style_0 != 0;
      if (change.fill_style_1) fill1 = *change.fill_style_1 != 0;
      if (change.line_style) {
        const std::uint32_t index = *change.line_style;
        // Index 0 and indexes past the current list both mean that no stroke is tested.
        if (index == 0 || index > line_styles->size()) {
          half_width.reset();
        } else {
          half_width = std::max(min_width, double((*line_styles)[index - 1].width.value)) / 2;
        }
      }
    } else if (const auto* edge = std::get_if<swf::StraightEdge>(&record)) {
      const swf::Point a = pen, b = advance(pen, edge->delta);
      // An edge with fills on both sides is inside the filled area and bounds nothing, so it is
      // skipped. An edge with just fill 0 is passed end first, because it runs the other way
      // around its area.
      if (fill1 && !fill0) winding += winding_number_line(point, a, b);
      if (fill0 && !fill1) winding += winding_number_line(point, b, a);
      if (half_width && line_stroke_hit(point, *half_width, a, b)) return true;
      pen = b;
    } else {
      const auto& curve = std::get<swf::CurvedEdge>(record);
      const swf::Point start = pen, control = advance(pen, curve.control_delta);
      const swf::Point anchor = advance(control, curve.anchor_delta);
      if (fill1 && !fill0) winding += winding_number_curve(point, start, control, anchor);
      if (fill0 && !fill1) winding += winding_number_curve(point, anchor, control, start);
      if (half_width && quadratic_stroke_hit(point, *half_width, start, control, anchor)) return true;
      pen = anchor;
    }
  }
  return layer_hit(winding, rule);
}

bool draw_command_fill_hit_test(std::span<const DrawCommand> commands, FillRule winding_rule, swf::Point point) {
  int winding = 0;
  swf::Point pen{}, start{};
  for (const DrawCommand& command : commands) {
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, MoveTo>) {
            pen = start = c.point;
          } else if constexpr (std::is_same_v<T, LineTo>) {
            winding += winding_number_line(point, pen, c.point);
            pen = c.point;
          } else if constexpr (std::is_same_v<T, QuadraticCurveTo>) {
            winding += winding_number_curve(point, pen, c.control, c.anchor);
            pen = c.anchor;
          } else {
            for_each_cubic_piece(pen, c, [&](swf::Point s, swf::Point q, swf::Point e) {
              winding += winding_number_curve(point, s, q, e);
            });
            pen = c.anchor;
          }
        },
        command);
  }
  // If the last sub-path is open, a straight line back to its starting point closes it for
  // filling.
  if (pen != start) winding += winding_number_line(point, pen, start);
  return layer_hit(winding, winding_rule);
}

bool draw_command_stroke_hit_test(std::span<const DrawCommand> commands, swf::Twips line_width, swf::Point point,
                                  const Matrix& stage_to_shape) {
  // As in shape_hit_test, a stroke is never tested as thinner than one stage pixel.
  const double h = std::max(20.0 * axis_scale(stage_to_shape), double(line_width.value)) / 2;
  swf::Point pen{};
  for (const DrawCommand& command : commands) {
    bool hit = false;
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, MoveTo>) {
            pen = c.point;
          } else if constexpr (std::is_same_v<T, LineTo>) {
            hit = line_stroke_hit(point, h, pen, c.point);
            pen = c.point;
          } else if constexpr (std::is_same_v<T, QuadraticCurveTo>) {
            hit = quadratic_stroke_hit(point, h, pen, c.control, c.anchor);
            pen = c.anchor;
          } else {
            for_each_cubic_piece(pen, c, [&](swf::Point s, swf::Point q, swf::Point e) {
              // Keeps a hit from an earlier piece, which a plain assignment would overwrite with a
              // later miss.
              hit = hit || quadratic_stroke_hit(point, h, s, q, e);
            });
            pen = c.anchor;
          }
        },
        command);
    if (hit) return true;
  }
  return false;
}

swf::Rectangle calculate_shape_bounds(std::span<const swf::ShapeRecord> records) {
  // The limits start inverted, so the first point replaces them all. If no point is ever added
  // they stay inverted, and the result is the invalid rectangle.
  std::int32_t x_min = std::numeric_limits<std::int32_t>::max(), y_min = x_min;
  std::int32_t x_max = std::numeric_limits<std::int32_t>::min(), y_max = x_max;
  auto grow = [&](swf::Point p) {
    x_min = std::min(x_min, p.x.value);
    x_max = std::max(x_max, p.x.value);
    y_min = std::min(y_min, p.y.value);
    y_max = std::max(y_max, p.y.value);
  };
  swf::Point pen{};
  for (const swf::ShapeRecord& record : records) {
    if (const auto* change = std::get_if<swf::StyleChange>(&record)) {
      if ((*change)->move_to) {
        pen = *(*change)->move_to;
        grow(pen);
      }
    } else if (const auto* edge = std::get_if<swf::StraightEdge>(&record)) {
      pen = advance(pen, edge->delta);
      grow(pen);
    } else {
      const auto& curve = std::get<swf::CurvedEdge>(record);
      const swf::Point control = advance(pen, curve.control_delta);
      const swf::Point anchor = advance(control, curve.anchor_delta);
      // A stroke width of zero leaves the box at the curve itself. Adding two opposite corners
      // then covers the whole box.
      const swf::Rectangle box = quadratic_curve_bounds(pen, swf::Twips(0), control, anchor);
      grow({box.x_min, box.y_min});
      grow({box.x_max, box.y_max});
      pen = anchor;
    }
  }
  if (x_max < x_min || y_max < y_min) return invalid_rectangle();
  return swf::Rectangle{swf::Twips(x_min), swf::Twips(x_max), swf::Twips(y_min), swf::Twips(y_max)};
}

swf::Rectangle quadratic_curve_bounds(swf::Point start, swf::Twips stroke_width, swf::Point control, swf::Point end) {
  auto axis = [](double s, double c, double e) {
    double lo = std::min(s, e), hi = std::max(s, e);
    // With the control value between the ends, this axis never turns back and the ends are its
    // extremes.
    if (c < lo || c > hi) {
      // The control lies outside both ends here, so the divisor cannot be zero. For 0, 10, 0, t is
      // -10 / -20 = 0.5 and the extreme is 5.
      const double t = std::clamp((s - c) / (s - 2 * c + e), 0.0, 1.0);
      const double v = (1 - t) * (1 - t) * s + 2 * t * (1 - t) * c + t * t * e;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    return std::pair{lo, hi};
  };
  const PointF s = to_pixels(start), c = to_pixels(control), e = to_pixels(end);
  const auto [x_lo, x_hi] = axis(s.x, c.x, e.x);
  const auto [y_lo, y_hi] = axis(s.y, c.y, e.y);
  return widen(x_lo, x_hi, y_lo, y_hi, stroke_width);
}

swf::Rectangle cubic_curve_bounds(swf::Point start, swf::Twips stroke_width, swf::Point control_a, swf::Point control_b,
                                  swf::Point end) {
  const PointF p0 = to_pixels(start), p1 = to_pixels(control_a), p2 = to_pixels(control_b), p3 = to_pixels(end);
  const auto [x_lo, x_hi] = cubic_axis_range(p0.x, p1.x, p2.x, p3.x);
  const auto [y_lo, y_hi] = cubic_axis_range(p0.y, p1.y, p2.y, p3.y);
  return widen(x_lo, x_hi, y_lo, y_hi, stroke_width);
}

swf::DefineShape glyph_to_shape(const swf::Glyph& glyph) {
  swf::DefineShape shape;
  shape.version = 2;
  shape.id = 0;
  // Bounds that are empty on both axes count as missing and are recomputed from the records.
  // Bounds flat on just one axis are kept.
  const bool usable_bounds = glyph.bounds && !(glyph.bounds->x_min == glyph.bounds->x_max &&
                                               glyph.bounds->y_min == glyph.bounds->y_max);
  shape.shape_bounds = usable_bounds ? *glyph.bounds : calculate_shape_bounds(glyph.shape_records);
  shape.edge_bounds = shape.shape_bounds;
  shape.flags = swf::ShapeFlag::HAS_SCALING_STROKES | swf::ShapeFlag::NON_ZERO_WINDING_RULE;
  // The only style in the list, so index 1 is the one fill index that ShapeConverter keeps.
  shape.styles.fill_styles.push_back(swf::ColorFill{swf::Color{255, 255, 255, 255}});
  shape.shape_records = glyph.shape_records;
  return shape;
}

// Returns at least one piece, ordered from p0 to p3. tolerance is in the same unit as the points.
std::vector<QuadraticF> cubic_to_quadratics(PointF p0, PointF p1, PointF p2, PointF p3, double tolerance) {
  // Enough pieces for any cubic the twips range can hold, and no more.
  constexpr double MAX_PIECES = 4096;
  const double dx = p3.x - 3 * p2.x + 3 * p1.x - p0.x;
  const double dy = p3.y - 3 * p2.y + 3 * p1.y - p0.y;
  // The error of a piece shrinks with the cube of the piece count, hence the sixth root of a
  // squared length. With dx = 30, dy = 0 and tolerance 0.01, the root is about 5.2, so 6 pieces
  // are used.
  double n = std::ceil(std::pow((dx * dx + dy * dy) / (432 * tolerance * tolerance), 1.0 / 6.0));
  // A cubic that is really a quadratic gives 0 here and still needs one piece. The negated test
  // also turns NaN into 1.
  if (!(n >= 1)) n = 1;
  // The cap must come before the cast, since converting an infinite or huge double to an integer
  // is undefined.
  n = std::min(n, MAX_PIECES);
  const auto pieces = static_cast<std::size_t>(n);
  auto eval = [&](double t) {
    const double mt = 1 - t;
    const double a = mt * mt * mt, b = 3 * mt * mt * t, c = 3 * mt * t * t, d = t * t * t;
    return PointF{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
  };
  // The derivative gives each piece's inner control points.
  auto deriv = [&](double t) {
    const double mt = 1 - t;
    return PointF{3 * (mt * mt * (p1.x - p0.x) + 2 * mt * t * (p2.x - p1.x) + t * t * (p3.x - p2.x)),
                  3 * (mt * mt * (p1.y - p0.y) + 2 * mt * t * (p2.y - p1.y) + t * t * (p3.y - p2.y))};
  };
  std::vector<QuadraticF> out;
  out.reserve(pieces);
  const double step = 1.0 / static_cast<double>(pieces);
  for (std::size_t i = 0; i < pieces; ++i) {
    // Setting the last t1 to exactly 1 makes the final piece end on p3 despite rounding in step.
    const double t0 = static_cast<double>(i) * step, t1 = i + 1 == pieces ? 1.0 : t0 + step;
    const PointF q0 = eval(t0), q3 = eval(t1);
    const PointF d0 = deriv(t0), d1 = deriv(t1);
    // A Bezier's inner control points lie a third of the end derivatives away from its ends,
    // scaled by the piece's length in t.
    const double h = (t1 - t0) / 3;
    const PointF q1{q0.x + d0.x * h, q0.y + d0.y * h};
    const PointF q2{q3.x - d1.x * h, q3.y - d1.y * h};
    // The control point is the average of two estimates, (3 * q1 - q0) / 2 from the start and (3 *
    // q2 - q3) / 2 from the end. They agree when the piece is already quadratic.
    out.push_back(
        QuadraticF{q0, {(3 * q1.x - q0.x + 3 * q2.x - q3.x) / 4, (3 * q1.y - q0.y + 3 * q2.y - q3.y) / 4}, q3});
  }
  return out;
}

}  // namespace render::shape_utils
