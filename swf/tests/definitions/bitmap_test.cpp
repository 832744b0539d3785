/*
 * Checks the readers of bitmap tag bodies: the fields ahead of the image, where the image bytes
 * end, and which formats each tag version accepts. Each test builds a body with ByteBuilder,
 * without the tag header, and passes the version as an argument where the layout depends on it.
 */
#include "swf/definitions/bitmap.hpp"

#include <gtest/gtest.h>

#include "bytes.hpp"

namespace swf {
namespace {

using testing::ByteBuilder;
using testing::error_message;

TEST(DefineBits, IdAndTheRest) {
  auto empty = swf::read_define_bits(ByteBuilder().u16(4).data());
  ASSERT_TRUE(empty) << error_message(empty);
  EXPECT_EQ(empty->id, 4);
  EXPECT_TRUE(empty->data.empty());
  auto bits = swf::read_define_bits(ByteBuilder().u16(4).raw({0xFF, 0xD8}).data());
  ASSERT_TRUE(bits);
  EXPECT_EQ(bits->data.size(), 2u);
  // One byte cannot hold the 16-bit id. An id with nothing after it, as above, is accepted.
  EXPECT_EQ(error_message(swf::read_define_bits(ByteBuilder().u8(4).data())), "unexpected end of file");
}

TEST(DefineBitsJpeg3, SplitsImageAndAlpha) {
  // The 32-bit offset 3 splits the five bytes into image 1, 2, 3 and alpha 4, 5. The builder is
  // named so that its bytes outlive the result whose contents are compared.
  ByteBuilder body = ByteBuilder().u16(8).u32(3).raw({1, 2, 3, 4, 5});
  auto jpeg = swf::read_define_bits_jpeg_3_or_4(body.data(), 3);
  ASSERT_TRUE(jpeg) << error_message(jpeg);
  // Version 3 has no deblocking field, so the value stays zero.
  EXPECT_EQ(jpeg->deblocking, Fixed8{});
  EXPECT_EQ(std::vector<std::uint8_t>(jpeg->data.begin(), jpeg->data.end()), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(jpeg->alpha_data.size(), 2u);

  // The offset equal to what remains: no alpha; beyond it: a failure.
  auto no_alpha = swf::read_define_bits_jpeg_3_or_4(ByteBuilder().u16(8).u32(2).raw({1, 2}).data(), 3);
  ASSERT_TRUE(no_alpha);
  EXPECT_TRUE(no_alpha->alpha_data.empty());
  EXPECT_EQ(error_message(swf::read_define_bits_jpeg_3_or_4(ByteBuilder().u16(8).u32(3).raw({1, 2}).data(), 3)),
            "unexpected end of file");

  // Version 4 reads the deblocking value before the image.
  ByteBuilder body4 = ByteBuilder().u16(8).u32(1).u16(0x0080).raw({9, 7});
  auto jpeg4 = swf::read_define_bits_jpeg_3_or_4(body4.data(), 4);
  ASSERT_TRUE(jpeg4) << error_message(jpeg4);
  EXPECT_EQ(jpeg4->version, 4);
  EXPECT_EQ(jpeg4->deblocking, Fixed8{0x80});
  // The offset counts from after the deblocking field: with offset 1 the image is the single byte
  // 9 and the alpha is 7. Counted from before that field, it would end inside it.
  EXPECT_EQ(jpeg4->data[0], 9);
  EXPECT_EQ(jpeg4->alpha_data[0], 7);
}

TEST(DefineBitsLossless, Formats) {
  // The body is the same for each format, so what differs in the results comes from the format
  // byte and the version.
  auto body = [](std::uint8_t format) { return ByteBuilder().u16(1).u8(format).u16(10).u16(20).raw({0x78, 0x9C}); };
  auto map = swf::read_define_bits_lossless(body(3).data(), 2);
  ASSERT_TRUE(map) << error_message(map);
  EXPECT_EQ(map->format, (BitmapFormat{BitmapFormatKind::ColorMap8, 0x78}));  // the table size comes first
  // The colour table size took 0x78 out of the two trailing bytes, which leaves 0x9C as data.
  EXPECT_EQ(map->data.size(), 1u);
  EXPECT_EQ(map->width, 10);
  EXPECT_EQ(map->height, 20);

  auto rgb15 = swf::read_define_bits_lossless(body(4).data(), 1);
  ASSERT_TRUE(rgb15);
  EXPECT_EQ(rgb15->format.kind, BitmapFormatKind::Rgb15);
  EXPECT_EQ(rgb15->data.size(), 2u);
  // Format 4 is valid in version 1 only; the same body read as version 2 is refused.
  EXPECT_EQ(error_message(swf::read_define_bits_lossless(body(4).data(), 2)), "Invalid data: Invalid bitmap format.");

  auto rgb32 = swf::read_define_bits_lossless(body(5).data(), 2);
  ASSERT_TRUE(rgb32);
  EXPECT_EQ(rgb32->format.kind, BitmapFormatKind::Rgb32);
  for (std::uint8_t format : {0, 1, 2, 6}) {
    EXPECT_EQ(error_message(swf::read_define_bits_lossless(body(format).data(), 1)),
              "Invalid data: Invalid bitmap format.");
  }
  // Format 5 is valid, so the failure comes from the missing height.
  EXPECT_EQ(error_message(swf::read_define_bits_lossless(ByteBuilder().u16(1).u8(5).u16(10).data(), 1)),
            "unexpected end of file");
}

}  // namespace
}  // namespace swf
