/*
 * Builds zlib, JPEG, PNG and GIF data in memory for the decoding tests, using the real compression
 * libraries. Each encoder takes raw samples, drives its library through the fixed sequence of
 * header, rows and finish, and returns the bytes as a vector. PNG and GIF output arrives in pieces
 * through callbacks that append to that vector, while JPEG output is collected in a buffer by the
 * library and copied at the end. Library failures are mostly left unchecked, so callers must pass
 * consistent sizes.
 */
#include "encoders.hpp"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace render::testing {

std::vector<std::uint8_t> zlib_compress(const std::vector<std::uint8_t>& data) {
  // The bound covers the worst case; compress then overwrites size with the length really used,
  // and the vector is trimmed to it.
  uLongf size = compressBound(data.size());
  std::vector<std::uint8_t> out(size);
  compress(out.data(), &size, data.data(), data.size());
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> encode_jpeg(int width, int height, JpegKind kind, const std::vector<std::uint8_t>& pixels) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // The library allocates the buffer and settles its address and size only at
  // jpeg_finish_compress, so the copy must wait until then. Destroying the compressor does not
  // release it, hence the separate free.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = kind == JpegKind::Grey ? 1 : (kind == JpegKind::Rgb ? 3 : 4);
  cinfo.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : (kind == JpegKind::Rgb ? JCS_RGB : JCS_CMYK);
  // The defaults depend on in_color_space, so that must be set first; for CMYK they also turn on
  // the Adobe marker. The quality has to follow, or it would be reset.
  jpeg_set_defaults(&cinfo);
  // Top quality keeps the loss within the tolerance of the tests.
  jpeg_set_quality(&cinfo, 100, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const int stride = width * cinfo.input_components;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

namespace {
void write_to_vector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// With a null flush function libpng would use its default, which expects a FILE behind the I/O
// pointer.
void flush_nothing(png_structp) {}
}  // namespace

std::vector<std::uint8_t> encode_png(int width, int height, int color_type, const std::vector<std::uint8_t>& pixels,
                                     const std::vector<std::uint8_t>& palette) {
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, write_to_vector, flush_nothing);
  png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> colors;
    // An incomplete triple at the end of the palette is ignored.
    for (std::size_t i = 0; i + 2 < palette.size(); i += 3)
      colors.push_back({palette[i], palette[i + 1], palette[i + 2]});
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
  }
  png_write_info(png, info);
  // Deriving the stride from the sample count suits any channel count, but height must not be
  // zero.
  const std::size_t stride = pixels.size() / height;
  for (int y = 0; y < height; ++y) png_write_row(png, pixels.data() + y * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {
int write_gif(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  // giflib takes any count other than length as a failed write.
  return length;
}
}  // namespace

std::vector<std::uint8_t> encode_gif(int screen_width, int screen_height, const std::vector<GifFrame>& frames) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write_gif, &error);
  // Graphics control extensions belong to GIF89a, and the version must be set before the screen
  // descriptor, which writes it out.
  EGifSetGifVersion(gif, true);
  GifColorType colors[2] = {{0, 0, 0}, {255, 0, 0}};
  ColorMapObject* map = GifMakeMapObject(2, colors);
  EGifPutScreenDesc(gif, screen_width, screen_height, 1, 0, map);
  for (const GifFrame& frame : frames) {
    // A negative index means no transparency. The extension has to precede the image it applies
    // to.
    if (frame.transparent >= 0) {
      GraphicsControlBlock gcb{};
      gcb.TransparentColor = frame.transparent;
      GifByteType ext[4];
      const std::size_t len = EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext);
    }
    EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, nullptr);
    for (int y = 0; y < frame.height; ++y) {
      EGifPutLine(gif, const_cast<GifPixelType*>(frame.indices.data() + y * frame.width), frame.width);
    }
  }
  // Closing writes the trailer, so out is complete only after this call. giflib keeps its own copy
  // of the map, so ours is freed separately.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

}  // namespace render::testing
