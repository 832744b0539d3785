// Every bitmap and every shape of the real movies in the shared fixtures.
#include <gtest/gtest.h>

#include <cmath>

#include "base/log.hpp"
#include "render/real_movies.hpp"
#include "render/shape_paths.hpp"
#include "render/tessellator.hpp"
#include "render/utils.hpp"

namespace render {
namespace {

using testing::BitmapTagKind;
using testing::RealBitmap;

using testing::decode;

TEST(RealMovies, EveryBitmapDecodes) {
  const auto& movies = testing::real_movies();
  // Without these two checks an empty fixture directory would let the loop below pass without
  // testing anything.
  ASSERT_FALSE(movies.movies.empty());
  ASSERT_FALSE(movies.bitmaps.empty());
  for (const RealBitmap& b : movies.bitmaps) {
    auto bitmap = decode(b);
    ASSERT_TRUE(bitmap.has_value()) << b.movie << " #" << b.id << ": " << bitmap.error().message();
    EXPECT_GT(bitmap->width(), 0u) << b.movie << " #" << b.id;
    EXPECT_GT(bitmap->height(), 0u) << b.movie << " #" << b.id;
    // The conversion consumes the bitmap, so the size checks on it have to come first.
    const Bitmap rgba = std::move(*bitmap).to_rgba();
    EXPECT_EQ(rgba.data().size(), std::size_t{rgba.width()} * rgba.height() * 4);
    // The size reader parses JPEG data, so the lossless bitmaps are left out.
    if (b.kind != BitmapTagKind::DefineBitsLossless) {
      // The glued bytes may live in a temporary, which lasts until the end of this full
      // expression. The span must not be kept beyond the call.
      auto size = utils::decode_define_bits_jpeg_dimensions(
          b.kind == BitmapTagKind::DefineBits
              ? utils::glue_tables_to_jpeg(
                    b.data, b.tables ? std::optional<std::span<const std::uint8_t>>(*b.tables) : std::nullopt)
                    .bytes()
              : std::span<const std::uint8_t>(b.data));
      ASSERT_TRUE(size.has_value());
      EXPECT_EQ(size->width, rgba.width());
    }
  }
}

TEST(RealMovies, DefineBitsAfterAnEmptyJpegTablesDecodes) {
  const auto& movies = testing::real_movies();
  std::size_t found = 0;
  for (const RealBitmap& b : movies.bitmaps) {
    if (b.movie.find("test_images.swf") == std::string::npos || b.kind != BitmapTagKind::DefineBits) continue;
    ++found;
    // The tables tag was present but empty, which is not the same as no tables at all: the
    // optional is set and holds an empty vector.
    ASSERT_TRUE(b.tables.has_value());
    EXPECT_TRUE(b.tables->empty());
    auto bitmap = decode(b);
    ASSERT_TRUE(bitmap.has_value()) << bitmap.error().message();
    EXPECT_GT(bitmap->width(), 0u);
  }
  // Fails if the fixture is renamed or lost, since the loop would then skip each bitmap in
  // silence.
  EXPECT_GT(found, 0u);
}

TEST(RealMovies, EveryShapeTessellates) {
  // Must exist before the first shape is processed, because the check after the loop relies on it
  // to have seen the logged errors.
  base::log::Capture capture("error");
  const auto& movies = testing::real_movies();
  ASSERT_FALSE(movies.shapes.empty());
  // One tessellator serves the whole loop, so state left behind by one shape would show up in the
  // next.
  tessellator::ShapeTessellator tessellator;
  EmptyBitmapSource no_bitmaps;
  std::size_t drawn = 0;
  for (const testing::RealShape& real : movies.shapes) {
    const ShapePaths paths = ShapePaths::from_swf_shape(real.shape);
    const tessellator::Mesh mesh = tessellator.tessellate_shape_with_scale(paths, no_bitmaps, 1.0f);
    for (const tessellator::Draw& draw : mesh.draws) {
      // Indices come in threes, one triangle each, and must stay inside the vertex list of their
      // own draw.
      ASSERT_EQ(draw.indices.size() % 3, 0u);
      for (std::uint32_t i : draw.indices) ASSERT_LT(i, draw.vertices.size());
      for (const tessellator::Vertex& v : draw.vertices) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
    if (!mesh.draws.empty()) ++drawn;
  }
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(capture.records().empty()) << capture.records().front().message;
  // Nearly every shape has something to draw (a few are empty or bitmap-only).
  EXPECT_GT(drawn * 10, movies.shapes.size() * 9) << drawn << " of " << movies.shapes.size();
}

}  // namespace
}  // namespace render
