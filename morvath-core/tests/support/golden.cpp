/*
 * Loads test files and compares drawn images with reference PNGs through cairo. A comparison
 * either writes the image as the new reference or reads the stored one and goes through it pixel
 * by pixel. Images hold separate RGBA bytes and cairo holds 32-bit ARGB words, so one direction
 * packs the channels and the other unpacks them. Both sides are premultiplied, so no colour
 * arithmetic is needed before the bytes are compared.
 */
#include "support/golden.hpp"

#include <cairo.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include "base/testing/paths.hpp"

namespace morvath::svg::testing {

std::string data_path(std::string_view name) { return fmt::format("{}/{}", OSTREL_TEST_DATA_DIR, name); }

namespace {

// Binary mode keeps line endings as they are in the file. A file that cannot be opened gives an
// empty string, not an error.
std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Images are premultiplied RGBA bytes; cairo's ARGB32 is premultiplied too.
cairo_surface_t* to_surface(const Image& image) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width),
                                                        static_cast<int>(image.height));
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    // The stride is in bytes and may be larger than width * 4, so each row is found from it and
    // not by counting pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixel(x, y);
      // Alpha goes into the top byte: the bytes 10, 20, 30, ff (hex) become ff102030. Cairo
      // defines the pixel as a native 32-bit word, so shifts give the right layout on any byte
      // order.
      row[x] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
  }
  // Cairo has to be told that the pixels were written behind its back before it uses the surface
  // again.
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

std::string read_file(std::string_view name) { return read_whole(data_path(name)); }

std::string read_source_file(std::string_view path) {
  return read_whole(fmt::format("{}/{}", OSTREL_SOURCE_DIR, path));
}

::testing::AssertionResult matches_golden(const Image& image, std::string_view name, int tolerance) {
  std::string path = data_path(name);
  const char* update = std::getenv("OSTREL_UPDATE_GOLDENS");
  // Only the exact value 1 writes references; a variable that is set to something else still
  // compares.
  if (update != nullptr && std::string_view(update) == "1") {
    cairo_surface_t* surface = to_surface(image);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess() << "wrote " << path;
  }
  cairo_surface_t* golden = cairo_image_surface_create_from_png(path.c_str());
  // Frees the surface on each of the returns below. Cairo gives back an error surface and not null
  // when the file cannot be read, so destroying it is valid then too.
  struct Release {
    cairo_surface_t* s;
    ~Release() { cairo_surface_destroy(s); }
  } release{golden};
  if (cairo_surface_status(golden) != CAIRO_STATUS_SUCCESS)
    return ::testing::AssertionFailure() << "cannot read " << path;
  int width = cairo_image_surface_get_width(golden);
  int height = cairo_image_surface_get_height(golden);
  // Checked first, because the loops below use the reference's size to index the image.
  if (static_cast<std::uint32_t>(width) != image.width || static_cast<std::uint32_t>(height) != image.height) {
    return ::testing::AssertionFailure() << "size " << image.width << "x" << image.height << ", reference " << width
                                         << "x" << height;
  }
  const unsigned char* data = cairo_image_surface_get_data(golden);
  int stride = cairo_image_surface_get_stride(golden);
  int worst = 0;
  std::size_t different = 0;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      std::uint32_t argb = row[x];
      // Undoes the packing of to_surface: the word ff102030 gives 10, 20, 30, ff again, in the
      // image's channel order.
      const std::uint8_t expected[4] = {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                                        static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
      const std::uint8_t* actual = image.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      bool off = false;
      for (int c = 0; c < 4; ++c) {
        int d = std::abs(int{actual[c]} - int{expected[c]});
        // Taken over all channels, including those within the tolerance, but reported only on
        // failure.
        worst = std::max(worst, d);
        off = off || d > tolerance;
      }
      // A pixel counts once however many channels are off. With a tolerance of 8, differences of
      // 3, 9, 12 and 0 add one pixel and make the worst value 12; a difference of exactly 8 would
      // pass.
      different += off ? 1 : 0;
    }
  }
  if (different > 0) {
    return ::testing::AssertionFailure() << different << " pixels differ from " << name << " by more than " << tolerance
                                         << " (worst " << worst << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace morvath::svg::testing
