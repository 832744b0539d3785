/*
 * Does the bounds arithmetic for copying pixels: one function fits a region to a texture, the
 * other trims a filter result to the part that lands on its destination.
 */
#include "render/gpu/sync_handle.hpp"

#include <algorithm>

namespace render::gpu {

PixelRegion clamp_region(PixelRegion r, std::uint32_t width, std::uint32_t height) {
  r.x_max = std::min(r.x_max, width);
  r.y_max = std::min(r.y_max, height);
  // The minimum is limited by the already clamped maximum, so 120 to 150 on a width of 100 becomes
  // the empty 100 to 100.
  r.x_min = std::min(r.x_min, r.x_max);
  r.y_min = std::min(r.y_min, r.y_max);
  return r;
}

std::optional<FilterCopy> clip_filter_copy(std::uint32_t result_width, std::uint32_t result_height,
                                           std::uint32_t dest_width, std::uint32_t dest_height, std::int32_t dx,
                                           std::int32_t dy) {
  // A negative offset skips source pixels: dx = -5 with a 20 wide result copies 15 from column 5.
  // Negating in 64 bits avoids overflow at the smallest dx.
  const std::int64_t cx = dx < 0 ? -std::int64_t{dx} : 0;
  const std::int64_t cy = dy < 0 ? -std::int64_t{dy} : 0;
  const std::int64_t ox = std::max<std::int64_t>(dx, 0);
  const std::int64_t oy = std::max<std::int64_t>(dy, 0);
  auto span = [](std::int64_t a, std::int64_t b) { return std::max<std::int64_t>(0, std::min(a, b)); };
  const std::int64_t width = span(std::int64_t{result_width} - cx, std::int64_t{dest_width} - ox);
  const std::int64_t height = span(std::int64_t{result_height} - cy, std::int64_t{dest_height} - oy);
  if (width == 0 || height == 0) return std::nullopt;
  return FilterCopy{static_cast<std::uint32_t>(cx),    static_cast<std::uint32_t>(cy),
                    static_cast<std::uint32_t>(ox),    static_cast<std::uint32_t>(oy),
                    static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

}  // namespace render::gpu
