#pragma once
// Small images made with the codec libraries themselves, for decoding tests.
#include <cstdint>
#include <vector>

namespace render::testing {

std::vector<std::uint8_t> zlib_compress(const std::vector<std::uint8_t>& data);

enum class JpegKind { Grey, Rgb, AdobeCmyk };
// `pixels` holds 1, 3 or 4 bytes per pixel for the kind (CMYK as stored: inverted).
std::vector<std::uint8_t> encode_jpeg(int width, int height, JpegKind kind, const std::vector<std::uint8_t>& pixels);

// color_type is a PNG_COLOR_TYPE_*; palette entries as RGB triples when indexed.
std::vector<std::uint8_t> encode_png(int width, int height, int color_type, const std::vector<std::uint8_t>& pixels,
                                     const std::vector<std::uint8_t>& palette = {});

struct GifFrame {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> indices;
  int transparent = -1;
};
// A GIF89a with a two-colour (black, red) global palette and the given frames.
std::vector<std::uint8_t> encode_gif(int screen_width, int screen_height, const std::vector<GifFrame>& frames);

}  // namespace render::testing
