#pragma once
// The shapes, glyphs and bitmaps of every real movie in the shared fixtures,
// read once: for the integration tests and the tessellation benchmark.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "render/bitmap.hpp"
#include "render/error.hpp"
#include "swf/definitions/bitmap.hpp"
#include "swf/definitions/shape.hpp"

namespace render::testing {

enum class BitmapTagKind : std::uint8_t { DefineBits, DefineBitsJpeg2, DefineBitsJpeg3, DefineBitsLossless };

struct RealBitmap {
  std::string movie;  // path below fixtures/real
  std::uint16_t id = 0;
  BitmapTagKind kind = BitmapTagKind::DefineBits;
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> alpha;                  // DefineBitsJpeg3 only
  std::optional<std::vector<std::uint8_t>> tables;  // DefineBits: the movie's JPEGTables
  swf::DefineBitsLossless lossless;                 // DefineBitsLossless: data points into `data`
};

struct RealShape {
  std::string movie;
  swf::DefineShape shape;  // glyphs come as glyph_to_shape shapes with id 0
  bool is_glyph = false;
};

struct RealMovies {
  std::vector<std::string> movies;
  std::vector<RealShape> shapes;
  std::vector<RealBitmap> bitmaps;
};

// Every .swf below fixtures/real that decompresses; the result lives for the process.
const RealMovies& real_movies();

// The bitmap decoded as the player decodes its tag.
base::Result<Bitmap, Error> decode(const RealBitmap& bitmap);

}  // namespace render::testing
