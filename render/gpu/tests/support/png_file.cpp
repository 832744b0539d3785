/*
 * Reads and writes whole PNG files through libpng's simplified API, as 8-bit RGBA in rows without
 * padding.
 */
#include "png_file.hpp"

#include <png.h>

#include <cstring>

namespace render::gpu::testing {

std::optional<PngImage> read_png(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Set between the two read calls, so libpng converts whatever the file holds to RGBA, and before
  // PNG_IMAGE_SIZE, which depends on it.
  image.format = PNG_FORMAT_RGBA;
  PngImage out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

bool write_png(const std::string& path, const PngImage& source) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = source.width;
  image.height = source.height;
  image.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means tightly packed rows.
  return png_image_write_to_file(&image, path.c_str(), 0, source.rgba.data(), 0, nullptr) != 0;
}

}  // namespace render::gpu::testing
