// Paths to polylines in pixels. Curves are cut into straight pieces no further
// than the tolerance from the curve, with a fixed cap on pieces per curve.
#include <algorithm>
#include <cmath>

#include "geometry.hpp"

namespace render::tessellator {
namespace {

constexpr int MAX_PIECES_PER_CURVE = 1024;
// Points one path may flatten into before its curves are cut more coarsely.
// The fill tessellator's time grows with the crossings of its edges, so a
// path of many long, crossing curves (hostile or zoomed far in) could take
// seconds; no frame needs that many pieces from one path.
constexpr std::size_t MAX_PATH_POINTS = 4096;
constexpr int MAX_COARSER_PASSES = 3;

std::size_t point_count(const std::vector<Polyline>& lines) {
  std::size_t count = 0;
  for (const Polyline& line : lines) count += line.points.size();
  return count;
}

Point2 to_pixels(swf::Point p) {
  return Point2{static_cast<float>(p.x.value / 20.0), static_cast<float>(p.y.value / 20.0)};
}

int pieces_for(double second_difference, float tolerance) {
  // A chord of a curve whose second derivative is at most D strays D h^2 / 8.
  const double n = std::ceil(std::sqrt(second_difference / (8.0 * tolerance)));
  if (!(n >= 1)) return 1;
  return static_cast<int>(std::min<double>(n, MAX_PIECES_PER_CURVE));
}

class Flattener {
public:
  Flattener(float tolerance, bool close_all, bool close_last)
      : tolerance_(tolerance), close_all_(close_all), close_last_(close_last) {}

  std::vector<Polyline> run(const std::vector<DrawCommand>& commands) {
    for (const DrawCommand& command : commands) {
      if (const auto* move = std::get_if<MoveTo>(&command)) {
        end_subpath(close_all_);
        pen_ = to_pixels(move->point);
      } else if (const auto* line = std::get_if<LineTo>(&command)) {
        begin_if_needed();
        pen_ = to_pixels(line->point);
        current_.points.push_back(pen_);
      } else if (const auto* quad = std::get_if<QuadraticCurveTo>(&command)) {
        begin_if_needed();
        quadratic(to_pixels(quad->control), to_pixels(quad->anchor));
      } else if (const auto* cubic = std::get_if<CubicCurveTo>(&command)) {
        begin_if_needed();
        cubic_to(to_pixels(cubic->control_a), to_pixels(cubic->control_b), to_pixels(cubic->anchor));
      }
    }
    end_subpath(close_all_ || close_last_);
    return std::move(out_);
  }

private:
  void begin_if_needed() {
    if (open_) return;
    open_ = true;
    current_.points.clear();
    current_.points.push_back(pen_);
  }

  void end_subpath(bool closed) {
    if (!open_) return;
    open_ = false;
    current_.closed = closed;
    out_.push_back(std::move(current_));
    current_ = Polyline{};
  }

  void quadratic(Point2 c, Point2 e) {
    const Point2 s = pen_;
    const double dd = std::hypot(double(s.x) - 2.0 * c.x + e.x, double(s.y) - 2.0 * c.y + e.y) * 2.0;
    const int n = pieces_for(dd, tolerance_);
    for (int i = 1; i <= n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n);
      const float mt = 1 - t;
      current_.points.push_back(
          Point2{mt * mt * s.x + 2 * mt * t * c.x + t * t * e.x, mt * mt * s.y + 2 * mt * t * c.y + t * t * e.y});
    }
    current_.points.back() = e;
    pen_ = e;
  }

  void cubic_to(Point2 c1, Point2 c2, Point2 e) {
    const Point2 s = pen_;
    const double d1 = std::hypot(double(s.x) - 2.0 * c1.x + c2.x, double(s.y) - 2.0 * c1.y + c2.y);
    const double d2 = std::hypot(double(c1.x) - 2.0 * c2.x + e.x, double(c1.y) - 2.0 * c2.y + e.y);
    const int n = pieces_for(6.0 * std::max(d1, d2), tolerance_);
    for (int i = 1; i <= n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n);
      const float mt = 1 - t;
      const float a = mt * mt * mt, b = 3 * mt * mt * t, c = 3 * mt * t * t, d = t * t * t;
      current_.points.push_back(
          Point2{a * s.x + b * c1.x + c * c2.x + d * e.x, a * s.y + b * c1.y + c * c2.y + d * e.y});
    }
    current_.points.back() = e;
    pen_ = e;
  }

  float tolerance_;
  bool close_all_;
  bool close_last_;
  bool open_ = false;
  Point2 pen_{};
  Polyline current_;
  std::vector<Polyline> out_;
};

}  // namespace

std::vector<Polyline> flatten_path(const std::vector<DrawCommand>& commands, float tolerance, bool close_all,
                                   bool close_last) {
  std::vector<Polyline> lines = Flattener(tolerance, close_all, close_last).run(commands);
  std::size_t points = point_count(lines);
  for (int pass = 0; points > MAX_PATH_POINTS && pass < MAX_COARSER_PASSES; ++pass) {
    // A curve's pieces shrink with the square root of the tolerance.
    const double ratio = static_cast<double>(points) / static_cast<double>(MAX_PATH_POINTS);
    tolerance = static_cast<float>(std::min<double>(tolerance * ratio * ratio * 1.5, 1e30));
    std::vector<Polyline> coarser = Flattener(tolerance, close_all, close_last).run(commands);
    const std::size_t coarser_points = point_count(coarser);
    if (coarser_points >= points) break;  // straight segments only: nothing to gain
    lines = std::move(coarser);
    points = coarser_points;
  }
  return lines;
}

std::optional<std::uint32_t> GeometrySink::add_vertex(Point2 p) {
  if (vertices.size() >= 0xFFFFFFFFu - 1) return std::nullopt;
  vertices.push_back(Vertex{p.x, p.y, color});
  return static_cast<std::uint32_t>(vertices.size() - 1);
}

void GeometrySink::add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

}  // namespace render::tessellator
