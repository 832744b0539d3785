// A colour-inverting kernel run over the bitmaps of a real movie: every opaque
// pixel of the result is 255 − c per colour channel of the decoded bitmap.
#include <gtest/gtest.h>

#include <cstring>

#include "render/gpu/pixel_bender.hpp"
#include "render/real_movies.hpp"
#include "support/backend_fixture.hpp"
#include "support/pixel_bender_kernels.hpp"

namespace render::gpu::pixel_bender_real_content_tests {
namespace {

using T = PixelBenderTypeOpcode;

class PixelBenderRealContentTest : public ::render::gpu::testing::BackendFixture,
                                   public ::testing::WithParamInterface<::render::testing::BitmapTagKind> {
protected:
  // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
  // here before a backend is made.
  void SetUp() override {
    BackendFixture::SetUp();
    if (HasFatalFailure()) return;
    make_backend(8, 8);
  }
};

TEST_P(PixelBenderRealContentTest, InvertingKernelGivesTheComplementOfEveryOpaquePixel) {
  const ::render::testing::RealBitmap* found = nullptr;
  for (const auto& b : ::render::testing::real_movies().bitmaps) {
    // The loop goes on after a match, so with several matching bitmaps the last one is used.
    if (b.movie.find("gfx/test_images.swf") != std::string::npos && b.kind == GetParam()) found = &b;
  }
  ASSERT_TRUE(found) << "gfx/test_images.swf has no bitmap of this kind";
  auto decoded = ::render::testing::decode(*found);
  ASSERT_TRUE(decoded) << decoded.error().message();
  const Bitmap rgba = std::move(*decoded).to_rgba();
  const std::uint32_t width = rgba.width(), height = rgba.height();
  // The expected values come from the same bytes that are uploaded, so the decoder's own
  // correctness plays no part in the comparison.
  const std::vector<std::uint8_t> pixels(rgba.data().begin(), rgba.data().end());
  const BitmapHandle bitmap = rgba_bitmap(width, height, pixels);

  auto shader = backend_->compile_pixelbender_shader(testing::parsed_kernel(testing::inverting_kernel(), true));
  ASSERT_TRUE(shader) << shader.error().message();
  const std::vector<PixelBenderShaderArgument> args = {
      PixelBenderValueInput{0, {T::TFloat2, {0, 0}, {}, {}}}, PixelBenderImageInput{0, 4, "src", bitmap}};
  auto out = backend_->run_pixelbender_shader(*shader, args, PixelBenderTargetBytes{width, height});
  ASSERT_TRUE(out) << out.error().message();
  const auto& bytes = std::get<std::vector<std::uint8_t>>(*out);
  // Four 32-bit floats make 16 bytes a pixel, with no padding between rows.
  ASSERT_EQ(bytes.size(), std::size_t{width} * height * 16);
  std::vector<float> floats(bytes.size() / 4);
  // Copying the bytes into floats avoids reading a byte buffer through a float pointer.
  std::memcpy(floats.data(), bytes.data(), bytes.size());

  std::size_t opaque = 0, wrong = 0;
  for (std::size_t p = 0; p < std::size_t{width} * height; ++p) {
    // The complement is claimed for alpha 255 alone; other pixels are skipped and not counted.
    if (pixels[p * 4 + 3] != 255) continue;
    ++opaque;
    for (std::size_t c = 0; c < 3; ++c) {
      const float expected = 255.0f - pixels[p * 4 + c];
      // A byte of 55 expects 200 and passes from 199 to 201. The counter rises for each wrong
      // channel, but the short circuit and the limit report just the first five.
      if (std::abs(floats[p * 4 + c] * 255.0f - expected) > 1.0f && wrong++ < 5) {
        ADD_FAILURE() << "pixel " << p % width << ", " << p / width << " channel " << c << ": "
                      << floats[p * 4 + c] * 255.0f << " for " << expected;
      }
    }
  }
  // Without this check a bitmap with no opaque pixel would pass with nothing compared.
  EXPECT_GT(opaque, 0u);
  EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, PixelBenderRealContentTest,
                         ::testing::Values(::render::testing::BitmapTagKind::DefineBits,
                                           ::render::testing::BitmapTagKind::DefineBitsLossless));

}  // namespace
}  // namespace render::gpu::pixel_bender_real_content_tests
