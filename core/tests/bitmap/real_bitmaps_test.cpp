// Every bitmap of the real movies becomes a store whose script reading is
// the decoded pixels unpremultiplied, in the right channel order.
#include <gtest/gtest.h>

#include "bitmap_fixture.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"
#include "render/real_movies.hpp"

namespace kestrune {
namespace {

TEST(RealBitmaps, EveryDecodedBitmapReadsBackThroughTheTable) {
  test::BitmapFixture fx;
  std::size_t stores = 0;
  for (const auto& real : render::testing::real_movies().bitmaps) {
    const auto decoded = render::testing::decode(real);
    if (!decoded) continue;  // undecodable bitmaps are the decoders' tests' business
    const render::Bitmap rgba = decoded->to_rgba();
    // Formats other than Rgba give opaque stores, whose channels are compared as they are.
    const bool transparent = decoded->format() == render::BitmapFormat::Rgba;
    fx.run([&](BitmapContext& cx, test::BitmapRoot&) {
      auto made = bitmap::decoded_bitmap_data(cx.mc, *decoded);
      // A failed ASSERT leaves the lambda, not the test, so the loop goes on with the next bitmap.
      ASSERT_TRUE(made) << real.movie << " #" << real.id;
      const BitmapDataWrapper data = BitmapDataWrapper::make(cx.mc, std::move(*made));
      ASSERT_EQ(data.read()->width(), rgba.width());
      ASSERT_EQ(data.read()->height(), rgba.height());
      const auto bytes = rgba.data();
      // Mismatches are counted and reported once per bitmap, so a wrong channel order does not
      // print a failure for each pixel.
      std::size_t wrong = 0;
      for (std::uint32_t y = 0; y < rgba.height(); ++y) {
        for (std::uint32_t x = 0; x < rgba.width(); ++x) {
          // The index is widened before the multiplication, so a large bitmap cannot overflow 32
          // bits.
          const std::size_t at = (std::size_t{y} * rgba.width() + x) * 4;
          const std::uint32_t a = bytes[at + 3];
          const auto channel = [&](int i) {
            return transparent ? bitmap::unpremultiply(bytes[at + i], a) : std::uint32_t{bytes[at + i]};
          };
          const std::uint32_t expected = (a << 24) | (channel(0) << 16) | (channel(1) << 8) | channel(2);
          wrong += bitmap::operations::get_pixel32(cx, data, x, y) != expected;
        }
      }
      EXPECT_EQ(wrong, 0u) << real.movie << " #" << real.id;
    });
    // Collecting after each bitmap lets its store go before the next one is made, as no root is
    // given it here.
    fx.arena.collect_all();
    ++stores;
  }
  // If nothing could be decoded, the loop would check nothing and still pass.
  EXPECT_GT(stores, 0u) << "the fixtures hold decodable bitmaps";
}

}  // namespace
}  // namespace kestrune
