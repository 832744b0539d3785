#pragma once
// Reading and writing RGBA PNG files for the golden-image tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace render::gpu::testing {

struct PngImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

std::optional<PngImage> read_png(const std::string& path);
bool write_png(const std::string& path, const PngImage& image);

}  // namespace render::gpu::testing
