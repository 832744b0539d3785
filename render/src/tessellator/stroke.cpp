// Strokes: each straight piece of a polyline becomes a quad of the line's
// width; joins fill the outer wedge at each corner (round fan, bevel triangle,
// or a miter clipped at the limit); open ends get butt, square or round caps.
// The pieces overlap on the inner side of corners and wherever the line
// crosses itself, so they are not drawn as they are: all of them, turned the
// same way round, are filled like any fill (within the shape's budget, cut
// into cells when there are many) with the non-zero rule, which gives their
// union, and no pixel of a half-transparent line is covered twice. A line
// whose pieces cross too often for that is drawn piece by piece.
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

// Each piece is convex, so its points in order fan out from the first.
class Stroker {
public:
  Stroker(const StrokeOptions& options, std::vector<Polyline>& pieces)
      : options_(options), pieces_(pieces), half_(options.width / 2.0) {}

  void stroke(const Polyline& line) {
    std::vector<Vec> points;
    points.reserve(line.points.size());
    for (const Point2& p : line.points) {
      const Vec v{p.x, p.y};
      if (points.empty() || (v - points.back()).length() > 1e-6) points.push_back(v);
    }
    bool closed = line.closed;
    if (closed && points.size() > 2 && (points.front() - points.back()).length() <= 1e-6) points.pop_back();
    if (points.size() < 2) {
      if (!points.empty()) dot(points.front());
      return;
    }
    if (points.size() == 2) closed = false;

    const std::size_t segments = closed ? points.size() : points.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) quad(points[i], points[(i + 1) % points.size()]);
    const std::size_t first_join = closed ? 0 : 1;
    const std::size_t last_join = closed ? points.size() : points.size() - 1;
    for (std::size_t i = first_join; i < last_join; ++i) {
      const Vec prev = points[(i + points.size() - 1) % points.size()];
      const Vec at = points[i];
      const Vec next = points[(i + 1) % points.size()];
      join(prev, at, next);
    }
    if (!closed) {
      cap(points[0], direction(points[1], points[0]), options_.start_cap);
      const std::size_t n = points.size();
      cap(points[n - 1], direction(points[n - 2], points[n - 1]), options_.end_cap);
    }
  }

private:
  static Vec direction(Vec from, Vec to) {
    const Vec d = to - from;
    const double len = d.length();
    return len > 0 ? d * (1.0 / len) : Vec{1, 0};
  }
  Vec normal(Vec dir) const { return Vec{-dir.y, dir.x} * half_; }

  // A convex piece, every one turned the same way round; one without area
  // adds nothing.
  void piece(std::vector<Vec> corners) {
    double area = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) area += corners[i].cross(corners[(i + 1) % corners.size()]);
    if (!(std::abs(area) > 0)) return;
    if (area > 0) std::reverse(corners.begin(), corners.end());
    Polyline out;
    out.closed = true;
    out.points.reserve(corners.size());
    for (const Vec& c : corners) out.points.push_back(Point2{static_cast<float>(c.x), static_cast<float>(c.y)});
    pieces_.push_back(std::move(out));
  }

  void quad(Vec a, Vec b) {
    const Vec n = normal(direction(a, b));
    piece({a + n, b + n, b - n, a - n});
  }

  // The sector around `center` from offset `from` turning by `angle` radians;
  // a whole turn is the disc without its centre.
  void arc(Vec center, Vec from, double angle) {
    const double step_limit = 2.0 * std::acos(std::clamp(1.0 - options_.tolerance / half_, -1.0, 1.0));
    int pieces = step_limit > 0 ? static_cast<int>(std::ceil(std::abs(angle) / step_limit)) : MAX_ARC_PIECES;
    pieces = std::clamp(pieces, 1, MAX_ARC_PIECES);
    const bool whole = std::abs(angle) >= 2 * M_PI - 1e-9;
    std::vector<Vec> corners;
    corners.reserve(static_cast<std::size_t>(pieces) + 2);
    if (!whole) corners.push_back(center);
    for (int i = 0; i <= (whole ? pieces - 1 : pieces); ++i) {
      const double t = angle * i / pieces;
      corners.push_back(center +
                        Vec{from.x * std::cos(t) - from.y * std::sin(t), from.x * std::sin(t) + from.y * std::cos(t)});
    }
    piece(std::move(corners));
  }

  void join(Vec prev, Vec at, Vec next) {
    const Vec d0 = direction(prev, at), d1 = direction(at, next);
    const double turn = d0.cross(d1);
    if (std::abs(turn) < 1e-9 && d0.dot(d1) > 0) return;  // straight on
    // The outer side is the one the path turns away from.
    const double side = turn > 0 ? -1.0 : 1.0;
    const Vec o0 = normal(d0) * side, o1 = normal(d1) * side;
    switch (options_.join) {
      case LineJoin::Bevel: piece({at, at + o0, at + o1}); return;
      case LineJoin::Round: arc(at, o0, std::atan2(o0.cross(o1), o0.dot(o1))); return;
      case LineJoin::Miter: miter(at, d0, d1, o0, o1); return;
    }
  }

  void miter(Vec at, Vec d0, Vec d1, Vec o0, Vec o1) {
    Vec bisector = o0 + o1;
    const double blen = bisector.length();
    bisector = blen > 1e-9 ? bisector * (1.0 / blen) : d0;
    const double cos_half = (o0 * (1.0 / half_)).dot(bisector);
    const double limit = options_.miter_limit * half_;
    if (cos_half > 1e-9 && half_ / cos_half <= limit) {
      piece({at, at + o0, at + bisector * (half_ / cos_half), at + o1});
      return;
    }
    // Clipped: the wedge is cut by the line across the bisector at the limit.
    const double along0 = d0.dot(bisector), along1 = d1.dot(bisector);
    const double reach = limit - o0.dot(bisector);
    const Vec c0 = along0 > 1e-9 ? at + o0 + d0 * (reach / along0) : at + o0 + bisector * reach;
    const Vec c1 = along1 < -1e-9 ? at + o1 - d1 * (reach / -along1) : at + o1 + bisector * reach;
    piece({at, at + o0, c0, c1, at + o1});
  }

  // `dir` points out of the line at its end.
  void cap(Vec end, Vec dir, LineCap kind) {
    const Vec n = normal(dir);
    switch (kind) {
      case LineCap::Butt: return;
      case LineCap::Square: {
        const Vec out = dir * half_;
        piece({end + n, end + n + out, end - n + out, end - n});
        return;
      }
      case LineCap::Round: arc(end, n, -M_PI); return;
    }
  }

  // A path of one point shows only its caps.
  void dot(Vec p) {
    if (options_.start_cap == LineCap::Round) arc(p, Vec{half_, 0}, 2 * M_PI);
    if (options_.start_cap == LineCap::Square)
      piece({p + Vec{-half_, -half_}, p + Vec{half_, -half_}, p + Vec{half_, half_}, p + Vec{-half_, half_}});
  }

  const StrokeOptions& options_;
  std::vector<Polyline>& pieces_;
  double half_;
};

}  // namespace

std::vector<Polyline> stroke_pieces(const std::vector<Polyline>& polylines, const StrokeOptions& options) {
  std::vector<Polyline> pieces;
  Stroker stroker(options, pieces);
  for (const Polyline& line : polylines) stroker.stroke(line);
  return pieces;
}

std::optional<std::string> draw_pieces(const std::vector<Polyline>& pieces, GeometrySink& sink) {
  for (const Polyline& piece : pieces) {
    std::vector<std::uint32_t> ids;
    ids.reserve(piece.points.size());
    for (const Point2& p : piece.points) {
      const auto id = sink.add_vertex(p);
      if (!id) return "too many vertices";
      ids.push_back(*id);
    }
    for (std::size_t i = 2; i < ids.size(); ++i) sink.add_triangle(ids[0], ids[i - 1], ids[i]);
  }
  return std::nullopt;
}

}  // namespace render::tessellator
