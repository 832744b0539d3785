#pragma once
// PixelRegion: the rectangle of a bitmap that an operation changes or reads
// back, in pixels, maxima exclusive. Scripts hand in rectangles of any sign and
// size, so every constructor clips: negative coordinates become 0 and sums
// saturate instead of wrapping.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace render {

struct PixelRegion {
  std::uint32_t x_min = 0;
  std::uint32_t y_min = 0;
  std::uint32_t x_max = 0;
  std::uint32_t y_max = 0;
  bool operator==(const PixelRegion&) const = default;

  static constexpr PixelRegion for_whole_size(std::uint32_t width, std::uint32_t height) {
    return {0, 0, width, height};
  }
  static constexpr PixelRegion for_pixel(std::uint32_t x, std::uint32_t y) {
    return {x, y, sat_inc(x), sat_inc(y)};
  }

  // A signed rectangle (x, y, width, height): per axis from the smaller to the
  // larger of x and x + width, so a negative width counts back from x.
  static constexpr PixelRegion from_rect_clamped(std::int32_t x, std::int32_t y, std::int32_t width,
                                                 std::int32_t height) {
    const auto axis = [](std::int32_t start, std::int32_t extent) {
      const std::int64_t end = std::clamp<std::int64_t>(std::int64_t{start} + extent,
                                                        std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max());
      return std::pair{clamp_unsigned(std::min<std::int64_t>(start, end)),
                       clamp_unsigned(std::max<std::int64_t>(start, end))};
    };
    const auto [x0, x1] = axis(x, width);
    const auto [y0, y1] = axis(y, height);
    return {x0, y0, x1, y1};
  }

  // The smallest region holding both pixels.
  static constexpr PixelRegion encompassing_pixels(std::uint32_t ax, std::uint32_t ay, std::uint32_t bx,
                                                   std::uint32_t by) {
    return {std::min(ax, bx), std::min(ay, by), sat_inc(std::max(ax, bx)), sat_inc(std::max(ay, by))};
  }
  static constexpr PixelRegion encompassing_pixels_i32(std::int32_t ax, std::int32_t ay, std::int32_t bx,
                                                       std::int32_t by) {
    return encompassing_pixels(clamp_unsigned(ax), clamp_unsigned(ay), clamp_unsigned(bx), clamp_unsigned(by));
  }

  constexpr std::uint32_t width() const { return x_max - x_min; }
  constexpr std::uint32_t height() const { return y_max - y_min; }
  constexpr bool is_empty() const { return x_min == x_max || y_min == y_max; }

  // Cuts the region to a bitmap of this size.
  constexpr void clamp(std::uint32_t width, std::uint32_t height) {
    x_min = std::min(x_min, width);
    x_max = std::min(x_max, width);
    y_min = std::min(y_min, height);
    y_max = std::min(y_max, height);
  }
  // Grows the region to hold `other` (`union` in the region vocabulary).
  constexpr void union_with(const PixelRegion& other) {
    x_min = std::min(x_min, other.x_min);
    y_min = std::min(y_min, other.y_min);
    x_max = std::max(x_max, other.x_max);
    y_max = std::max(y_max, other.y_max);
  }
  // Grows the region to hold pixel (x, y).
  constexpr void encompass(std::uint32_t x, std::uint32_t y) {
    x_min = std::min(x_min, x);
    y_min = std::min(y_min, y);
    x_max = std::max(x_max, sat_inc(x));
    y_max = std::max(y_max, sat_inc(y));
  }
  // Whether the regions overlap or share an edge.
  constexpr bool touches(const PixelRegion& other) const {
    return x_min <= other.x_max && x_max >= other.x_min && y_min <= other.y_max && y_max >= other.y_min;
  }

  // For an operation that reads a (width x height) rectangle of a source at
  // (source_x, source_y) and writes it at (dest_x, dest_y): the parts of the
  // destination and source regions both stores really have, such that pixel
  // (i, j) of the source result lands on pixel (i, j) of the destination
  // result. Both are empty when nothing overlaps. Worked in 64 bits, so
  // points and sizes near the 32-bit limits cannot wrap.
  static constexpr std::pair<PixelRegion, PixelRegion> clamp_with_intersection(
      std::int32_t dest_x, std::int32_t dest_y, const PixelRegion& dest, std::int32_t source_x,
      std::int32_t source_y, const PixelRegion& source, std::int32_t width, std::int32_t height) {
    const auto axis = [](std::int64_t size, std::int64_t d_min, std::int64_t d_max, std::int64_t d,
                         std::int64_t s_min, std::int64_t s_max, std::int64_t s) {
      const std::int64_t low = std::max({std::min<std::int64_t>(size, 0), d_min - d, s_min - s});
      const std::int64_t high = std::min({size, d_max - d, s_max - s});
      return std::pair{low, high};
    };
    const auto [x_low, x_high] = axis(width, dest.x_min, dest.x_max, dest_x, source.x_min, source.x_max, source_x);
    const auto [y_low, y_high] =
        axis(height, dest.y_min, dest.y_max, dest_y, source.y_min, source.y_max, source_y);
    if (x_high <= x_low || y_high <= y_low) return {PixelRegion{}, PixelRegion{}};
    const auto at = [&](std::int64_t px, std::int64_t py) {
      return PixelRegion{clamp_unsigned(x_low + px), clamp_unsigned(y_low + py), clamp_unsigned(x_high + px),
                         clamp_unsigned(y_high + py)};
    };
    return {at(dest_x, dest_y), at(source_x, source_y)};
  }

private:
  static constexpr std::uint32_t sat_inc(std::uint32_t v) {
    return v == std::numeric_limits<std::uint32_t>::max() ? v : v + 1;
  }
  static constexpr std::uint32_t clamp_unsigned(std::int64_t v) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::uint32_t>::max()));
  }
};

}  // namespace render
