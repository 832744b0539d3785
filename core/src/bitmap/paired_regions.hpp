#pragma once
// The paired clip of the operations that read a rectangle of one store and
// write it at a point of another, and the walk over the two regions it gives.
#include <cstdint>
#include <utility>

#include "core/bitmap/operations.hpp"

namespace kestrune::bitmap::paired {

// The destination and source regions of equal size that both stores really
// have: pixel (i, j) of the source region lands on pixel (i, j) of the
// destination region. Both are empty when nothing overlaps.
struct Regions {
  render::PixelRegion destination;
  render::PixelRegion source;
  bool is_empty() const { return destination.is_empty(); }
};

inline Regions clamp(BitmapDataWrapper destination, BitmapDataWrapper source, operations::Rect rect,
                     operations::Point point) {
  const render::PixelRegion destination_whole = destination.read()->whole();
  const render::PixelRegion source_whole = source.read()->whole();
  const auto [d, s] = render::PixelRegion::clamp_with_intersection(
      point.x, point.y, destination_whole, rect.x, rect.y, source_whole, rect.width, rect.height);
  return {d, s};
}

// Calls `visit(dx, dy, sx, sy)` for each pixel pair, rows from the top, left
// to right: the order that an operation on one store makes visible.
template <class Visit>
void for_each_pixel(const Regions& regions, Visit&& visit) {
  const render::PixelRegion& d = regions.destination;
  const render::PixelRegion& s = regions.source;
  for (std::uint32_t j = 0; j < d.height(); ++j) {
    for (std::uint32_t i = 0; i < d.width(); ++i) visit(d.x_min + i, d.y_min + j, s.x_min + i, s.y_min + j);
  }
}

}  // namespace kestrune::bitmap::paired
