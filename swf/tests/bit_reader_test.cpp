/*
 * Checks how BitCursor pulls bit fields out of the byte reader beneath it. The tests wrap a small
 * byte vector in a reader, read fields through a cursor, then check the values, the error, or how
 * many whole bytes the reader still holds. Cursor and reader share one position, so what one
 * consumes is gone for the other.
 */
#include "swf/bit_reader.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "bytes.hpp"
#include "swf/read.hpp"

namespace swf::read {
namespace {

using testing::reader_of;

TEST(BitCursor, ReadsMostSignificantBitFirstAcrossBytes) {
  std::vector<std::uint8_t> bytes{0b1011'0011, 0b0101'1111, 0xAB};
  Reader r = reader_of(bytes);
  {
    BitCursor bits(r);
    EXPECT_EQ(bits.read_bit().value(), true);
    EXPECT_EQ(bits.read_ubits(3).value(), 0b011u);
    // These 8 bits straddle two bytes: 0011 is left over from the first and 0101 opens the second.
    EXPECT_EQ(bits.read_ubits(8).value(), 0b0011'0101u);
    EXPECT_EQ(bits.read_sbits(3).value(), -1);  // 111
  }
  // The dropped cursor leaves the rest of its byte unread; the next byte is whole.
  EXPECT_EQ(r.read_u8().value(), 0xAB);
}

TEST(BitCursor, ZeroBitsReadNothingAndLargeCountsFail) {
  std::vector<std::uint8_t> bytes{0xFF};
  Reader r = reader_of(bytes);
  BitCursor bits(r);
  EXPECT_EQ(bits.read_ubits(0).value(), 0u);
  EXPECT_EQ(bits.read_sbits(0).value(), 0);
  EXPECT_EQ(r.size(), 1u);
  // Just 8 bits exist, yet the error is InvalidInput and not end of data: the limit of 32 takes
  // precedence over running out.
  auto too_many = bits.read_ubits(33);
  ASSERT_FALSE(too_many);
  EXPECT_EQ(too_many.error().message(), "excessive bits for type read");
  EXPECT_EQ(too_many.error().io_kind(), IoErrorKind::InvalidInput);
}

TEST(BitCursor, ReadsThirtyTwoBitsAndSignExtends) {
  std::vector<std::uint8_t> bytes{0x80, 0x00, 0x00, 0x01, 0xC0};
  Reader r = reader_of(bytes);
  BitCursor bits(r);
  EXPECT_EQ(bits.read_bit().value(), true);
  // Starting one bit in, the field touches five bytes: the 31 bits left of 80 00 00 01 give 1,
  // then the top bit of C0 makes it 1 * 2 + 1 = 3.
  EXPECT_EQ(bits.read_ubits(32).value(), 0x00000003u);
  EXPECT_EQ(bits.read_sbits(1).value(), -1);
  EXPECT_EQ(bits.read_sbits(1).value(), 0);
  std::vector<std::uint8_t> all{0xFF, 0xFF, 0xFF, 0xFE};
  Reader r2 = reader_of(all);
  BitCursor b2(r2);
  EXPECT_EQ(b2.read_sbits(32).value(), -2);
}

TEST(BitCursor, RunningOutFailsWithFillWholeBuffer) {
  std::vector<std::uint8_t> bytes{0xFF};
  Reader r = reader_of(bytes);
  BitCursor bits(r);
  auto v = bits.read_ubits(9);
  ASSERT_FALSE(v);
  EXPECT_TRUE(v.error().is_eof());
  EXPECT_EQ(v.error().message(), "failed to fill whole buffer");
}

TEST(BitCursor, FieldEndingOnByteBoundaryLeavesNextByte) {
  std::vector<std::uint8_t> bytes{0x12, 0x34};
  Reader r = reader_of(bytes);
  BitCursor bits(r);
  EXPECT_EQ(bits.read_ubits(8).value(), 0x12u);
  // The second byte is fetched only when a bit of it is needed, even while the cursor lives.
  EXPECT_EQ(r.size(), 1u);
}

}  // namespace
}  // namespace swf::read
