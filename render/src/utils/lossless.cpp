// DefineBitsLossless and DefineBitsLossless2: zlib-compressed palette images,
// 15-bit and 32-bit pixels, rows padded to 32 bits. Data that ends early is never
// read past; the pixels it lacks stay transparent black.
#include "base/log.hpp"
#include "render/log_targets.hpp"
#include "render/utils.hpp"

namespace render::utils {
namespace {

using swf::BitmapFormatKind;

// A large image with little data is drawn mostly transparent; without a word
// in the log that looks like a fault of the renderer. (32-bit images get the
// bitmap's own size warning.)
void warn_if_short(const swf::DefineBitsLossless& tag, std::size_t got, std::size_t needed) {
  if (got >= needed) return;
  base::log::warn(LOG_TARGET_BITMAP,
                  "DefineBitsLossless image {} of {}x{} has {} of its {} bytes of data; the rest is transparent",
                  tag.id, tag.width, tag.height, got, needed);
}

std::uint8_t scale_5_bits(unsigned v) { return static_cast<std::uint8_t>((v * 255 + 15) / 31); }

Bitmap rgb32_image(const swf::DefineBitsLossless& tag, std::vector<std::uint8_t> data) {
  for (std::size_t i = 0; i + 4 <= data.size(); i += 4) {
    const std::uint8_t x = data[i];
    data[i] = data[i + 1];
    data[i + 1] = data[i + 2];
    data[i + 2] = data[i + 3];
    data[i + 3] = tag.version == 1 ? 255 : x;  // version 1 stores padding, version 2 alpha
  }
  return Bitmap::make(tag.width, tag.height, BitmapFormat::Rgba, std::move(data));
}

Bitmap rgb15_image(const swf::DefineBitsLossless& tag, std::span<const std::uint8_t> data) {
  const std::size_t w = tag.width, h = tag.height;
  const std::size_t row_bytes = (w + (w & 1)) * 2;
  std::vector<std::uint8_t> out(w * h * 4, 0);
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t at = y * row_bytes + x * 2;
      if (at + 2 > data.size()) return Bitmap::make(tag.width, tag.height, BitmapFormat::Rgba, std::move(out));
      const unsigned v = (unsigned{data[at]} << 8) | data[at + 1];
      std::uint8_t* px = out.data() + (y * w + x) * 4;
      px[0] = scale_5_bits((v >> 10) & 31);
      px[1] = scale_5_bits((v >> 5) & 31);
      px[2] = scale_5_bits(v & 31);
      px[3] = 255;
    }
  }
  return Bitmap::make(tag.width, tag.height, BitmapFormat::Rgba, std::move(out));
}

Bitmap palette_image(const swf::DefineBitsLossless& tag, std::span<const std::uint8_t> data) {
  const std::size_t w = tag.width, h = tag.height;
  const std::size_t entry_bytes = tag.version == 1 ? 3 : 4;
  const std::size_t declared = std::size_t{tag.format.num_colors} + 1;
  const std::size_t palette_bytes = declared * entry_bytes;
  // Entries cut off by the end of the data count as past the palette.
  const std::size_t entries = std::min(declared, data.size() / entry_bytes);
  const std::uint8_t outside[4] = {0, 0, 0, static_cast<std::uint8_t>(tag.version == 1 ? 255 : 0)};
  const std::size_t row_bytes = (w + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> out(w * h * 4, 0);
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t at = palette_bytes + y * row_bytes + x;
      if (at >= data.size()) return Bitmap::make(tag.width, tag.height, BitmapFormat::Rgba, std::move(out));
      const std::size_t index = data[at];
      std::uint8_t* px = out.data() + (y * w + x) * 4;
      if (index < entries) {
        const std::uint8_t* entry = data.data() + index * entry_bytes;
        px[0] = entry[0];
        px[1] = entry[1];
        px[2] = entry[2];
        px[3] = entry_bytes == 4 ? entry[3] : 255;
      } else {
        std::copy(outside, outside + 4, px);
      }
    }
  }
  return Bitmap::make(tag.width, tag.height, BitmapFormat::Rgba, std::move(out));
}

}  // namespace

base::Result<Bitmap, Error> decode_define_bits_lossless(const swf::DefineBitsLossless& tag) {
  const std::size_t w = tag.width, h = tag.height;
  if (tag.format.kind == BitmapFormatKind::Rgb15 && tag.version != 1) {
    return std::unexpected(Error::unsupported_lossless_format(tag.version, tag.format));
  }
  // Checked for every format before anything is inflated or allocated.
  if (std::uint64_t{w} * h >= MAX_BITMAP_PIXELS) return std::unexpected(Error::too_large());

  switch (tag.format.kind) {
    case BitmapFormatKind::Rgb32: {
      std::vector<std::uint8_t> data = OSTREL_TRY(decompress_zlib(tag.data, w * h * 4));
      return rgb32_image(tag, std::move(data));
    }
    case BitmapFormatKind::Rgb15: {
      const std::size_t limit = (w + (w & 1)) * 2 * h;
      const std::vector<std::uint8_t> data = OSTREL_TRY(decompress_zlib(tag.data, limit));
      warn_if_short(tag, data.size(), limit);
      return rgb15_image(tag, data);
    }
    case BitmapFormatKind::ColorMap8: {
      const std::size_t entry_bytes = tag.version == 1 ? 3 : 4;
      const std::size_t limit = (std::size_t{tag.format.num_colors} + 1) * entry_bytes +
                                ((w + 3) & ~std::size_t{3}) * h;
      const std::vector<std::uint8_t> data = OSTREL_TRY(decompress_zlib(tag.data, limit));
      warn_if_short(tag, data.size(), limit);
      return palette_image(tag, data);
    }
  }
  return std::unexpected(Error::unknown_type());
}

}  // namespace render::utils
