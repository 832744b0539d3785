#pragma once
// The image codecs behind decode_define_bits_jpeg, each over its library.
#include <cstdint>
#include <span>

#include "base/result.hpp"
#include "render/bitmap.hpp"
#include "render/error.hpp"
#include "render/utils.hpp"

namespace render::utils::codecs {

// An Rgb bitmap; the data must already have gone through prepare_jpeg_data.
base::Result<Bitmap, Error> decode_jpeg(std::span<const std::uint8_t> data);
base::Result<ImageDimensions, Error> jpeg_dimensions(std::span<const std::uint8_t> data);

base::Result<Bitmap, Error> decode_png(std::span<const std::uint8_t> data);
base::Result<ImageDimensions, Error> png_dimensions(std::span<const std::uint8_t> data);

// The first frame, premultiplied.
base::Result<Bitmap, Error> decode_gif(std::span<const std::uint8_t> data);
// The logical screen's size.
base::Result<ImageDimensions, Error> gif_dimensions(std::span<const std::uint8_t> data);

// Straight alpha to premultiplied: the integer part of (a / 255) * c in single precision.
inline std::uint8_t premultiply(std::uint8_t c, std::uint8_t a) {
  const float v = (static_cast<float>(a) / 255.0f) * static_cast<float>(c);
  return static_cast<std::uint8_t>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
}

}  // namespace render::utils::codecs
