#pragma once
// The CPU images that SVG faces rasterise once and hand to the GPU.
#include <cstdint>
#include <string>
#include <vector>

#include "morvath/error.hpp"

namespace morvath::svg {

// RGBA with 8-bit channels, premultiplied by alpha, rows from the top, no padding.
struct Image {
  // Sides beyond the GPU's texture limits, or images of more than 256 MiB, are
  // refused rather than allocated: a face's size comes from the user's file.
  static constexpr std::uint32_t kMaxSide = 16384;
  static constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 26;

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;

  // A fully transparent image; an error for a side of 0 or beyond the limits.
  [[nodiscard]] static Result<Image> create(std::uint32_t width, std::uint32_t height);

  const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
    return &pixels[(std::size_t{y} * width + x) * 4];
  }
};

}  // namespace morvath::svg
