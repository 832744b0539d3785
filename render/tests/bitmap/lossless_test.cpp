/*
 * Checks how lossless bitmap tags become RGBA pixels, for the palette, 15-bit and 32-bit formats
 * and for tag versions 1 and 2. Each test gives raw bytes to make(), which compresses them and
 * fills in the tag, and then calls decode(), which attaches the data and runs the decoder. Short
 * data still yields a bitmap, whereas a broken stream, an unsupported format or an excessive size
 * yields an error.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "encoders.hpp"
#include "render/utils.hpp"

namespace render::utils {
namespace lossless_test {

using Bytes = std::vector<std::uint8_t>;
using swf::BitmapFormatKind;

// Keeps the compressed bytes beside the tag that describes them, so that a test can change either
// one between make() and decode().
struct Lossless {
  Bytes compressed;
  swf::DefineBitsLossless tag;
};

// Leaves the tag's data unset, since decode() fills it in, and its id at the default.
Lossless make(std::uint8_t version, swf::BitmapFormat format, std::uint16_t w, std::uint16_t h, const Bytes& raw) {
  Lossless l{testing::zlib_compress(raw), {}};
  l.tag.version = version;
  l.tag.format = format;
  l.tag.width = w;
  l.tag.height = h;
  return l;
}

// Attaches the data on each call, so a buffer replaced after make() is the one decoded.
base::Result<Bitmap, Error> decode(Lossless& l) {
  l.tag.data = swf::Bytes(l.compressed);
  return decode_define_bits_lossless(l.tag);
}

Bytes pixels_of(const Bitmap& b) { return Bytes(b.data().begin(), b.data().end()); }

TEST(DecodeLossless, Rgb15InVersion2IsUnsupported) {
  Lossless l = make(2, {BitmapFormatKind::Rgb15, 0}, 1, 1, {0, 0, 0, 0});
  auto bitmap = decode(l);
  ASSERT_FALSE(bitmap.has_value());
  EXPECT_EQ(bitmap.error().message(), "Unsupported DefineBitsLossless2 format Rgb15");
}

// The stored colour number is one less than the palette size. Version 1 has RGB entries and turns
// a bad index into opaque black; version 2 has RGBA entries and turns it into transparent black.
TEST(DecodeLossless, PaletteRowsArePaddedAndOutOfRangeIndexesByVersion) {
  // Two entries, then indexes 0, 1, 255 and one padding byte.
  Lossless v1 = make(1, {BitmapFormatKind::ColorMap8, 1}, 3, 1, {10, 20, 30, 40, 50, 60, 0, 1, 255, 0xEE});
  auto bitmap = decode(v1);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(pixels_of(*bitmap), (Bytes{10, 20, 30, 255, 40, 50, 60, 255, 0, 0, 0, 255}));

  // One RGBA entry, then two rows of two indexes, each padded to four bytes. Index 5 is out of
  // range in both rows.
  Lossless v2 = make(2, {BitmapFormatKind::ColorMap8, 0}, 2, 2, {9, 8, 7, 200, 0, 5, 0, 0, 5, 0, 0, 0});
  auto transparent = decode(v2);
  ASSERT_TRUE(transparent.has_value());
  EXPECT_EQ(pixels_of(*transparent), (Bytes{9, 8, 7, 200, 0, 0, 0, 0, 0, 0, 0, 0, 9, 8, 7, 200}));
}

TEST(DecodeLossless, DataEndingEarlyLeavesTransparentPixels) {
  // After the white entry just two index bytes remain, enough for the first row without its
  // padding. The second row stays transparent, although version 1 pixels are otherwise opaque.
  Lossless cut = make(1, {BitmapFormatKind::ColorMap8, 0}, 2, 2, {255, 255, 255, 0, 0});
  auto bitmap = decode(cut);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(pixels_of(*bitmap), (Bytes{255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}));

  // Four entries need 12 bytes and there are 2, so no palette can be read and the pixel stays
  // zero.
  Lossless no_palette = make(1, {BitmapFormatKind::ColorMap8, 3}, 1, 1, {1, 2});
  auto empty = decode(no_palette);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(pixels_of(*empty), Bytes(4, 0));
}

// The expected sizes follow from 64,000,000 pixels: one byte each plus a 3-byte palette entry, two
// bytes each, or four bytes each. 8000 is a multiple of 4, so rows need no padding.
TEST(DecodeLossless, AnImageLargerThanItsDataSaysSoOnce) {
  struct Case {
    swf::BitmapFormat format;
    const char* text;
  };
  // 8000 x 8000 from 4 KB of data.
  for (const Case& c : {Case{{BitmapFormatKind::ColorMap8, 0}, "has 4096 of its 64000003 bytes of data"},
                        Case{{BitmapFormatKind::Rgb15, 0}, "has 4096 of its 128000000 bytes of data"},
                        Case{{BitmapFormatKind::Rgb32, 0}, "expected 256000000 bytes, got 4096"}}) {
    base::log::Capture capture("warn");
    Lossless l = make(1, c.format, 8000, 8000, Bytes(4096, 0));
    l.tag.id = 7;
    auto bitmap = decode(l);
    ASSERT_TRUE(bitmap.has_value()) << c.text;
    EXPECT_EQ(bitmap->width(), 8000u);
    // One warning for the whole image, not one per row or pixel.
    ASSERT_EQ(capture.records().size(), 1u) << c.text;
    EXPECT_NE(capture.records()[0].message.find(c.text), std::string::npos) << capture.records()[0].message;
  }
}

TEST(DecodeLossless, FifteenBitPixels) {
  // Width 1 is odd: each row is padded by one 16-bit value.
  Lossless l = make(1, {BitmapFormatKind::Rgb15, 0}, 1, 2, {0x7F, 0xFF, 0xAA, 0xAA, 0x00, 0x00, 0xAA, 0xAA});
  auto bitmap = decode(l);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(pixels_of(*bitmap), (Bytes{255, 255, 255, 255, 0, 0, 0, 255}));
  // Values are big-endian with red in the top five bits and blue in the lowest: 0x7C00 is full red
  // and 0x001F full blue. A full 31 widens to 255.
  Lossless red = make(1, {BitmapFormatKind::Rgb15, 0}, 2, 1, {0x7C, 0x00, 0x00, 0x1F});
  EXPECT_EQ(pixels_of(*decode(red)), (Bytes{255, 0, 0, 255, 0, 0, 255, 255}));
}

// The alpha byte comes first in the data but last in the output. Version 1 ignores it and writes
// 255.
TEST(DecodeLossless, ThirtyTwoBitAlphaByVersion) {
  Lossless v1 = make(1, {BitmapFormatKind::Rgb32, 0}, 1, 1, {0x00, 10, 20, 30});
  EXPECT_EQ(pixels_of(*decode(v1)), (Bytes{10, 20, 30, 255}));
  Lossless v2 = make(2, {BitmapFormatKind::Rgb32, 0}, 1, 1, {40, 10, 20, 30});
  EXPECT_EQ(pixels_of(*decode(v2)), (Bytes{10, 20, 30, 40}));
}

TEST(DecodeLossless, HugeSizeFailsBeforeAllocating) {
  // 65535 x 65535 x 4 is 17,179,344,900 bytes, more than 32 bits can count, so the size arithmetic
  // must not wrap.
  Lossless l = make(2, {BitmapFormatKind::Rgb32, 0}, 65535, 65535, Bytes(100, 0));
  auto bitmap = decode(l);
  ASSERT_FALSE(bitmap.has_value());
  EXPECT_EQ(bitmap.error().kind(), ErrorKind::TooLarge);
  l.tag.format = {BitmapFormatKind::ColorMap8, 0};
  EXPECT_EQ(decode(l).error().kind(), ErrorKind::TooLarge);
}

TEST(DecodeLossless, InflationStopsAtTheImageSize) {
  // Ten million bytes for a 2 x 2 image: only 16 are inflated.
  Lossless bomb = make(2, {BitmapFormatKind::Rgb32, 0}, 2, 2, Bytes(10'000'000, 0xFF));
  auto bitmap = decode(bomb);
  ASSERT_TRUE(bitmap.has_value());
  EXPECT_EQ(pixels_of(*bitmap), Bytes(16, 0xFF));
}

TEST(DecodeLossless, BrokenZlibIsReported) {
  Lossless l = make(1, {BitmapFormatKind::Rgb32, 0}, 1, 1, {});
  // Replaces the valid stream from make() with bytes that have no zlib header.
  l.compressed = {1, 2, 3};
  EXPECT_EQ(decode(l).error().kind(), ErrorKind::InvalidZlibCompression);
}

}  // namespace
}  // namespace render::utils
