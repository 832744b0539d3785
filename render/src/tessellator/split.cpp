// The fill tessellator's time grows with the square of the edges its sweep line
// meets at once: a comb of 10,000 teeth takes seconds, one of 40,000 more than a
// minute. A fill with many edges is therefore cut into rectangular cells, each
// holding few edges, and the cells are tessellated one by one.
//
// Cutting a closed contour along a line keeps, for every point strictly on one
// side, the contour's winding number around it: the part on the far side is
// replaced by the chord along the line between where the contour leaves and
// where it comes back, and the loop made of that part and the chord lies
// wholly on the far side. So each cell's contours fill exactly the cell's share
// of the fill under either fill rule, and the cells together fill the whole.
#include <algorithm>
#include <cmath>

#include "geometry.hpp"

namespace render::tessellator {
namespace {

// Contours kept on one side of the line `axis` = `cut` (`high` keeps the side
// of greater coordinates), the rest replaced by chords along the line.
Polyline clip_ring(const Polyline& ring, int axis, float cut, bool high) {
  const auto coord = [axis](const Point2& p) { return axis == 0 ? p.x : p.y; };
  const auto inside = [&](const Point2& p) { return high ? coord(p) >= cut : coord(p) <= cut; };
  const auto crossing = [&](const Point2& a, const Point2& b) {
    const double t = (double(cut) - coord(a)) / (double(coord(b)) - coord(a));
    const double other = axis == 0 ? a.y + t * (double(b.y) - a.y) : a.x + t * (double(b.x) - a.x);
    return axis == 0 ? Point2{cut, static_cast<float>(other)} : Point2{static_cast<float>(other), cut};
  };
  Polyline out;
  out.closed = true;
  const Point2* previous = &ring.points.back();
  bool previous_inside = inside(*previous);
  for (const Point2& p : ring.points) {
    const bool now_inside = inside(p);
    if (now_inside != previous_inside) out.points.push_back(crossing(*previous, p));
    if (now_inside) out.points.push_back(p);
    previous = &p;
    previous_inside = now_inside;
  }
  return out;
}

// The line that halves a cell's points along its wider side; none when the
// points cannot be told apart along either axis.
std::optional<std::pair<int, float>> halving_line(const std::vector<Polyline>& rings) {
  float min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;
  std::size_t count = 0;
  for (const Polyline& ring : rings) {
    for (const Point2& p : ring.points) {
      min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
    count += ring.points.size();
  }
  if (count == 0) return std::nullopt;
  const int axis = (max_x - min_x) >= (max_y - min_y) ? 0 : 1;
  const float low = axis == 0 ? min_x : min_y;
  const float high = axis == 0 ? max_x : max_y;
  if (!(high > low)) return std::nullopt;
  // The median point, so that crowded parts are cut more finely than empty ones;
  // the middle of the cell when the median sits on its border.
  std::vector<float> coords;
  coords.reserve(count);
  for (const Polyline& ring : rings) {
    for (const Point2& p : ring.points) coords.push_back(axis == 0 ? p.x : p.y);
  }
  auto middle = coords.begin() + static_cast<std::ptrdiff_t>(coords.size() / 2);
  std::nth_element(coords.begin(), middle, coords.end());
  float cut = *middle;
  if (!(cut > low && cut < high)) cut = low + (high - low) / 2;
  if (!(cut > low && cut < high)) return std::nullopt;
  return std::pair{axis, cut};
}

}  // namespace

std::size_t fill_edge_count(const std::vector<Polyline>& polylines) {
  std::size_t edges = 0;
  for (const Polyline& line : polylines) {
    if (line.points.size() >= 3) edges += line.points.size();
  }
  return edges;
}

std::vector<std::vector<Polyline>> split_fill(std::vector<Polyline> polylines, const FillLimits& limits) {
  struct Pending {
    std::vector<Polyline> rings;
    int depth = 0;
  };
  std::vector<std::vector<Polyline>> cells;
  std::vector<Pending> pending;
  // Each cut adds points where contours cross the line; past this many points
  // made in all, cells are no longer cut (and too large ones are left out).
  std::size_t points_left = limits.shape_edges * 8;
  std::erase_if(polylines, [](const Polyline& line) { return line.points.size() < 3; });
  pending.push_back(Pending{std::move(polylines), 0});
  while (!pending.empty()) {
    Pending cell = std::move(pending.back());
    pending.pop_back();
    const std::optional<std::pair<int, float>> line = fill_edge_count(cell.rings) > limits.cell_edges &&
                                                              cell.depth < limits.max_split_depth && points_left > 0
                                                          ? halving_line(cell.rings)
                                                          : std::nullopt;
    if (!line) {
      if (!cell.rings.empty()) cells.push_back(std::move(cell.rings));
      continue;
    }
    // The high side is pushed first so that cells come out from low to high.
    for (const bool high : {true, false}) {
      Pending half{{}, cell.depth + 1};
      for (const Polyline& ring : cell.rings) {
        Polyline clipped = clip_ring(ring, line->first, line->second, high);
        points_left -= std::min(points_left, clipped.points.size());
        if (clipped.points.size() >= 3) half.rings.push_back(std::move(clipped));
      }
      pending.push_back(std::move(half));
    }
  }
  return cells;
}

}  // namespace render::tessellator
