// A colour-inverting kernel run over the bitmaps of a real movie: every opaque
// pixel of the result is 255 − c per colour channel of the decoded bitmap.
#include <gtest/gtest.h>

#include <cstring>

#include "assembler.hpp"
#include "render/gpu/pixel_bender.hpp"
#include "render/pixel_bender/parser.hpp"
#include "render/real_movies.hpp"
#include "support/backend_fixture.hpp"

namespace render::gpu::pixel_bender_real_content_tests {
namespace {

using ::render::pixel_bender::Opcode;
using ::render::pixel_bender::testing::Assembler;
using ::render::pixel_bender::testing::f;
using T = PixelBenderTypeOpcode;

// dst = (1 − src.rgb, src.a) at the output pixel.
PixelBenderShader inverting_kernel() {
  Assembler a;
  a.input(T::TFloat2, f(0, "xy"), "_OutCoord");
  a.texture(0, 4, "src");
  a.output(T::TFloat4, f(1));
  a.sample(Opcode::SampleNearest, f(1), f(0, "xy"), 0);
  for (const char* c : {"x", "y", "z"}) a.load_float(f(3, c), 1.0f);
  a.op(Opcode::Sub, f(3, "xyz"), f(1, "xyz"));
  a.op(Opcode::Mov, f(1, "xyz"), f(3, "xyz"));
  auto parsed = ::render::pixel_bender::parse_shader(a.bytes(), true);
  EXPECT_TRUE(parsed) << parsed.error().message();
  return parsed ? *parsed : PixelBenderShader{};
}

class PixelBenderRealContentTest : public ::render::gpu::testing::BackendFixture,
                                   public ::testing::WithParamInterface<::render::testing::BitmapTagKind> {
protected:
  void SetUp() override {
    BackendFixture::SetUp();
    if (HasFatalFailure()) return;
    make_backend(8, 8);
  }
};

TEST_P(PixelBenderRealContentTest, InvertingKernelGivesTheComplementOfEveryOpaquePixel) {
  const ::render::testing::RealBitmap* found = nullptr;
  for (const auto& b : ::render::testing::real_movies().bitmaps) {
    if (b.movie.find("gfx/test_images.swf") != std::string::npos && b.kind == GetParam()) found = &b;
  }
  ASSERT_TRUE(found) << "gfx/test_images.swf has no bitmap of this kind";
  auto decoded = ::render::testing::decode(*found);
  ASSERT_TRUE(decoded) << decoded.error().message();
  const Bitmap rgba = std::move(*decoded).to_rgba();
  const std::uint32_t width = rgba.width(), height = rgba.height();
  const std::vector<std::uint8_t> pixels(rgba.data().begin(), rgba.data().end());
  const BitmapHandle bitmap = rgba_bitmap(width, height, pixels);

  auto shader = backend_->compile_pixelbender_shader(inverting_kernel());
  ASSERT_TRUE(shader) << shader.error().message();
  const std::vector<PixelBenderShaderArgument> args = {
      PixelBenderValueInput{0, {T::TFloat2, {0, 0}, {}, {}}}, PixelBenderImageInput{0, 4, "src", bitmap}};
  auto out = backend_->run_pixelbender_shader(*shader, args, PixelBenderTargetBytes{width, height});
  ASSERT_TRUE(out) << out.error().message();
  const auto& bytes = std::get<std::vector<std::uint8_t>>(*out);
  ASSERT_EQ(bytes.size(), std::size_t{width} * height * 16);
  std::vector<float> floats(bytes.size() / 4);
  std::memcpy(floats.data(), bytes.data(), bytes.size());

  std::size_t opaque = 0, wrong = 0;
  for (std::size_t p = 0; p < std::size_t{width} * height; ++p) {
    if (pixels[p * 4 + 3] != 255) continue;
    ++opaque;
    for (std::size_t c = 0; c < 3; ++c) {
      const float expected = 255.0f - pixels[p * 4 + c];
      if (std::abs(floats[p * 4 + c] * 255.0f - expected) > 1.0f && wrong++ < 5) {
        ADD_FAILURE() << "pixel " << p % width << ", " << p / width << " channel " << c << ": "
                      << floats[p * 4 + c] * 255.0f << " for " << expected;
      }
    }
  }
  EXPECT_GT(opaque, 0u);
  EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, PixelBenderRealContentTest,
                         ::testing::Values(::render::testing::BitmapTagKind::DefineBits,
                                           ::render::testing::BitmapTagKind::DefineBitsLossless));

}  // namespace
}  // namespace render::gpu::pixel_bender_real_content_tests
