/*
 * Runs small encoded images through decode_define_bits_jpeg and its dimensions counterpart, which
 * pick the decoder from the leading bytes, so JPEG, PNG and GIF data all enter by the same call.
 * The inputs are built in memory by the testing encoders, then sometimes cut or patched to provoke
 * a failure. Results are checked by format, size and pixels, and failures by error kind, message
 * or captured log line. JPEG pixels are mostly compared with a tolerance because the coding is
 * lossy; PNG and GIF pixels must match exactly.
 */
#include <gtest/gtest.h>
#include <png.h>

#include "base/log.hpp"
#include "encoders.hpp"
#include "render/utils.hpp"

namespace render::utils {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::JpegKind;

Bytes pixels_of(const Bitmap& b) { return Bytes(b.data().begin(), b.data().end()); }

// The number of expected values sets the channel count, so {128, 128, 128} checks three bytes per
// pixel. The remainder check stops the inner loop from running past the data.
void expect_near_all(const Bitmap& b, std::initializer_list<int> pixel, int tolerance = 3) {
  const std::size_t stride = pixel.size();
  const Bytes data = pixels_of(b);
  ASSERT_EQ(data.size() % stride, 0u);
  for (std::size_t i = 0; i < data.size(); i += stride) {
    std::size_t k = 0;
    for (int expected : pixel) EXPECT_NEAR(data[i + k++], expected, tolerance) << "byte " << i;
  }
}

// The JPEG with its frame header's height and width rewritten.
Bytes with_frame_size(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
  // From the FF C0 marker, two bytes of marker, two of length and one of precision put the height
  // at offset 5 and the width at 7, both big-endian. Only the header changes; the compressed data
  // still describes the old size.
  for (std::size_t i = 0; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8), jpeg[i + 6] = static_cast<std::uint8_t>(height);
      jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8), jpeg[i + 8] = static_cast<std::uint8_t>(width);
      break;
    }
  }
  return jpeg;
}

TEST(DecodeJpeg, GreyBecomesRgb) {
  const Bytes jpeg = testing::encode_jpeg(8, 8, JpegKind::Grey, Bytes(64, 128));
  auto bitmap = decode_define_bits_jpeg(jpeg, std::nullopt);
  ASSERT_TRUE(bitmap.has_value()) << bitmap.error().message();
  EXPECT_EQ(bitmap->format(), BitmapFormat::Rgb);
  EXPECT_EQ(bitmap->width(), 8u);
  expect_near_all(*bitmap, {128, 128, 128});
}

TEST(DecodeJpeg, AdobeCmykIsConvertedFromInk) {
  // Stored inverted: no cyan, full magenta and yellow, no black ink: red.
  Bytes cmyk;
  for (int i = 0; i < 64; ++i) cmyk.insert(cmyk.end(), {255, 0, 0, 255});
  auto bitmap = decode_define_bits_jpeg(testing::encode_jpeg(8, 8, JpegKind::AdobeCmyk, cmyk), std::nullopt);
  ASSERT_TRUE(bitmap.has_value()) << bitmap.error().message();
  expect_near_all(*bitmap, {255, 0, 0});
}

// The colour is capped at alpha, not multiplied by it: 200 with alpha 100 gives 100, where
// multiplying would give 78. The cap also absorbs the JPEG loss, which is why the tolerance can be
// 0.
TEST(DecodeJpeg, AlphaPlaneMakesPremultipliedRgba) {
  Bytes rgb;
  for (int i = 0; i < 16; ++i) rgb.insert(rgb.end(), {200, 200, 200});
  const Bytes jpeg = testing::encode_jpeg(4, 4, JpegKind::Rgb, rgb);
  const Bytes alpha = testing::zlib_compress(Bytes(16, 100));
  auto bitmap = decode_define_bits_jpeg(jpeg, std::span<const std::uint8_t>(alpha));
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(bitmap->format(), BitmapFormat::Rgba);
  expect_near_all(*bitmap, {100, 100, 100, 100}, 0);
}

// A 4 x 4 image needs 16 alpha bytes and gets 15. The picture survives as opaque RGB and the
// mismatch is only logged.
TEST(DecodeJpeg, ShortAlphaPlaneIsDropped) {
  base::log::Capture capture("error");
  const Bytes jpeg = testing::encode_jpeg(4, 4, JpegKind::Rgb, Bytes(48, 50));
  const Bytes alpha = testing::zlib_compress(Bytes(15, 100));
  auto bitmap = decode_define_bits_jpeg(jpeg, std::span<const std::uint8_t>(alpha));
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(bitmap->format(), BitmapFormat::Rgb);
  EXPECT_TRUE(capture.contains("kestrune_render::utils", base::log::Level::Error,
                               "Size mismatch in DefineBitsJPEG3 alpha data"));
}

// 20000 x 20000 is 400 million pixels. The decoder and the dimensions query must both refuse it,
// with the same error kind.
TEST(DecodeJpeg, HugeHeaderIsTooLargeBeforeDecoding) {
  const Bytes jpeg = with_frame_size(testing::encode_jpeg(8, 8, JpegKind::Grey, Bytes(64, 0)), 20000, 20000);
  auto bitmap = decode_define_bits_jpeg(jpeg, std::nullopt);
  ASSERT_FALSE(bitmap.has_value());
  EXPECT_EQ(bitmap.error().kind(), ErrorKind::TooLarge);
  EXPECT_EQ(decode_define_bits_jpeg_dimensions(jpeg).error().kind(), ErrorKind::TooLarge);
}

// 16 million pixels pass the size limit, so a different check has to catch this one, as the
// InvalidJpeg kind shows.
TEST(DecodeJpeg, StreamTooShortForItsSizeIsRefused) {
  // 4000 x 4000 pixels cannot fit in a few hundred bytes.
  const Bytes jpeg = with_frame_size(testing::encode_jpeg(8, 8, JpegKind::Grey, Bytes(64, 0)), 4000, 4000);
  auto bitmap = decode_define_bits_jpeg(jpeg, std::nullopt);
  ASSERT_FALSE(bitmap.has_value());
  EXPECT_EQ(bitmap.error().kind(), ErrorKind::InvalidJpeg);
  EXPECT_EQ(bitmap.error().detail(), "image data too short for its size");
}

// The right first and last two bytes get this data recognised as JPEG, so the error has to come
// from the decoder itself.
TEST(DecodeJpeg, GarbageAfterTheSignatureIsInvalid) {
  const Bytes data = {0xFF, 0xD8, 0x00, 0x01, 0x02, 0xFF, 0xD9};
  auto bitmap = decode_define_bits_jpeg(data, std::nullopt);
  ASSERT_FALSE(bitmap.has_value());
  EXPECT_EQ(bitmap.error().message(), "Invalid JPEG");
}

TEST(DecodeImage, SniffedFailures) {
  // One byte is too short for any signature.
  EXPECT_EQ(decode_define_bits_jpeg(Bytes{0x42}, std::nullopt).error().kind(), ErrorKind::UnknownType);
  const auto xr = decode_define_bits_jpeg(Bytes{0x49, 0x49, 0xBC, 0x01, 0, 0}, std::nullopt);
  EXPECT_EQ(xr.error().message(), "Not yet implemented: JPEG-XR decoding not compiled");
}

TEST(DecodePng, RgbaIsPremultiplied) {
  const Bytes png = testing::encode_png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, {255, 100, 0, 128});
  auto bitmap = decode_define_bits_jpeg(png, std::nullopt);
  ASSERT_TRUE(bitmap.has_value()) << bitmap.error().message();
  EXPECT_EQ(bitmap->format(), BitmapFormat::Rgba);
  // 100 * 128 / 255 is 50.2, cut to 50, while 255 becomes the alpha value, 128.
  EXPECT_EQ(pixels_of(*bitmap), (Bytes{128, 50, 0, 128}));
}

TEST(DecodePng, ColourTypes) {
  struct Case {
    int color_type;
    Bytes pixels;
    Bytes palette;
    BitmapFormat format;
    Bytes expected;
  };
  // Grey is widened to three equal channels, and grey 200 with alpha 128 becomes 200 * 128 / 255 =
  // 100. Palette index 1 picks the second triple, 9, 8, 7.
  const Case cases[] = {
      {PNG_COLOR_TYPE_GRAY, {77}, {}, BitmapFormat::Rgb, {77, 77, 77}},
      {PNG_COLOR_TYPE_GRAY_ALPHA, {200, 128}, {}, BitmapFormat::Rgba, {100, 100, 100, 128}},
      {PNG_COLOR_TYPE_RGB, {1, 2, 3}, {}, BitmapFormat::Rgb, {1, 2, 3}},
      {PNG_COLOR_TYPE_PALETTE, {1}, {0, 0, 0, 9, 8, 7}, BitmapFormat::Rgb, {9, 8, 7}},
  };
  for (const Case& c : cases) {
    auto bitmap = decode_define_bits_jpeg(testing::encode_png(1, 1, c.color_type, c.pixels, c.palette), std::nullopt);
    ASSERT_TRUE(bitmap.has_value()) << bitmap.error().message();
    EXPECT_EQ(bitmap->format(), c.format);
    EXPECT_EQ(pixels_of(*bitmap), c.expected);
  }
}

TEST(DecodePng, MalformedBodyGivesATransparentImage) {
  base::log::Capture capture("warn");
  Bytes png = testing::encode_png(4, 3, PNG_COLOR_TYPE_RGB, Bytes(36, 200));
  // Cut the file inside its image data.
  png.resize(png.size() - 20);
  auto bitmap = decode_define_bits_jpeg(png, std::nullopt);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(bitmap->format(), BitmapFormat::Rgba);
  EXPECT_EQ(bitmap->width(), 4u);
  // 4 x 3 pixels of four bytes each: the fallback is RGBA although the source was RGB.
  EXPECT_EQ(pixels_of(*bitmap), Bytes(48, 0));
  EXPECT_TRUE(capture.contains("kestrune_render::utils", base::log::Level::Warn, "Malformed PNG: "));
}

TEST(DecodePng, ChunkLongerThanTheFileEndsIt) {
  Bytes png = testing::encode_png(1, 1, PNG_COLOR_TYPE_RGB, {1, 2, 3});
  // A text chunk after the header that claims 1.6 GB.
  const Bytes text = {0x64, 0x00, 0x00, 0x19, 't', 'E', 'X', 't', 'a', 'b', 'c'};
  // Offset 33 is just past the 8-byte signature and the 25-byte header chunk. whole_chunks cuts
  // the file there, so no image data is left to find.
  png.insert(png.begin() + 33, text.begin(), text.end());
  auto bitmap = decode_define_bits_jpeg(png, std::nullopt);
  ASSERT_FALSE(bitmap.has_value());
  EXPECT_EQ(bitmap.error().kind(), ErrorKind::InvalidPng);
}

TEST(DecodePng, BrokenHeaderIsInvalid) {
  Bytes png = testing::encode_png(1, 1, PNG_COLOR_TYPE_RGB, {1, 2, 3});
  // Leaves the signature, the header chunk's length and type, and the width, but no height.
  png.resize(20);
  EXPECT_EQ(decode_define_bits_jpeg(png, std::nullopt).error().message(), "Invalid PNG");
  EXPECT_EQ(decode_define_bits_jpeg_dimensions(png).error().kind(), ErrorKind::InvalidPng);
}

// The bitmap takes the size of the first frame, 10 x 10, while the dimensions query reports the
// 100 x 100 screen. The 2 x 2 second frame would show if the wrong one were decoded.
TEST(DecodeGif, FirstFrameSizeAndScreenDimensions) {
  testing::GifFrame frame{45, 45, 10, 10, Bytes(100, 1), -1};
  frame.indices[0] = 0;
  testing::GifFrame second{0, 0, 2, 2, Bytes(4, 0), -1};
  const Bytes gif = testing::encode_gif(100, 100, {frame, second});
  auto bitmap = decode_define_bits_jpeg(gif, std::nullopt);
  ASSERT_TRUE(bitmap.has_value()) << bitmap.error().message();
  EXPECT_EQ(bitmap->width(), 10u);
  EXPECT_EQ(bitmap->height(), 10u);
  const Bytes data = pixels_of(*bitmap);
  // Index 0 is black and index 1 red in the colour map that encode_gif writes.
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 8), (Bytes{0, 0, 0, 255, 255, 0, 0, 255}));
  auto size = decode_define_bits_jpeg_dimensions(gif);
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(*size, (ImageDimensions{100, 100}));
}

TEST(DecodeGif, TransparentIndexIsTransparentBlack) {
  const Bytes gif = testing::encode_gif(2, 1, {testing::GifFrame{0, 0, 2, 1, {0, 1}, 1}});
  auto bitmap = decode_define_bits_jpeg(gif, std::nullopt);
  ASSERT_TRUE(bitmap.has_value());
  // The second pixel would be red by its index, but a transparent one loses its colour as well as
  // its alpha.
  EXPECT_EQ(pixels_of(*bitmap), (Bytes{0, 0, 0, 255, 0, 0, 0, 0}));
}

TEST(DecodeGif, NoFrameIsEmpty) {
  auto bitmap = decode_define_bits_jpeg(testing::encode_gif(5, 5, {}), std::nullopt);
  ASSERT_FALSE(bitmap.has_value());
  EXPECT_EQ(bitmap.error().message(), "Empty GIF");
}

TEST(DecodeImage, NonJpegWithAlphaWarns) {
  base::log::Capture capture("warn");
  const Bytes png = testing::encode_png(1, 1, PNG_COLOR_TYPE_RGB, {1, 2, 3});
  // A single byte is no zlib stream, yet decoding must still succeed with just a warning.
  const Bytes alpha = {1};
  ASSERT_TRUE(decode_define_bits_jpeg(png, std::span<const std::uint8_t>(alpha)).has_value());
  EXPECT_TRUE(capture.contains("kestrune_render::utils", base::log::Level::Warn,
                               "DefineBitsJPEG contains non-JPEG data with alpha; probably incorrect"));
}

}  // namespace
}  // namespace render::utils
