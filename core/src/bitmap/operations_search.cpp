// The colour-bounds search and the three hit tests.
#include <algorithm>

#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"
#include "access.hpp"

namespace kestrune::bitmap::operations {

// Finds the smallest rectangle around the pixels that match, or around those that don't when
// find_colour is false.
Rect color_bounds_rect(BitmapContext& context, BitmapDataWrapper target, bool find_colour, std::uint32_t mask,
                       std::uint32_t colour) {
  const auto data = access::read_whole(context, target);
  // The colour goes through the same conversion as a stored pixel, so both sides compare in
  // premultiplied form. It is not masked itself: a bit set here but clear in mask keeps every
  // pixel from matching.
  const std::uint32_t wanted = premultiplied_argb(store_argb(colour, data->transparent()));
  // In an opaque store the alpha bits always take part, whatever mask the caller gave.
  if (!data->transparent()) mask |= 0xFF000000u;
  // Only the extremes matter, so the scan's order cannot show; rows keep it
  // in the order of memory.
  std::uint32_t min_x = data->width(), min_y = data->height(), max_x = 0, max_y = 0;
  bool found = false;
  for (std::uint32_t y = 0; y < data->height(); ++y) {
    for (std::uint32_t x = 0; x < data->width(); ++x) {
      // Skips a pixel whose match result is not the one asked for, which serves both searches with
      // one test.
      if (((premultiplied_argb(data->pixel(x, y)) & mask) == wanted) != find_colour) continue;
      found = true;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  // With no pixel found the extremes still hold their starting values and mean nothing, so a
  // default Rect is returned.
  if (!found) return {};
  // The extremes are inclusive, hence the + 1: columns 2 to 5 make a width of 4.
  return Rect{static_cast<std::int32_t>(min_x), static_cast<std::int32_t>(min_y),
              static_cast<std::int32_t>(max_x - min_x + 1), static_cast<std::int32_t>(max_y - min_y + 1)};
}

bool hit_test_point(BitmapContext& context, BitmapDataWrapper target, std::uint32_t alpha_threshold, std::int32_t x,
                    std::int32_t y) {
  // Tested before the casts, which would turn a negative coordinate into a huge unsigned one.
  if (x < 0 || y < 0) return false;
  const auto ux = static_cast<std::uint32_t>(x);
  const auto uy = static_cast<std::uint32_t>(y);
  if (!target.read()->contains(ux, uy)) return false;
  const auto data = access::read_region(context, target, render::PixelRegion::for_pixel(ux, uy));
  // A fully transparent pixel never hits a point.
  const std::uint32_t threshold = std::max<std::uint32_t>(alpha_threshold & 0xFF, 1);
  // Only the low byte of the threshold counts, so 256 becomes 0 and is then raised to 1.
  return alpha_of(data->pixel(ux, uy)) >= threshold;
}

// Stops at the first pixel in the clipped rectangle that reaches the threshold; a rectangle
// outside the bitmap never hits.
bool hit_test_rectangle(BitmapContext& context, BitmapDataWrapper target, std::uint32_t alpha_threshold, Rect rect) {
  render::PixelRegion region = render::PixelRegion::from_rect_clamped(rect.x, rect.y, rect.width, rect.height);
  region.clamp(target.read()->width(), target.read()->height());
  if (region.is_empty()) return false;
  const auto data = access::read_region(context, target, region);
  // Unlike in hit_test_point, 0 is not raised to 1, so with it any overlap with the bitmap is a
  // hit, even on fully transparent pixels.
  const std::uint32_t threshold = alpha_threshold & 0xFF;
  for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
    for (std::uint32_t x = region.x_min; x < region.x_max; ++x) {
      if (alpha_of(data->pixel(x, y)) >= threshold) return true;
    }
  }
  return false;
}

// Works out the area the two placed bitmaps share, then looks there for a position where both
// pixels reach their own thresholds.
bool hit_test_bitmapdata(BitmapContext& context, BitmapDataWrapper target, std::int32_t x, std::int32_t y,
                         std::uint32_t threshold, BitmapDataWrapper other, std::int32_t other_x,
                         std::int32_t other_y, std::uint32_t other_threshold) {
  struct Axis {
    std::int64_t first = 0;
    std::int64_t other_first = 0;
    std::int64_t count = 0;
  };
  // Offset is where the other bitmap starts, relative to the target. For sizes 10 and 6, offset 7
  // gives first 7, other_first 0 and count 3; offset -4 gives 0, 4 and 2. Offset 12 gives count
  // -2, meaning no overlap.
  const auto overlap = [](std::int64_t offset, std::int64_t size, std::int64_t other_size) {
    const Axis axis{std::max<std::int64_t>(offset, 0), std::max<std::int64_t>(-offset, 0), 0};
    return Axis{axis.first, axis.other_first, std::min(size - axis.first, other_size - axis.other_first)};
  };
  Axis columns, rows;
  {
    const auto a = target.read();
    const auto b = other.read();
    // Subtracted in 64 bits, because two 32-bit positions can differ by more than 32 bits hold.
    columns = overlap(std::int64_t{other_x} - x, a->width(), b->width());
    rows = overlap(std::int64_t{other_y} - y, a->height(), b->height());
  }
  if (columns.count <= 0 || rows.count <= 0) return false;
  const auto region_of = [&](std::int64_t first_x, std::int64_t first_y) {
    // The casts lose nothing, since a positive count puts both ends of the range inside the
    // bitmap.
    return render::PixelRegion{static_cast<std::uint32_t>(first_x), static_cast<std::uint32_t>(first_y),
                               static_cast<std::uint32_t>(first_x + columns.count),
                               static_cast<std::uint32_t>(first_y + rows.count)};
  };
  const render::PixelRegion a_region = region_of(columns.first, rows.first);
  const render::PixelRegion b_region = region_of(columns.other_first, rows.other_first);
  // Both regions are synced before either bitmap is held for reading, so no read is open during a
  // sync, even if the two are the same bitmap.
  access::sync_region(context, target, a_region);
  access::sync_region(context, other, b_region);
  const auto a = target.read();
  const auto b = other.read();
  const std::uint32_t a_threshold = threshold & 0xFF;
  const std::uint32_t b_threshold = other_threshold & 0xFF;
  for (std::int64_t j = 0; j < rows.count; ++j) {
    for (std::int64_t i = 0; i < columns.count; ++i) {
      const auto ax = static_cast<std::uint32_t>(a_region.x_min + i);
      const auto ay = static_cast<std::uint32_t>(a_region.y_min + j);
      const auto bx = static_cast<std::uint32_t>(b_region.x_min + i);
      const auto by = static_cast<std::uint32_t>(b_region.y_min + j);
      // Both regions have the same size, so one pair of offsets addresses the same place in each.
      // A threshold of 0 is met by every pixel of its bitmap.
      if (alpha_of(a->pixel(ax, ay)) >= a_threshold && alpha_of(b->pixel(bx, by)) >= b_threshold) return true;
    }
  }
  return false;
}

}  // namespace kestrune::bitmap::operations
