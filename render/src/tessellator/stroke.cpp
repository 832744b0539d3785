// Strokes: each straight piece of a polyline becomes a quad of the line's
// width; joins fill the outer wedge at each corner (round fan, bevel triangle,
// or a miter clipped at the limit); open ends get butt, square or round caps.
// The pieces overlap on the inner side of corners, which a solid fill hides.
#include <algorithm>
#include <cmath>

#include "geometry.hpp"

namespace render::tessellator {
namespace {

struct Vec {
  double x = 0, y = 0;
  Vec operator+(Vec o) const { return {x + o.x, y + o.y}; }
  Vec operator-(Vec o) const { return {x - o.x, y - o.y}; }
  Vec operator*(double s) const { return {x * s, y * s}; }
  double dot(Vec o) const { return x * o.x + y * o.y; }
  double cross(Vec o) const { return x * o.y - y * o.x; }
  double length() const { return std::hypot(x, y); }
};

constexpr int MAX_ARC_PIECES = 64;

class Stroker {
public:
  Stroker(const StrokeOptions& options, GeometrySink& sink)
      : options_(options), sink_(sink), half_(options.width / 2.0) {}

  bool stroke(const Polyline& line) {
    std::vector<Vec> points;
    points.reserve(line.points.size());
    for (const Point2& p : line.points) {
      const Vec v{p.x, p.y};
      if (points.empty() || (v - points.back()).length() > 1e-6) points.push_back(v);
    }
    bool closed = line.closed;
    if (closed && points.size() > 2 && (points.front() - points.back()).length() <= 1e-6) points.pop_back();
    if (points.size() < 2) return points.empty() || dot(points.front());
    if (points.size() == 2) closed = false;

    const std::size_t segments = closed ? points.size() : points.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      if (!quad(points[i], points[(i + 1) % points.size()])) return false;
    }
    const std::size_t first_join = closed ? 0 : 1;
    const std::size_t last_join = closed ? points.size() : points.size() - 1;
    for (std::size_t i = first_join; i < last_join; ++i) {
      const Vec prev = points[(i + points.size() - 1) % points.size()];
      const Vec at = points[i];
      const Vec next = points[(i + 1) % points.size()];
      if (!join(prev, at, next)) return false;
    }
    if (!closed) {
      if (!cap(points[0], direction(points[1], points[0]), options_.start_cap)) return false;
      const std::size_t n = points.size();
      if (!cap(points[n - 1], direction(points[n - 2], points[n - 1]), options_.end_cap)) return false;
    }
    return true;
  }

private:
  static Vec direction(Vec from, Vec to) {
    const Vec d = to - from;
    const double len = d.length();
    return len > 0 ? d * (1.0 / len) : Vec{1, 0};
  }
  Vec normal(Vec dir) const { return Vec{-dir.y, dir.x} * half_; }

  std::optional<std::uint32_t> vertex(Vec p) {
    return sink_.add_vertex(Point2{static_cast<float>(p.x), static_cast<float>(p.y)});
  }

  bool triangle(Vec a, Vec b, Vec c) {
    const auto ia = vertex(a), ib = vertex(b), ic = vertex(c);
    if (!ia || !ib || !ic) return false;
    sink_.add_triangle(*ia, *ib, *ic);
    return true;
  }

  bool quad(Vec a, Vec b) {
    const Vec n = normal(direction(a, b));
    const auto i0 = vertex(a + n), i1 = vertex(a - n), i2 = vertex(b + n), i3 = vertex(b - n);
    if (!i0 || !i1 || !i2 || !i3) return false;
    sink_.add_triangle(*i0, *i1, *i2);
    sink_.add_triangle(*i2, *i1, *i3);
    return true;
  }

  // A fan around `center` from offset `from` turning by `angle` radians.
  bool arc(Vec center, Vec from, double angle) {
    const double step_limit = 2.0 * std::acos(std::clamp(1.0 - options_.tolerance / half_, -1.0, 1.0));
    int pieces = step_limit > 0 ? static_cast<int>(std::ceil(std::abs(angle) / step_limit)) : MAX_ARC_PIECES;
    pieces = std::clamp(pieces, 1, MAX_ARC_PIECES);
    Vec previous = from;
    for (int i = 1; i <= pieces; ++i) {
      const double t = angle * i / pieces;
      const Vec next{from.x * std::cos(t) - from.y * std::sin(t), from.x * std::sin(t) + from.y * std::cos(t)};
      if (!triangle(center, center + previous, center + next)) return false;
      previous = next;
    }
    return true;
  }

  bool join(Vec prev, Vec at, Vec next) {
    const Vec d0 = direction(prev, at), d1 = direction(at, next);
    const double turn = d0.cross(d1);
    if (std::abs(turn) < 1e-9 && d0.dot(d1) > 0) return true;  // straight on
    // The outer side is the one the path turns away from.
    const double side = turn > 0 ? -1.0 : 1.0;
    const Vec o0 = normal(d0) * side, o1 = normal(d1) * side;
    switch (options_.join) {
      case LineJoin::Bevel: return triangle(at, at + o0, at + o1);
      case LineJoin::Round: {
        const double angle = std::atan2(o0.cross(o1), o0.dot(o1));
        return arc(at, o0, angle);
      }
      case LineJoin::Miter: return miter(at, d0, d1, o0, o1);
    }
    return true;
  }

  bool miter(Vec at, Vec d0, Vec d1, Vec o0, Vec o1) {
    Vec bisector = o0 + o1;
    const double blen = bisector.length();
    bisector = blen > 1e-9 ? bisector * (1.0 / blen) : d0;
    const double cos_half = (o0 * (1.0 / half_)).dot(bisector);
    const double limit = options_.miter_limit * half_;
    if (cos_half > 1e-9 && half_ / cos_half <= limit) {
      const Vec tip = at + bisector * (half_ / cos_half);
      return triangle(at, at + o0, tip) && triangle(at, tip, at + o1);
    }
    // Clipped: the wedge is cut by the line across the bisector at the limit.
    const double along0 = d0.dot(bisector), along1 = d1.dot(bisector);
    const double reach = limit - o0.dot(bisector);
    const Vec c0 = along0 > 1e-9 ? at + o0 + d0 * (reach / along0) : at + o0 + bisector * reach;
    const Vec c1 = along1 < -1e-9 ? at + o1 - d1 * (reach / -along1) : at + o1 + bisector * reach;
    return triangle(at, at + o0, c0) && triangle(at, c0, c1) && triangle(at, c1, at + o1);
  }

  // `dir` points out of the line at its end.
  bool cap(Vec end, Vec dir, LineCap kind) {
    const Vec n = normal(dir);
    switch (kind) {
      case LineCap::Butt: return true;
      case LineCap::Square: {
        const Vec out = dir * half_;
        return triangle(end + n, end - n, end + n + out) && triangle(end + n + out, end - n, end - n + out);
      }
      case LineCap::Round: return arc(end, n, -M_PI);
    }
    return true;
  }

  // A path of one point shows only its caps.
  bool dot(Vec p) {
    if (options_.start_cap == LineCap::Round) return arc(p, Vec{half_, 0}, 2 * M_PI);
    if (options_.start_cap == LineCap::Square) {
      const Vec a{-half_, -half_}, b{half_, -half_}, c{half_, half_}, d{-half_, half_};
      return triangle(p + a, p + b, p + c) && triangle(p + a, p + c, p + d);
    }
    return true;
  }

  const StrokeOptions& options_;
  GeometrySink& sink_;
  double half_;
};

}  // namespace

std::optional<std::string> stroke_polylines(const std::vector<Polyline>& polylines, const StrokeOptions& options,
                                            GeometrySink& sink) {
  Stroker stroker(options, sink);
  for (const Polyline& line : polylines) {
    if (!stroker.stroke(line)) return "too many vertices";
  }
  return std::nullopt;
}

}  // namespace render::tessellator
