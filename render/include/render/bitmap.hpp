#pragma once
// render::Bitmap: decoded pixels with their size and format. RGBA pixels are
// premultiplied by alpha. The data is owned, or borrowed from the caller (the
// movie's bytes) until something must change it.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "swf/types.hpp"

namespace render {

enum class BitmapFormat : std::uint8_t {
  Rgb = 0,       // 3 bytes per pixel
  Rgba = 1,      // 4 bytes per pixel, premultiplied
  Yuv420p = 2,   // luma plane, then two chroma planes of ceil(w/2) x ceil(h/2)
  Yuva420p = 3,  // as Yuv420p, then an alpha plane of w x h
};

// The data length a format needs for a w x h image.
std::size_t bitmap_data_len(BitmapFormat format, std::uint32_t width, std::uint32_t height);

class Bitmap {
public:
  // Data of the wrong length is resized to the format's length (cut, or extended
  // with zero bytes), with the warning "Incorrect bitmap data size, expected {}
  // bytes, got {}".
  static Bitmap make(std::uint32_t width, std::uint32_t height, BitmapFormat format, std::vector<std::uint8_t> data);
  static Bitmap borrowed(std::uint32_t width, std::uint32_t height, BitmapFormat format,
                         std::span<const std::uint8_t> data);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  BitmapFormat format() const { return format_; }
  std::span<const std::uint8_t> data() const {
    return borrowed_ ? borrowed_data_ : std::span<const std::uint8_t>(owned_);
  }
  bool is_borrowed() const { return borrowed_; }
  // Copies borrowed data first.
  std::vector<std::uint8_t>& data_mut();
  // Takes the data out (a copy when borrowed), leaving the bitmap empty.
  std::vector<std::uint8_t> into_data() &&;

  // The same image as premultiplied RGBA (BT.601 for the YUV formats).
  Bitmap to_rgba() const&;
  Bitmap to_rgba() &&;
  // One colour per whole pixel of an Rgb or Rgba bitmap; other formats are fatal.
  std::vector<swf::Color> as_colors() const;
  // as_colors packed with red in the lowest byte, then green, blue, alpha.
  std::vector<std::uint32_t> collect_pixels_u32() const;

private:
  Bitmap(std::uint32_t w, std::uint32_t h, BitmapFormat f) : width_(w), height_(h), format_(f) {}
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  BitmapFormat format_ = BitmapFormat::Rgba;
  bool borrowed_ = false;
  std::vector<std::uint8_t> owned_;
  std::span<const std::uint8_t> borrowed_data_;
};

}  // namespace render
