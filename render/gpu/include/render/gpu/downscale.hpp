#pragma once
// Bitmaps larger than the device's texture limit are reduced to fit before they
// are uploaded, keeping their aspect ratio, with a Catmull-Rom filter.
#include <cstdint>
#include <utility>

#include "render/bitmap.hpp"

namespace render::gpu {

// The size w x h becomes within a limit x limit square (each side at least 1).
std::pair<std::uint32_t, std::uint32_t> downscaled_size(std::uint32_t width, std::uint32_t height, std::uint64_t limit);

// Replaces an RGBA bitmap beyond the limit by its resampled form; true when it
// was reduced. Data shorter than its size is a programming error.
bool downscale_to_limit(Bitmap& bitmap, std::uint64_t limit);

// Resamples RGBA pixels with a Catmull-Rom cubic (support radius 2, widened by
// the reduction factor).
std::vector<std::uint8_t> resize_catmull_rom(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                             std::uint32_t height, std::uint32_t new_width, std::uint32_t new_height);

}  // namespace render::gpu
