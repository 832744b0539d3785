/*
 * Pins down how Reader decodes scalars, strings, bit-packed records and tag headers, and where it
 * stands after a success or a failure. Each test lays out bytes, reads them in order through one
 * Reader and uses the remaining size to see what was consumed. Errors come with two texts: the
 * plain byte reads report an unexpected end of file, while read_exact and the bit-packed records
 * report a buffer that could not be filled. Callers can see the difference, so the tests compare
 * the exact text.
 */
#include "swf/read.hpp"

#include <gtest/gtest.h>

#include "bytes.hpp"

namespace swf::read {
namespace {

using testing::bytes;
using testing::reader_of;

TEST(Reader, ReadsLittleEndianScalars) {
  // The reads below take 1 + 2 + 2 + 4 + 4 + 2 + 4 = 19 bytes, the whole array, so a read of the
  // wrong width shifts every later value and leaves the final emptiness check to fail.
  auto data = bytes({0x01, 0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3F, 0x80, 0x01, 0x00,
                     0x00, 0x01, 0x00});
  Reader r = reader_of(data);
  EXPECT_EQ(r.read_u8().value(), 0x01);
  EXPECT_EQ(r.read_u16().value(), 0x1234);
  EXPECT_EQ(r.read_i16().value(), -2);
  EXPECT_EQ(r.read_u32().value(), 0x12345678u);
  EXPECT_EQ(r.read_f32().value(), 1.0f);
  EXPECT_EQ(r.read_fixed8().value(), Fixed8{0x0180});  // 1.5
  EXPECT_EQ(r.read_fixed16().value(), Fixed16{0x00010000});
  EXPECT_TRUE(r.empty());
}

TEST(Reader, ShortReadsFailWithBareEofAndDoNotMove) {
  auto one = bytes({0x01});
  Reader r = reader_of(one);
  auto v = r.read_u16();
  ASSERT_FALSE(v);
  EXPECT_TRUE(v.error().is_eof());
  EXPECT_EQ(v.error().message(), "unexpected end of file");
  // The failed two-byte read must not swallow the single byte that was there.
  EXPECT_EQ(r.size(), 1u);

  auto three = bytes({1, 2, 3});
  Reader r3 = reader_of(three);
  // read_rgba needs four bytes and fails on three; read_rgb then succeeds on the same three, which
  // proves that nothing was consumed. It fills in alpha as 255.
  EXPECT_EQ(r3.read_rgba().error().message(), "unexpected end of file");
  EXPECT_EQ(r3.read_rgb().value(), (Color{1, 2, 3, 255}));
}

TEST(Reader, StringsBorrowTheBytesUpToTheNul) {
  auto data = bytes({'a', 'b', 0, 'c'});
  Reader r = reader_of(data);
  auto s = r.read_str().value();
  EXPECT_EQ(s, "ab");
  // Equal pointers show that the string is a view into the input, so the input must outlive it.
  EXPECT_EQ(s.data(), data.data());
  // The NUL is consumed with the string but is not part of it. What remains is 'c', which has no
  // NUL after it, so the next read fails.
  EXPECT_EQ(r.size(), 1u);
  auto missing = r.read_str();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "unexpected end of file");
}

TEST(Reader, LengthPrefixedStringsAreCutAtTheirFirstNul) {
  auto data = bytes({4, 'a', 'b', 0, 'x', 'z'});
  Reader r = reader_of(data);
  // The length 4 covers a, b, NUL and x. The text stops at the NUL, yet the reader still skips all
  // four bytes, so the next one is 'z'.
  EXPECT_EQ(r.read_str_with_len().value(), "ab");
  EXPECT_EQ(r.read_u8().value(), 'z');
  auto short_data = bytes({3, 'a'});
  Reader r2 = reader_of(short_data);
  EXPECT_TRUE(r2.read_str_with_len().error().is_eof());
}

TEST(Reader, EncodedU32) {
  struct Case {
    testing::ByteVec data;
    std::uint32_t value;
    std::size_t consumed;
  };
  // Each byte gives seven bits, lowest group first: 0x80, 0x01 is 0 + (1 << 7) = 128. In the last
  // row the fifth byte adds 1 << 28 = 0x10000000 and 0x7F stays unread.
  const Case cases[] = {
      {bytes({0x05}), 5, 1},
      {bytes({0x80, 0x01}), 128, 2},
      {bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), 4294967295u, 5},
      // The fifth byte is always the last, whatever its high bit says.
      {bytes({0x80, 0x80, 0x80, 0x80, 0x81, 0x7F}), 0x10000000u, 5},
  };
  for (const auto& c : cases) {
    Reader r = reader_of(c.data);
    EXPECT_EQ(r.read_encoded_u32().value(), c.value);
    EXPECT_EQ(c.data.size() - r.size(), c.consumed);
  }
  auto cut = bytes({0x80});
  Reader r = reader_of(cut);
  EXPECT_TRUE(r.read_encoded_u32().error().is_eof());
}

TEST(Reader, ReadExactFailsWithFillWholeBuffer) {
  auto data = bytes({1, 2});
  Reader r = reader_of(data);
  // The same shortage gives a different text from read_exact than from read_slice. Neither moves
  // the reader, since both bytes are still there for the last call.
  EXPECT_EQ(r.read_exact(3).error().message(), "failed to fill whole buffer");
  EXPECT_EQ(r.read_slice(3).error().message(), "unexpected end of file");
  EXPECT_EQ(r.read_exact(2).value().size(), 2u);
}

TEST(Rectangle, ZeroBitsIsOneByteOfZeros) {
  auto data = bytes({0x00, 0xAA});
  Reader r = reader_of(data);
  // A five-bit width of 0 makes all four fields empty. The five bits are padded to one byte, so
  // 0xAA is left.
  EXPECT_EQ(r.read_rectangle().value(), Rectangle{});
  EXPECT_EQ(r.size(), 1u);
}

TEST(Rectangle, ReadsFourSignedFields) {
  // Nbits 15: the 550 x 400 stage (0, 11000, 0, 8000).
  auto data = bytes({0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00, 0x42});
  // Five bits of width and four fields of 15 make 65 bits, padded to 9 bytes, so the next byte
  // read is 0x42. The stage is in twips, 20 to a pixel: 550 x 20 = 11000.
  Reader r = reader_of(data);
  EXPECT_EQ(r.read_rectangle().value(), (Rectangle{Twips(0), Twips(11000), Twips(0), Twips(8000)}));
  EXPECT_EQ(r.read_u8().value(), 0x42);
  // Nbits 1: only 0 and -1 fit.
  auto ones = bytes({0b00001'1'0'1, 0b0'0000000});
  // The fields are sign-extended, so a single set bit reads as -1. The order is both x bounds,
  // then both y bounds.
  Reader r1 = reader_of(ones);
  EXPECT_EQ(r1.read_rectangle().value(), (Rectangle{Twips(-1), Twips(0), Twips(-1), Twips(0)}));
}

TEST(Rectangle, RunningOutFailsWithFillWholeBuffer) {
  testing::ByteVec empty;
  Reader r = reader_of(empty);
  EXPECT_EQ(r.read_rectangle().error().message(), "failed to fill whole buffer");
  auto data = bytes({0x78, 0x00});  // 15-bit fields announced, two bytes present
  Reader r2 = reader_of(data);
  EXPECT_EQ(r2.read_rectangle().error().message(), "failed to fill whole buffer");
  EXPECT_EQ(r2.read_matrix().error().message(), "failed to fill whole buffer");
  EXPECT_EQ(r2.read_color_transform(true).error().message(), "failed to fill whole buffer");
}

TEST(Matrix, ZeroByteIsIdentity) {
  auto data = bytes({0x00, 0x11});
  Reader r = reader_of(data);
  // Without the scale flag, a and d keep the value one; this differs from a scale that is present
  // with zero-width fields, which the next test covers.
  EXPECT_EQ(r.read_matrix().value(), Matrix::identity());
  EXPECT_EQ(r.size(), 1u);
}

TEST(Matrix, ScaleWithZeroBitsIsZero) {
  // HasScale 1, NScaleBits 00000, HasRotate 0, NTranslateBits 00000.
  auto data = bytes({0b1'00000'0'0, 0b0000'0000});
  Reader r = reader_of(data);
  Matrix m = r.read_matrix().value();
  EXPECT_EQ(m.a, Fixed16{0});
  EXPECT_EQ(m.d, Fixed16{0});
  EXPECT_EQ(m.b, Fixed16{0});
  EXPECT_EQ(r.size(), 0u);
}

TEST(Matrix, ReadsAllFields) {
  // HasScale, 3 bits: a=1 (001), d=-1 (111); HasRotate, 2 bits: b=1 (01), c=-2 (10);
  // translate 4 bits: tx=5 (0101), ty=-3 (1101).
  // Bits: 1 00011 001 111 1 00010 01 10 00100 0101 1101 -> padded.
  auto data = bytes({0b1000'1100, 0b1111'1000, 0b1001'1000, 0b1000'1011, 0b1010'0000});
  // The 35 bits fill five bytes after padding. The fixed-point values are raw: a = Fixed16{1} is
  // 1/65536, not 1.0, which would be Fixed16{0x10000}.
  Reader r = reader_of(data);
  Matrix m = r.read_matrix().value();
  EXPECT_EQ(m.a, Fixed16{1});
  EXPECT_EQ(m.d, Fixed16{-1});
  EXPECT_EQ(m.b, Fixed16{1});
  EXPECT_EQ(m.c, Fixed16{-2});
  EXPECT_EQ(m.tx, Twips(5));
  EXPECT_EQ(m.ty, Twips(-3));
  EXPECT_TRUE(r.empty());
}

TEST(ColorTransform, ZeroByteIsIdentity) {
  auto data = bytes({0x00});
  Reader r = reader_of(data);
  EXPECT_EQ(r.read_color_transform(false).value(), ColorTransform::identity());
}

TEST(ColorTransform, MultTermsWithZeroBitsAreZero) {
  // The bits are add 0, multiply 1, width 0000 and two of padding. A multiply term that is present
  // but has no bits is 0, not the identity's 256.
  auto data = bytes({0b0100'0000});
  Reader with_alpha = reader_of(data);
  ColorTransform a = with_alpha.read_color_transform(true).value();
  EXPECT_EQ(a.r_multiply, Fixed8{0});
  EXPECT_EQ(a.a_multiply, Fixed8{0});
  Reader without = reader_of(data);
  ColorTransform b = without.read_color_transform(false).value();
  EXPECT_EQ(b.g_multiply, Fixed8{0});
  // Without alpha in the record, the alpha multiplier is not read and stays at 256, which is 1.0.
  EXPECT_EQ(b.a_multiply, Fixed8{256});
}

TEST(ColorTransform, ReadsMultiplyThenAddTerms) {
  // add+mult, 10 bits: mult 256, 128, -1, 64 (alpha); add 1, -2, 3, -4.
  // 1 1 1010 | 0100000000 0010000000 1111111111 0001000000 | 0000000001 1111111110 0000000011 1111111100
  std::string bits =
      "111010"
      "0100000000"
      "0010000000"
      "1111111111"
      "0001000000"
      "0000000001"
      "1111111110"
      "0000000011"
      "1111111100";
  while (bits.size() % 8) bits += '0';
  // The 6 + 80 = 86 bits were padded to 88, which makes 11 bytes. Unpadded, the last six, 111100,
  // would parse as 0x3C instead of 0xF0.
  testing::ByteVec data;
  for (std::size_t i = 0; i < bits.size(); i += 8)
    data.push_back(static_cast<std::uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2)));
  Reader r = reader_of(data);
  ColorTransform ct = r.read_color_transform(true).value();
  EXPECT_EQ(ct, (ColorTransform{Fixed8{256}, Fixed8{128}, Fixed8{-1}, Fixed8{64}, 1, -2, 3, -4}));
  EXPECT_TRUE(r.empty());
}

TEST(TagHeader, ShortAndLongForms) {
  auto show_frame = bytes({0x40, 0x00});
  Reader r = reader_of(show_frame);
  // The word is 0x0040: the code is 0x40 >> 6 = 1 and the low six bits, the length, are 0. In the
  // long form below, those six bits are all set and a 32-bit length follows.
  EXPECT_EQ(r.read_tag_code_and_length().value(), (TagHeader{1, 0}));
  auto long_form = bytes({0x3F, 0x00, 0x05, 0x00, 0x00, 0x00});
  Reader r2 = reader_of(long_form);
  EXPECT_EQ(r2.read_tag_code_and_length().value(), (TagHeader{0, 5}));
}

TEST(TagHeader, LongFormCutShortStandsAfterTheWord) {
  auto data = bytes({0x3F, 0x00, 0x05, 0x00, 0x00});
  Reader r = reader_of(data);
  auto h = r.read_tag_code_and_length();
  ASSERT_FALSE(h);
  EXPECT_TRUE(h.error().is_eof());
  // The two-byte word is already consumed when the length fails, leaving 5 - 2 = 3 bytes. A cut
  // inside the word itself, as below, moves nothing.
  EXPECT_EQ(r.size(), 3u);
  auto one = bytes({0x40});
  Reader r1 = reader_of(one);
  EXPECT_TRUE(r1.read_tag_code_and_length().error().is_eof());
  EXPECT_EQ(r1.size(), 1u);
}

}  // namespace
}  // namespace swf::read
