/*
 * These tests pin down how a reader moves over borrowed bytes and how the file header is parsed on
 * top of it. A read moves the position by the width of its field, while a failed read or seek
 * returns an error and leaves the position where it was. Callers rely on this to retry from the
 * same place once more data is there. The position is a 64-bit number that may lie far past the
 * data, so arithmetic on it is checked separately from the data's length.
 */
#include "flv/reader.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "bytes.hpp"
#include "flv/error.hpp"
#include "flv/header.hpp"

namespace flv {
namespace {

using testing::ByteBuilder;

TEST(FlvReader, SeeksFromEachOrigin) {
  ByteBuilder data = ByteBuilder().text("0123456789");
  // The second argument is the starting position; without it the reader starts at 0.
  Reader reader(data.span(), 3);

  EXPECT_EQ(reader.seek(SeekFrom::Current, 0), 3u);
  EXPECT_EQ(reader.seek(SeekFrom::Current, 4), 7u);
  EXPECT_EQ(reader.seek(SeekFrom::Current, -7), 0u);
  // An offset from the end counts backwards, so 4 in ten bytes gives 10 - 4 = 6.
  EXPECT_EQ(reader.seek(SeekFrom::End, 4), 6u);
  EXPECT_EQ(reader.seek(SeekFrom::End, 0), 10u);
  // From the start any value is taken, even far past the end.
  EXPECT_EQ(reader.seek(SeekFrom::Start, 1000), 1000u);
  EXPECT_EQ(reader.position(), 1000u);
}

TEST(FlvReader, RefusesSeeksBeforeTheStartAndStays) {
  ByteBuilder data = ByteBuilder().text("0123456789");
  Reader reader(data.span(), 5);
  const Error invalid = Error::io(IoErrorKind::InvalidInput, "invalid seek to a negative or overflowing position");

  // 5 - 6 would be -1. The seek from the end below fails the same way, with 10 - 11.
  EXPECT_EQ(reader.seek(SeekFrom::Current, -6), std::unexpected(invalid));
  EXPECT_EQ(reader.position(), 5u);
  EXPECT_EQ(reader.seek(SeekFrom::End, 11), std::unexpected(invalid));
  EXPECT_EQ(reader.position(), 5u);
  EXPECT_EQ(invalid.message(), "IO error (InvalidInput, invalid seek to a negative or overflowing position)");
}

TEST(FlvReader, ReadsBigEndianNumbers) {
  // The fields use 3 + 2 + 2 + 8 = 15 bytes in turn. 0xffc4 read as signed is 65476 - 65536 = -60,
  // and 0x3ff0 followed by zeros is the double 1.0.
  ByteBuilder data = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xff, 0xc4, 0x3f, 0xf0, 0, 0, 0, 0, 0, 0};
  Reader reader(data.span());
  EXPECT_EQ(reader.read_u24(), 0x123456u);
  EXPECT_EQ(reader.read_u16(), 0x789au);
  EXPECT_EQ(reader.read_i16(), -60);
  EXPECT_EQ(reader.read_f64(), 1.0);
  EXPECT_EQ(reader.position(), data.size());
}

TEST(FlvReader, ShortReadFailsWithItsSizeAndStays) {
  ByteBuilder data = {1, 2, 3};
  Reader reader(data.span(), 1);
  // The error names the full width of the field, 4, not the two bytes that are missing.
  EXPECT_EQ(reader.read_u32(), std::unexpected(Error::end_of_data(4)));
  EXPECT_EQ(reader.position(), 1u);
  EXPECT_EQ(Error::end_of_data(4).message(), "the FLV parser ran out of data");
}

TEST(FlvReader, PositionArithmeticOverflowIsItsOwnError) {
  ByteBuilder data = {1, 2, 3};
  // From two below 2^64, adding 4 wraps, but adding 1 still fits. The one-byte read therefore
  // fails as plain end of data.
  Reader reader(data.span(), std::numeric_limits<std::uint64_t>::max() - 1);
  EXPECT_EQ(reader.read_u32(), std::unexpected(Error::position_overflow()));
  EXPECT_EQ(reader.read_u8(), std::unexpected(Error::end_of_data(1)));
  EXPECT_EQ(Error::position_overflow().message(),
            "the FLV cannot be read as its length exceeds the maximum memory size for this architecture");
}

TEST(FlvHeader, ParsesAndMovesToTheDataOffset) {
  ByteBuilder data = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9};
  Reader reader(data.span());
  auto header = Header::parse(reader);
  ASSERT_TRUE(header) << header.error().message();
  EXPECT_EQ(*header, (Header{1, 5, 9}));
  EXPECT_EQ(reader.position(), 9u);
}

TEST(FlvHeader, LongerHeaderIsSkippedAsAnAbsoluteOffset) {
  // The offset 13 is counted from the start of the data, so the reader ends at 13 and not at 9 +
  // 13.
  ByteBuilder data = {'F', 'L', 'V', 1, 1, 0, 0, 0, 13, 0xaa, 0xbb, 0xcc, 0xdd};
  Reader reader(data.span());
  ASSERT_TRUE(Header::parse(reader));
  EXPECT_EQ(reader.position(), 13u);
}

TEST(FlvHeader, Failures) {
  struct Case {
    const char* name;
    ByteBuilder data;
    std::uint64_t position;
    Error error;
  };
  // Each short case reports the width of the field that did not fit: 3 for the signature, 4 for
  // the data offset. A position of 2^63 is one more than a signed 64-bit offset can hold and is
  // refused as invalid input rather than as end of data.
  const Case cases[] = {
      {"bad signature", {'F', 'W', 'S', 1, 5, 0, 0, 0, 9}, 0, Error::of(ErrorKind::BadSignature)},
      {"signature cut short", {'F', 'L'}, 0, Error::end_of_data(3)},
      {"data offset cut short", {'F', 'L', 'V', 1, 5, 0, 0}, 0, Error::end_of_data(4)},
      {"position too large",
       {'F', 'L', 'V', 1, 5, 0, 0, 0, 9},
       std::uint64_t{1} << 63,
       Error::io(IoErrorKind::InvalidInput, "read position beyond the largest signed offset")},
  };
  for (const Case& c : cases) {
    Reader reader(c.data.span(), c.position);
    EXPECT_EQ(Header::parse(reader), std::unexpected(c.error)) << c.name;
    EXPECT_EQ(reader.position(), c.position) << c.name;
  }
  EXPECT_EQ(Error::of(ErrorKind::BadSignature).message(), "the data stream does not have a valid FLV header signature");
}

}  // namespace
}  // namespace flv
