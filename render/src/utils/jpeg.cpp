// JPEG through libjpeg(-turbo). Its errors arrive through a callback that
// cannot return, so it jumps back to the decode call, which owns no objects with
// destructors between the jump's two ends.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "base/log.hpp"
#include "codecs.hpp"
#include "render/log_targets.hpp"

namespace render::utils::codecs {
namespace {

// A hostile progressive stream can repeat scans without end; real ones have a dozen.
constexpr int MAX_SCANS = 1000;
constexpr long MAX_DECODER_MEMORY = 1024L << 20;

// Huffman coding spends at least one bit on every 8 x 8 block's DC value, so a
// stream shorter than a byte per 1024 pixels cannot hold its image: refuse it
// before decoding hundreds of megabytes of filler.
constexpr std::uint64_t MIN_PIXELS_CHECKED = std::uint64_t{1} << 20;
constexpr std::uint64_t MAX_PIXELS_PER_BYTE = 1024;

struct ErrorManager {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

struct ScanLimit {
  jpeg_progress_mgr mgr;
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void on_message(j_common_ptr) {}

void on_progress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MAX_SCANS) {
      auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
      std::snprintf(errors->message, sizeof errors->message, "more than %d scans", MAX_SCANS);
      std::longjmp(errors->jump, 1);
    }
  }
}

struct Decoder {
  jpeg_decompress_struct cinfo{};
  ErrorManager errors{};
  ScanLimit progress{};

  Decoder() {
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = on_error;
    errors.mgr.output_message = on_message;
    progress.mgr.progress_monitor = on_progress;
  }
  ~Decoder() { jpeg_destroy_decompress(&cinfo); }
};

// Reads the header; false on error (the message is in the decoder).
bool read_header(Decoder& d, std::span<const std::uint8_t> data) {
  if (setjmp(d.errors.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  d.cinfo.progress = &d.progress.mgr;
  d.cinfo.mem->max_memory_to_use = MAX_DECODER_MEMORY;
  jpeg_mem_src(&d.cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

bool read_pixels(Decoder& d, std::vector<std::uint8_t>& out) {
  if (setjmp(d.errors.jump)) return false;
  jpeg_start_decompress(&d.cinfo);
  const std::size_t row = std::size_t{d.cinfo.output_width} * d.cinfo.output_components;
  out.resize(row * d.cinfo.output_height);
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    JSAMPROW rows[1] = {out.data() + row * d.cinfo.output_scanline};
    jpeg_read_scanlines(&d.cinfo, rows, 1);
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

}  // namespace

base::Result<ImageDimensions, Error> jpeg_dimensions(std::span<const std::uint8_t> data) {
  Decoder d;
  if (!read_header(d, data)) return std::unexpected(Error::invalid_jpeg(d.errors.message));
  return ImageDimensions{d.cinfo.image_width, d.cinfo.image_height};
}

base::Result<Bitmap, Error> decode_jpeg(std::span<const std::uint8_t> data) {
  Decoder d;
  if (!read_header(d, data)) return std::unexpected(Error::invalid_jpeg(d.errors.message));
  const std::uint32_t width = d.cinfo.image_width;
  const std::uint32_t height = d.cinfo.image_height;
  const std::uint64_t pixel_count = std::uint64_t{width} * height;
  if (pixel_count >= MAX_BITMAP_PIXELS) return std::unexpected(Error::too_large());
  if (pixel_count >= MIN_PIXELS_CHECKED && pixel_count / MAX_PIXELS_PER_BYTE > data.size()) {
    return std::unexpected(Error::invalid_jpeg("image data too short for its size"));
  }

  const J_COLOR_SPACE source = d.cinfo.jpeg_color_space;
  const bool cmyk = source == JCS_CMYK || source == JCS_YCCK;
  d.cinfo.out_color_space = source == JCS_GRAYSCALE ? JCS_GRAYSCALE : (cmyk ? JCS_CMYK : JCS_RGB);

  std::vector<std::uint8_t> pixels;
  if (!read_pixels(d, pixels)) return std::unexpected(Error::invalid_jpeg(d.errors.message));

  const std::size_t count = std::size_t{width} * height;
  std::vector<std::uint8_t> rgb;
  if (d.cinfo.out_color_space == JCS_RGB) {
    rgb = std::move(pixels);
  } else if (d.cinfo.out_color_space == JCS_GRAYSCALE) {
    rgb.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = pixels[i];
  } else {
    // Adobe's encoders store CMYK inverted; the conversion takes ink amounts.
    const bool inverted = d.cinfo.saw_Adobe_marker;
    rgb.resize(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
      unsigned ink[4];
      for (int k = 0; k < 4; ++k) ink[k] = inverted ? 255u - pixels[i * 4 + k] : pixels[i * 4 + k];
      for (int k = 0; k < 3; ++k) rgb[i * 3 + k] = static_cast<std::uint8_t>((255 - ink[k]) * (255 - ink[3]) / 255);
    }
  }
  return Bitmap::make(width, height, BitmapFormat::Rgb, std::move(rgb));
}

}  // namespace render::utils::codecs
