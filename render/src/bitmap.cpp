/*
 * Holds pixel data that is either owned or borrowed from the caller, and converts it to RGBA. The
 * factories bring the byte count in line with format and size, and the conversions index by those
 * without checking again. A borrowed bitmap reads the caller's bytes until data_mut copies them,
 * so those bytes must outlive it or that call. YUV data has to pass through to_rgba before it can
 * be read as colors.
 */
#include "render/bitmap.hpp"

#include <algorithm>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "render/log_targets.hpp"

namespace render {
namespace {

// Needed because legal bytes can leave the range: luma 255 with neutral chroma of 128 works out to
// 278 and is cut to 255.
std::uint8_t clamp_byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// BT.601 limited-range YUV to RGB in 16.16 fixed point, chroma upsampled by
// nearest sample (each chroma sample covers 2 x 2 luma samples).
void yuv420_to_rgba(std::span<const std::uint8_t> data, std::uint32_t w, std::uint32_t h, std::uint8_t* out) {
  // Rounds up, so an odd width keeps a chroma sample for its last column: 5 gives 3. Written this
  // way it cannot overflow, unlike adding 1 first.
  const std::size_t cw = w - w / 2;
  const std::size_t ch = h - h / 2;
  const std::uint8_t* luma = data.data();
  // The planes follow one another without padding. At 5 x 3, luma takes 15 bytes and each chroma
  // plane 3 * 2 = 6, so cb starts at 15 and cr at 21.
  const std::uint8_t* cb = luma + std::size_t{w} * h;
  const std::uint8_t* cr = cb + cw * ch;
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const int yy = (luma[y * w + x] - 16) * 76309;  // 1.164 * 65536
      const int u = cb[(y / 2) * cw + x / 2] - 128;
      const int v = cr[(y / 2) * cw + x / 2] - 128;
      std::uint8_t* px = out + (y * w + x) * 4;
      // Adding 32768, half a unit, makes the shift round to nearest. Luma 235 with neutral chroma
      // gives 16711671, 9 short of 255 * 65536, and would come out as 254 without it.
      px[0] = clamp_byte((yy + 104597 * v + 32768) >> 16);
      px[1] = clamp_byte((yy - 25675 * u - 53279 * v + 32768) >> 16);
      px[2] = clamp_byte((yy + 132201 * u + 32768) >> 16);
      px[3] = 255;
    }
  }
}

}  // namespace

std::size_t bitmap_data_len(BitmapFormat format, std::uint32_t width, std::uint32_t height) {
  const std::size_t w = width;
  const std::size_t h = height;
  const std::size_t cw = w - w / 2;
  const std::size_t ch = h - h / 2;
  switch (format) {
    case BitmapFormat::Rgb: return 3 * w * h;
    case BitmapFormat::Rgba: return 4 * w * h;
    case BitmapFormat::Yuv420p: return w * h + 2 * cw * ch;
    // The layout of Yuv420p plus a full-size alpha plane: 5 x 3 takes 27 + 15 = 42 bytes, which is
    // 2 * (15 + 6).
    case BitmapFormat::Yuva420p: return 2 * (w * h + cw * ch);
  }
  return 0;
}

// A wrong length is repaired and logged, not refused: extra bytes are cut off and missing ones
// become zero. A 2 x 1 RGB bitmap given 4 bytes ends up with 6, the last two zero.
Bitmap Bitmap::make(std::uint32_t width, std::uint32_t height, BitmapFormat format, std::vector<std::uint8_t> data) {
  Bitmap bitmap(width, height, format);
  const std::size_t expected = bitmap_data_len(format, width, height);
  if (data.size() != expected) {
    base::log::warn(LOG_TARGET_BITMAP, "Incorrect bitmap data size, expected {} bytes, got {}", expected, data.size());
    data.resize(expected, 0);
  }
  bitmap.owned_ = std::move(data);
  return bitmap;
}

Bitmap Bitmap::borrowed(std::uint32_t width, std::uint32_t height, BitmapFormat format,
                        std::span<const std::uint8_t> data) {
  if (data.size() != bitmap_data_len(format, width, height)) {
    // Data of the wrong length cannot be repaired in place, so it is copied and goes through make.
    // A bitmap that stays borrowed thus has the exact length.
    return make(width, height, format, std::vector<std::uint8_t>(data.begin(), data.end()));
  }
  Bitmap bitmap(width, height, format);
  bitmap.borrowed_ = true;
  bitmap.borrowed_data_ = data;
  return bitmap;
}

// Copies borrowed bytes on first use so that writes never reach the caller's memory; later calls
// return the same vector. The copy must come before the span is cleared.
std::vector<std::uint8_t>& Bitmap::data_mut() {
  if (borrowed_) {
    owned_.assign(borrowed_data_.begin(), borrowed_data_.end());
    borrowed_ = false;
    borrowed_data_ = {};
  }
  return owned_;
}

std::vector<std::uint8_t> Bitmap::into_data() && {
  std::vector<std::uint8_t> out = std::move(data_mut());
  // A moved-from vector has unspecified contents, so it is emptied explicitly. The bitmap keeps
  // its size and format but has no bytes left.
  owned_.clear();
  return out;
}

Bitmap Bitmap::to_rgba() const& {
  if (format_ == BitmapFormat::Rgba) {
    Bitmap copy(width_, height_, format_);
    // The bytes are copied into owned storage, so the result does not depend on a span this bitmap
    // may be borrowing.
    copy.owned_.assign(data().begin(), data().end());
    return copy;
  }
  Bitmap copy = *this;
  return std::move(copy).to_rgba();
}

Bitmap Bitmap::to_rgba() && {
  if (format_ == BitmapFormat::Rgba) return std::move(*this);
  const std::span<const std::uint8_t> in = data();
  const std::size_t pixels = std::size_t{width_} * height_;
  std::vector<std::uint8_t> out(pixels * 4);
  switch (format_) {
    case BitmapFormat::Rgb:
      for (std::size_t i = 0; i < pixels; ++i) {
        out[i * 4 + 0] = in[i * 3 + 0];
        out[i * 4 + 1] = in[i * 3 + 1];
        out[i * 4 + 2] = in[i * 3 + 2];
        out[i * 4 + 3] = 255;
      }
      break;
    case BitmapFormat::Yuv420p: yuv420_to_rgba(in, width_, height_, out.data()); break;
    case BitmapFormat::Yuva420p: {
      yuv420_to_rgba(in, width_, height_, out.data());
      // Alpha follows the three YUV planes at full resolution, one byte per pixel, so its offset
      // is the length of the same picture without alpha.
      const std::uint8_t* alpha = in.data() + bitmap_data_len(BitmapFormat::Yuv420p, width_, height_);
      for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t a = alpha[i];
        // Keeps each color channel at or below alpha, as premultiplied color requires: red 200
        // under alpha 128 becomes 128.
        for (int k = 0; k < 3; ++k) out[i * 4 + k] = std::min(out[i * 4 + k], a);
        out[i * 4 + 3] = a;
      }
      break;
    }
    case BitmapFormat::Rgba: break;
  }
  Bitmap result(width_, height_, BitmapFormat::Rgba);
  result.owned_ = std::move(out);
  return result;
}

std::vector<swf::Color> Bitmap::as_colors() const {
  std::size_t stride = 0;
  if (format_ == BitmapFormat::Rgb) {
    stride = 3;
  } else if (format_ == BitmapFormat::Rgba) {
    stride = 4;
  } else {
    base::fatal("not implemented: Can't iterate over non-RGB(A) bitmaps as colors, convert with `to_rgba` first");
  }
  const std::span<const std::uint8_t> in = data();
  std::vector<swf::Color> out;
  out.reserve(in.size() / stride);
  // The bound takes whole pixels only, so a partial one at the end would be skipped and not read
  // past the buffer.
  for (std::size_t i = 0; i + stride <= in.size(); i += stride) {
    out.push_back(swf::Color{in[i], in[i + 1], in[i + 2], stride == 4 ? in[i + 3] : std::uint8_t{255}});
  }
  return out;
}

std::vector<std::uint32_t> Bitmap::collect_pixels_u32() const {
  std::vector<std::uint32_t> out;
  for (const swf::Color& c : as_colors()) {
    // Red lands in the lowest byte and alpha in the highest: (1, 2, 3, 255) becomes 0xFF030201.
    // Channels are widened first, since shifting a promoted int by 24 could reach its sign bit.
    out.push_back(std::uint32_t{c.r} | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16) |
                  (std::uint32_t{c.a} << 24));
  }
  return out;
}

}  // namespace render
