/*
 * Checks how Bitmap stores and converts pixels: data length against size and format, borrowing
 * against owning, and conversion to RGBA or to colour values. Each test builds a tiny bitmap and
 * compares exact bytes, so a change in rounding, channel order or padding shows up directly. The
 * log and death tests also fix the wording of the messages.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "render/bitmap.hpp"

namespace render {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 2 x 2 RGBA bitmap needs 16 bytes: ten are padded with zeros, twenty lose their last four.
TEST(Bitmap, WrongDataLengthIsResizedWithAWarning) {
  base::log::Capture capture("warn");
  Bytes ten = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Bitmap grown = Bitmap::make(2, 2, BitmapFormat::Rgba, ten);
  ASSERT_EQ(grown.data().size(), 16u);
  EXPECT_TRUE(std::equal(ten.begin(), ten.end(), grown.data().begin()));
  EXPECT_EQ(grown.data()[15], 0);
  EXPECT_TRUE(capture.contains("kestrune_render::utils", base::log::Level::Warn,
                               "Incorrect bitmap data size, expected 16 bytes, got 10"));

  Bytes twenty(20);
  for (std::size_t i = 0; i < twenty.size(); ++i) twenty[i] = static_cast<std::uint8_t>(i);
  const Bitmap cut = Bitmap::make(2, 2, BitmapFormat::Rgba, twenty);
  EXPECT_EQ(Bytes(cut.data().begin(), cut.data().end()), Bytes(twenty.begin(), twenty.begin() + 16));
}

TEST(Bitmap, ExpectedLengths) {
  EXPECT_EQ(bitmap_data_len(BitmapFormat::Rgb, 3, 3), 27u);
  // Chroma sides round up: 9 luma bytes plus two 2 x 2 planes make 17, and a full-size alpha plane
  // adds 9 for 26.
  EXPECT_EQ(bitmap_data_len(BitmapFormat::Yuv420p, 3, 3), 17u);
  EXPECT_EQ(bitmap_data_len(BitmapFormat::Yuva420p, 3, 3), 26u);
}

TEST(Bitmap, BorrowedDataIsCopiedOnlyToChange) {
  const Bytes pixels = {1, 2, 3, 4};
  Bitmap bitmap = Bitmap::borrowed(1, 1, BitmapFormat::Rgba, pixels);
  EXPECT_TRUE(bitmap.is_borrowed());
  EXPECT_EQ(bitmap.data().data(), pixels.data());
  // Asking for mutable data makes the copy, so the const source keeps its 1.
  bitmap.data_mut()[0] = 9;
  EXPECT_FALSE(bitmap.is_borrowed());
  EXPECT_EQ(pixels[0], 1);
  EXPECT_EQ(bitmap.data()[0], 9);
}

TEST(Bitmap, RgbToRgbaIsOpaque) {
  const Bitmap rgba = Bitmap::make(2, 1, BitmapFormat::Rgb, {1, 2, 3, 4, 5, 6}).to_rgba();
  EXPECT_EQ(rgba.format(), BitmapFormat::Rgba);
  EXPECT_EQ(Bytes(rgba.data().begin(), rgba.data().end()), (Bytes{1, 2, 3, 255, 4, 5, 6, 255}));
}

TEST(Bitmap, YuvaToRgbaKeepsColourWithinAlpha) {
  // 2 x 2: luma white (235), neutral chroma, then alpha 255, 100, 0, 255.
  const Bitmap bitmap = Bitmap::make(2, 2, BitmapFormat::Yuva420p, {235, 235, 16, 235, 128, 128, 255, 100, 0, 255});
  const Bitmap rgba = bitmap.to_rgba();
  // White under alpha 100 comes out as 100, since no channel may exceed its alpha.
  EXPECT_EQ(Bytes(rgba.data().begin(), rgba.data().end()),
            (Bytes{255, 255, 255, 255, 100, 100, 100, 100, 0, 0, 0, 0, 255, 255, 255, 255}));
}

TEST(Bitmap, AsColors) {
  const Bytes rgb = {10, 20, 30};
  const Bitmap bitmap = Bitmap::borrowed(1, 1, BitmapFormat::Rgb, rgb);
  const std::vector<swf::Color> colors = bitmap.as_colors();
  ASSERT_EQ(colors.size(), 1u);
  EXPECT_EQ(colors[0], (swf::Color{10, 20, 30, 255}));
  const Bitmap rgba = Bitmap::make(1, 1, BitmapFormat::Rgba, {1, 2, 3, 4});
  // Red lands in the lowest byte and alpha in the highest.
  EXPECT_EQ(rgba.collect_pixels_u32(), std::vector<std::uint32_t>{0x04030201u});
}

TEST(BitmapDeathTest, YuvAsColorsIsFatal) {
  const Bitmap bitmap = Bitmap::make(1, 1, BitmapFormat::Yuv420p, {});
  // The pattern is a regular expression, hence the escaped parentheses.
  EXPECT_DEATH((void)bitmap.as_colors(), "Can't iterate over non-RGB\\(A\\) bitmaps");
}

}  // namespace
}  // namespace render
