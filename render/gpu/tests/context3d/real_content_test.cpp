// Bitmaps of a real movie copied into Stage3D textures and drawn texel for
// pixel by two triangles with nearest filtering: the image read back is the
// decoded bitmap, byte for byte.
#include <gtest/gtest.h>

#include "render/gpu/context3d.hpp"
#include "render/real_movies.hpp"
#include "support/context3d_fixture.hpp"

namespace render::gpu {
namespace {

using testing::Context3DTest;
namespace cmd = testing::cmd;

// Gives the first bitmap of this kind from the one movie, or null when there is none, so callers
// assert before dereferencing. The loop binds by reference, which makes the returned address that
// of the list's own element and not of a loop copy.
const render::testing::RealBitmap* find_bitmap(render::testing::BitmapTagKind kind) {
  for (const auto& b : render::testing::real_movies().bitmaps) {
    if (b.movie.find("gfx/test_images.swf") != std::string::npos && b.kind == kind) return &b;
  }
  return nullptr;
}

using Context3DRealContentTest = Context3DTest;

// The texture has exactly the bitmap's size and is shown over its full 0 to 1 range, so each pixel
// lands on one texel and the bytes can be compared without a tolerance.
TEST_F(Context3DRealContentTest, PhotoDrawnFullSizeIsTheDecodedPhoto) {
  const auto* photo = find_bitmap(render::testing::BitmapTagKind::DefineBits);
  ASSERT_TRUE(photo);
  auto decoded = render::testing::decode(*photo);
  ASSERT_TRUE(decoded) << decoded.error().message();
  const Bitmap rgba = std::move(*decoded).to_rgba();
  const std::uint32_t width = rgba.width(), height = rgba.height();
  const std::vector<std::uint8_t> pixels(rgba.data().begin(), rgba.data().end());

  auto texture = *context_->create_texture(width, height, Context3DTextureFormat::Bgra, false, 0);
  run(cmd::CopyBitmapToTexture{texture, pixels, width, height, 0});
  EXPECT_EQ(show(texture, width, height, 1, 1), pixels);
}

TEST_F(Context3DRealContentTest, LosslessBitmapThroughASubRectangleOfALargerTexture) {
  const auto* lossless = find_bitmap(render::testing::BitmapTagKind::DefineBitsLossless);
  ASSERT_TRUE(lossless);
  auto decoded = render::testing::decode(*lossless);
  ASSERT_TRUE(decoded) << decoded.error().message();
  const Bitmap rgba = std::move(*decoded).to_rgba();
  // The sizes are asserted because the copy and the texture range below are written for 32 x 64.
  ASSERT_EQ(rgba.width(), 32u);
  ASSERT_EQ(rgba.height(), 64u);
  const std::vector<std::uint8_t> pixels(rgba.data().begin(), rgba.data().end());

  auto texture = *context_->create_texture(64, 64, Context3DTextureFormat::Bgra, false, 0);
  run(cmd::CopyBitmapToTexture{texture, pixels, 32, 64, 0});
  // The bitmap fills the left half of the 64 x 64 texture: 32 / 64 gives 0.5 across and 64 / 64
  // gives 1 down.
  EXPECT_EQ(show(texture, 32, 64, 0.5f, 1), pixels);
}

}  // namespace
}  // namespace render::gpu
