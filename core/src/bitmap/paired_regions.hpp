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

// Calls `visit(destination row, source row, width)` for each row pair from
// the top. The rows may be of one store; a visitor that goes left to right
// then reads what it already wrote, as the pixel order requires.
template <class Visit>
void for_each_row(BitmapData& to, const BitmapData& from, const Regions& regions, Visit&& visit) {
  const render::PixelRegion& d = regions.destination;
  const render::PixelRegion& s = regions.source;
  std::uint32_t* out = to.pixels_mut().data();
  const std::uint32_t* in = from.pixels().data();
  for (std::uint32_t j = 0; j < d.height(); ++j) {
    visit(out + std::size_t{d.y_min + j} * to.width() + d.x_min, in + std::size_t{s.y_min + j} * from.width() + s.x_min,
          d.width());
  }
}

}  // namespace kestrune::bitmap::paired
