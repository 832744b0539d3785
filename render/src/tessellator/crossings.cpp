// The fill tessellator's time grows with the number of places where a fill's
// edges cross one another: about 15 µs a crossing, and a few thousand long
// edges can cross millions of times. Drawn art rarely crosses itself more than
// a few hundred times, so a fill past the budget is refused before it reaches
// the tessellator rather than holding the frame for minutes.
//
// The count sweeps the edges in order of their left ends, testing only pairs
// whose horizontal extents overlap, and stops as soon as either budget runs out.
#include <algorithm>

#include "geometry.hpp"

namespace render::tessellator {
namespace {

// In the points' own precision, so that the sweep reads half the memory.
struct Edge {
  float x0, y0, x1, y1;  // as given
  float min_x, max_x, min_y, max_y;
};

std::vector<Edge> fill_edges(const std::vector<Polyline>& polylines) {
  std::vector<Edge> edges;
  // A stroke's pieces give hundreds of thousands of edges: the list is sized once.
  edges.reserve(fill_edge_count(polylines));
  for (const Polyline& line : polylines) {
    if (line.points.size() < 3) continue;  // the fill leaves these out too
    const Point2* previous = &line.points.back();
    for (const Point2& p : line.points) {
      if (p.x != previous->x || p.y != previous->y) {
        edges.push_back(Edge{previous->x, previous->y, p.x, p.y, std::min(previous->x, p.x), std::max(previous->x, p.x),
                             std::min(previous->y, p.y), std::max(previous->y, p.y)});
      }
      previous = &p;
    }
  }
  return edges;
}

double side(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Edges that cross in their interiors; touching ends (neighbours in a
// contour) and collinear overlaps are not counted.
bool cross(const Edge& a, const Edge& b) {
  const double s0 = side(a.x0, a.y0, a.x1, a.y1, b.x0, b.y0);
  const double s1 = side(a.x0, a.y0, a.x1, a.y1, b.x1, b.y1);
  if (!(s0 * s1 < 0)) return false;
  const double t0 = side(b.x0, b.y0, b.x1, b.y1, a.x0, a.y0);
  const double t1 = side(b.x0, b.y0, b.x1, b.y1, a.x1, a.y1);
  return t0 * t1 < 0;
}

}  // namespace

bool exceeds_crossing_budget(const std::vector<Polyline>& polylines, const CrossingBudget& budget) {
  std::vector<Edge> edges = fill_edges(polylines);
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.min_x < b.min_x; });
  std::uint64_t tests = 0;
  std::uint64_t crossings = 0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Edge& a = edges[i];
    for (std::size_t j = i + 1; j < edges.size() && edges[j].min_x <= a.max_x; ++j) {
      if (++tests > budget.max_pair_tests) return true;
      const Edge& b = edges[j];
      if (b.max_y < a.min_y || b.min_y > a.max_y) continue;
      if (cross(a, b) && ++crossings > budget.max_crossings) return true;
    }
  }
  return false;
}

}  // namespace render::tessellator
