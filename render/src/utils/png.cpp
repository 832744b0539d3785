// PNG through libpng: palettes, low bit depths and transparency chunks expanded
// to 8-bit channels, 16-bit channels reduced to 8. libpng reports errors by a
// jump back into the call that set it up, as with JPEG.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "codecs.hpp"
#include "render/log_targets.hpp"

namespace render::utils::codecs {
namespace {

constexpr png_alloc_size_t MAX_CHUNK_BYTES = 0x4000000;  // 64 MiB

// The bytes up to the first chunk other than image data that claims more bytes
// than the file holds. libpng allocates (and clears) such a chunk's declared
// length before reading it, so a small file could make it take gigabytes; cut
// there, the file simply ends early. Image data is inflated as it is read, and a
// cut inside it is the common truncated file, decoded as malformed.
std::span<const std::uint8_t> whole_chunks(std::span<const std::uint8_t> data) {
  std::size_t pos = 8;  // the signature
  while (pos + 12 <= data.size()) {
    const std::size_t length = (std::size_t{data[pos]} << 24) | (std::size_t{data[pos + 1]} << 16) |
                               (std::size_t{data[pos + 2]} << 8) | data[pos + 3];
    const bool image_data = data[pos + 4] == 'I' && data[pos + 5] == 'D' && data[pos + 6] == 'A' &&
                            data[pos + 7] == 'T';
    if (length > data.size() - pos - 12) return image_data ? data : data.first(pos);
    pos += 12 + length;
  }
  return data;
}

struct PngInput {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
};

struct PngDecoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngInput input;
  char message[256] = {};

  explicit PngDecoder(std::span<const std::uint8_t> data) : input{whole_chunks(data)} {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, on_error, on_warning);
    if (png) info = png_create_info_struct(png);
    if (png && info) {
      png_set_read_fn(png, &input, on_read);
      png_set_chunk_malloc_max(png, MAX_CHUNK_BYTES);
    }
  }
  ~PngDecoder() { png_destroy_read_struct(&png, &info, nullptr); }
  bool ready() const { return png && info; }

  [[noreturn]] static void on_error(png_structp png, png_const_charp text) {
    auto* self = static_cast<PngDecoder*>(png_get_error_ptr(png));
    std::snprintf(self->message, sizeof self->message, "%s", text);
    png_longjmp(png, 1);
  }
  static void on_warning(png_structp, png_const_charp) {}
  static void on_read(png_structp png, png_bytep out, png_size_t length) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    if (input->data.size() - input->pos < length) png_error(png, "unexpected end of file");
    std::memcpy(out, input->data.data() + input->pos, length);
    input->pos += length;
  }
};

struct Header {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

bool read_header(PngDecoder& d, Header& header) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_read_info(d.png, d.info);
  header.width = png_get_image_width(d.png, d.info);
  header.height = png_get_image_height(d.png, d.info);
  return true;
}

// Sets the expansions and returns the decoded colour type and row size.
bool prepare(PngDecoder& d, int& color_type, std::size_t& row_bytes) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_set_expand(d.png);
  png_set_strip_16(d.png);
  png_set_interlace_handling(d.png);
  png_read_update_info(d.png, d.info);
  color_type = png_get_color_type(d.png, d.info);
  row_bytes = png_get_rowbytes(d.png, d.info);
  return true;
}

bool read_rows(PngDecoder& d, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_read_image(d.png, rows.data());
  return true;
}

}  // namespace

base::Result<ImageDimensions, Error> png_dimensions(std::span<const std::uint8_t> data) {
  PngDecoder d(data);
  Header header;
  if (!d.ready()) return std::unexpected(Error::invalid_png("cannot create decoder"));
  if (!read_header(d, header)) return std::unexpected(Error::invalid_png(d.message));
  return ImageDimensions{header.width, header.height};
}

base::Result<Bitmap, Error> decode_png(std::span<const std::uint8_t> data) {
  PngDecoder d(data);
  Header header;
  if (!d.ready()) return std::unexpected(Error::invalid_png("cannot create decoder"));
  if (!read_header(d, header)) return std::unexpected(Error::invalid_png(d.message));
  // The same pixel limit as every other format, before the output is allocated.
  if (std::uint64_t{header.width} * header.height >= MAX_BITMAP_PIXELS) return std::unexpected(Error::too_large());
  int color_type = 0;
  std::size_t row_bytes = 0;
  if (!prepare(d, color_type, row_bytes)) return std::unexpected(Error::invalid_png(d.message));

  const std::size_t w = header.width;
  const std::size_t h = header.height;
  std::vector<std::uint8_t> pixels(row_bytes * h);
  std::vector<png_bytep> rows(h);
  for (std::size_t y = 0; y < h; ++y) rows[y] = pixels.data() + y * row_bytes;
  if (!read_rows(d, rows)) {
    base::log::warn(LOG_TARGET_BITMAP, "Malformed PNG: {}", d.message);
    return Bitmap::make(header.width, header.height, BitmapFormat::Rgba, {});
  }

  std::vector<std::uint8_t> out;
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
      out.resize(w * h * 3);
      for (std::size_t i = 0; i < w * h; ++i) out[i * 3] = out[i * 3 + 1] = out[i * 3 + 2] = pixels[i];
      return Bitmap::make(header.width, header.height, BitmapFormat::Rgb, std::move(out));
    case PNG_COLOR_TYPE_RGB: return Bitmap::make(header.width, header.height, BitmapFormat::Rgb, std::move(pixels));
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      out.resize(w * h * 4);
      for (std::size_t i = 0; i < w * h; ++i) {
        const unsigned g = pixels[i * 2];
        const unsigned a = pixels[i * 2 + 1];
        const auto v = static_cast<std::uint8_t>(g * a / 255);
        out[i * 4] = out[i * 4 + 1] = out[i * 4 + 2] = v;
        out[i * 4 + 3] = static_cast<std::uint8_t>(a);
      }
      return Bitmap::make(header.width, header.height, BitmapFormat::Rgba, std::move(out));
    case PNG_COLOR_TYPE_RGB_ALPHA:
      for (std::size_t i = 0; i < w * h; ++i) {
        std::uint8_t* px = pixels.data() + i * 4;
        for (int k = 0; k < 3; ++k) px[k] = premultiply(px[k], px[3]);
      }
      return Bitmap::make(header.width, header.height, BitmapFormat::Rgba, std::move(pixels));
    default: base::fatal("internal error: entered unreachable code: Unexpected PNG ColorType::Indexed");
  }
}

}  // namespace render::utils::codecs
