/*
 * Packs colours into four bytes a pixel, alpha or padding first, and compresses them as one zlib
 * stream, stopping at the first colour the version cannot hold.
 */
#include "lossless_pixels.hpp"

#include <zlib.h>

namespace swfasm {

namespace {

// Adding 127 rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100. The result never exceeds
// alpha.
std::uint8_t premultiplied(std::uint8_t channel, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((unsigned{channel} * alpha + 127) / 255);
}

}  // namespace

Result<std::vector<std::uint8_t>> lossless_pixels(std::span<const swf::Color> pixels, std::uint8_t version) {
  std::vector<std::uint8_t> packed;
  packed.reserve(pixels.size() * 4);
  for (const swf::Color& c : pixels) {
    if (version == 1) {
      if (c.a != 255) return std::unexpected(std::string("a version 1 bitmap has no alpha"));
      packed.insert(packed.end(), {0xFF, c.r, c.g, c.b});
    } else {
      packed.insert(packed.end(), {c.a, premultiplied(c.r, c.a), premultiplied(c.g, c.a), premultiplied(c.b, c.a)});
    }
  }
  // The worst-case size; compress2 then sets length to the real one.
  uLongf length = compressBound(static_cast<uLong>(packed.size()));
  std::vector<std::uint8_t> compressed(length);
  if (compress2(compressed.data(), &length, packed.data(), static_cast<uLong>(packed.size()), Z_BEST_COMPRESSION) !=
      Z_OK)
    return std::unexpected(std::string("the bitmap's pixels could not be compressed"));
  compressed.resize(length);
  return compressed;
}

}  // namespace swfasm
