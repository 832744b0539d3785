/*
 * Checks a captured window image against a stored PNG, or writes that PNG from the image when the
 * environment asks for it. Both paths handle pixels as 32-bit words with red, green and blue in
 * the low three bytes. The comparison stops early on an unreadable file or a size mismatch, and
 * otherwise scans the whole picture so that the failure message can give totals.
 */
#include "golden_picture.hpp"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>

namespace morvath::testing {

::testing::AssertionResult matches_golden(const Image& image, const std::string& path, int tolerance) {
  if (const char* update = std::getenv("OSTREL_UPDATE_GOLDENS"); update != nullptr && std::string(update) == "1") {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(image.width),
                                                          static_cast<int>(image.height));
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (unsigned y = 0; y < image.height; ++y) {
      // The stride is in bytes and may exceed four times the width, so each row is located from
      // it.
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
      for (unsigned x = 0; x < image.width; ++x) {
        auto p = image.at(x, y);
        // Red 1, green 2, blue 3 become 0x010203.
        row[x] = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
      }
    }
    // The pixels were written behind cairo's back, so it must be told before it reads the surface.
    cairo_surface_mark_dirty(surface);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  cairo_surface_t* golden = cairo_image_surface_create_from_png(path.c_str());
  // Frees the surface on every return below; cairo hands back an error surface, not null, when
  // loading fails.
  struct Release {
    cairo_surface_t* surface;
    ~Release() { cairo_surface_destroy(surface); }
  } release{golden};
  if (cairo_surface_status(golden) != CAIRO_STATUS_SUCCESS)
    return ::testing::AssertionFailure() << "cannot read " << path;
  const int width = cairo_image_surface_get_width(golden);
  const int height = cairo_image_surface_get_height(golden);
  // Equal sizes keep the image.at() calls below within the image.
  if (static_cast<unsigned>(width) != image.width || static_cast<unsigned>(height) != image.height) {
    return ::testing::AssertionFailure() << "size " << image.width << "x" << image.height << ", reference " << width
                                         << "x" << height;
  }
  const unsigned char* data = cairo_image_surface_get_data(golden);
  const int stride = cairo_image_surface_get_stride(golden);
  std::size_t different = 0;
  int worst = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const int expected[3] = {static_cast<int>((row[x] >> 16) & 0xFF), static_cast<int>((row[x] >> 8) & 0xFF),
                               static_cast<int>(row[x] & 0xFF)};
      auto actual = image.at(static_cast<unsigned>(x), static_cast<unsigned>(y));
      bool off = false;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(int{actual[c]} - expected[c]);
        worst = std::max(worst, d);
        // The tolerance is inclusive: at 2, a difference of 2 passes and 3 does not. A pixel
        // counts once however many channels are off.
        off = off || d > tolerance;
      }
      different += off ? 1 : 0;
    }
  }
  if (different > 0) {
    return ::testing::AssertionFailure() << different << " pixels differ from " << path << " (worst " << worst << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace morvath::testing
