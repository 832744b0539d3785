/*
 * Creates a zeroed buffer of four bytes per pixel within the side and area limits, computing the
 * area in 64 bits so that large sides cannot wrap to a small product.
 */
#include "morvath/svg/image.hpp"

#include <fmt/format.h>

namespace morvath::svg {

Result<Image> Image::create(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      std::uint64_t{width} * height > kMaxPixels) {
    return std::unexpected(
        Error{ErrorKind::Image, fmt::format("cannot create an image of {}x{} pixels", width, height)});
  }
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.assign(std::size_t{width} * height * 4, 0);
  return image;
}

}  // namespace morvath::svg
