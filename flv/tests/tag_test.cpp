#include "flv/tag.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "bytes.hpp"

namespace flv {
namespace {

using testing::ByteBuilder;

const Error* invalid_of(const Tag& tag) { return std::get_if<Error>(&tag.data); }

TEST(FlvTag, ReadsHeaderFieldsAndMovesPastTheBody) {
  // Timestamp 00 00 01 with extension 01: 2^24 + 1 ms. Stream id kept as read.
  ByteBuilder data = ByteBuilder().u32(0).u8(8).u24(3).raw({0, 0, 1, 1}).u24(0x000102).raw({0x2f, 0xaa, 0xbb});
  data.u32(14);
  Reader reader(data.span());
  auto tag = Tag::parse(reader);
  ASSERT_TRUE(tag) << tag.error().message();
  EXPECT_EQ(tag->timestamp, 16'777'217u);
  EXPECT_EQ(tag->stream_id, 0x102u);
  EXPECT_EQ(reader.position(), 18u);
  ASSERT_TRUE(std::holds_alternative<AudioData>(tag->data));
}

TEST(FlvTag, IncompleteHeaderReportsTheFieldThatDidNotFitAndStays) {
  ByteBuilder full = ByteBuilder().tag(0, 9, 0, ByteBuilder{0x12, 0x00});
  // Cutting from the end of the 15-byte header: stream id (3), extension (1),
  // timestamp (3), data size (3), type (1), previous tag size (4).
  const struct {
    std::size_t keep;
    std::uint64_t size;
  } cases[] = {{14, 3}, {12, 3}, {11, 1}, {9, 3}, {5, 3}, {4, 1}, {3, 4}, {0, 4}};
  for (const auto& c : cases) {
    ByteBuilder cut = full.without_last(full.size() - c.keep);
    Reader reader(cut.span());
    EXPECT_EQ(Tag::parse(reader), std::unexpected(Error::end_of_data(c.size))) << c.keep;
    EXPECT_EQ(reader.position(), 0u) << c.keep;
  }
}

TEST(FlvTag, BodyShortOfDataKeepsThePositionUntilItArrives) {
  // An audio tag whose header is complete but whose body is two bytes short.
  ByteBuilder full = ByteBuilder().text("pad").tag(0, 8, 0, ByteBuilder{0x2f, 1, 2, 3, 4});
  ByteBuilder partial = full.without_last(2);
  Reader reader(partial.span(), 3);
  EXPECT_EQ(Tag::parse(reader), std::unexpected(Error::end_of_data(4)));
  EXPECT_EQ(reader.position(), 3u);

  // Once the bytes have arrived the same position reads the tag.
  Reader grown(full.span(), reader.position());
  auto tag = Tag::parse(grown);
  ASSERT_TRUE(tag);
  const auto& audio = std::get<AudioData>(tag->data);
  EXPECT_EQ(audio.data.bytes.size(), 4u);
  EXPECT_EQ(grown.position(), full.size());
}

TEST(FlvTag, UnknownCodecIsInvalidAndTheNextTagReadsNormally) {
  ByteBuilder data = ByteBuilder().tag(0, 9, 40, ByteBuilder{0x18, 1, 2, 3}).tag(15, 9, 80, ByteBuilder{0x22, 7, 7});
  Reader reader(data.span());
  auto first = Tag::parse(reader);
  ASSERT_TRUE(first);
  ASSERT_NE(invalid_of(*first), nullptr);
  EXPECT_EQ(*invalid_of(*first), Error::of(ErrorKind::UnknownCodec, 8));
  EXPECT_EQ(invalid_of(*first)->message(), "the FLV contains a video data block with unknown codec 8");
  EXPECT_EQ(first->timestamp, 40u);

  auto second = Tag::parse(reader);
  ASSERT_TRUE(second);
  const auto& video = std::get<VideoData>(second->data);
  EXPECT_EQ(video.frame_type, 2);
  EXPECT_EQ(video.codec_id, 2);
  EXPECT_EQ(std::get<VideoPayload>(video.packet).data.size(), 2u);
  EXPECT_EQ(second->timestamp, 80u);
  EXPECT_EQ(reader.position(), data.size());
}

TEST(FlvTag, Vp6TagOfOneByteIsInvalidAsTooShort) {
  ByteBuilder data = ByteBuilder().tag(0, 9, 0, ByteBuilder{0x14});
  Reader reader(data.span());
  auto tag = Tag::parse(reader);
  ASSERT_TRUE(tag);
  ASSERT_NE(invalid_of(*tag), nullptr);
  EXPECT_EQ(invalid_of(*tag)->message(), "the FLV contains a video data block that is too short");
  EXPECT_EQ(reader.position(), data.size());
}

TEST(FlvTag, UnreadableBodyNotYetArrivedStillMovesToItsDeclaredEnd) {
  // Codec 8, and an unknown tag type: both are known to be invalid without the
  // body, so the position moves past the buffer's end and the next read waits.
  for (std::uint8_t type : {std::uint8_t{9}, std::uint8_t{7}}) {
    ByteBuilder data = ByteBuilder().tag(0, type, 0, ByteBuilder{0x18, 1, 2, 3, 4, 5, 6, 7, 8, 9}).without_last(8);
    Reader reader(data.span());
    auto tag = Tag::parse(reader);
    ASSERT_TRUE(tag) << int(type);
    ASSERT_NE(invalid_of(*tag), nullptr);
    EXPECT_EQ(*invalid_of(*tag),
              type == 9 ? Error::of(ErrorKind::UnknownCodec, 8) : Error::of(ErrorKind::UnknownTagType, 7));
    EXPECT_EQ(reader.position(), 25u);
    EXPECT_GT(reader.position(), data.size());
    EXPECT_EQ(Tag::parse(reader), std::unexpected(Error::end_of_data(4)));
    EXPECT_EQ(reader.position(), 25u);
  }
  EXPECT_EQ(Error::of(ErrorKind::UnknownTagType, 7).message(), "the FLV contains a tag with unknown type 7");
}

TEST(FlvTag, RefusesPositionsAtOrBeyondTwoToTheSixtyThree) {
  ByteBuilder data = ByteBuilder().tag(0, 8, 0, ByteBuilder{0x20});
  Reader reader(data.span(), std::uint64_t{1} << 63);
  EXPECT_EQ(Tag::parse(reader),
            std::unexpected(Error::io(IoErrorKind::InvalidInput, "read position beyond the largest signed offset")));
}

TEST(FlvTag, SkipBackMovesToThePreviousTag) {
  ByteBuilder data = ByteBuilder().text("FLV\x01\x05").u32(9);
  data.tag(0, 8, 0, ByteBuilder{0x2f, 1}).tag(13, 9, 0, ByteBuilder{0x12, 1, 2}).u32(14);
  Reader reader(data.span());
  ASSERT_TRUE(reader.seek(SeekFrom::End, 4));
  ASSERT_TRUE(Tag::skip_back(reader));
  EXPECT_EQ(reader.position(), 26u);
  ASSERT_TRUE(Tag::skip_back(reader));
  EXPECT_EQ(reader.position(), 9u);

  // The first tag has no earlier one: end of data, and the position stays.
  auto at_first = Tag::skip_back(reader);
  ASSERT_FALSE(at_first);
  EXPECT_TRUE(at_first.error().is_end_of_data());
  EXPECT_EQ(reader.position(), 9u);
}

TEST(FlvTag, SkipBackFailures) {
  // A previous tag size reaching before the start: invalid input, left just
  // past the field read.
  ByteBuilder data = ByteBuilder().text("xx").u32(3);
  Reader reader(data.span(), 2);
  EXPECT_EQ(Tag::skip_back(reader),
            std::unexpected(Error::io(IoErrorKind::InvalidInput, "previous tag starts before the stream")));
  EXPECT_EQ(reader.position(), 6u);

  Reader short_field(data.span(), 3);
  EXPECT_EQ(Tag::skip_back(short_field), std::unexpected(Error::end_of_data(4)));
  EXPECT_EQ(short_field.position(), 3u);

  Reader overflowing(data.span(), std::numeric_limits<std::uint64_t>::max() - 2);
  EXPECT_EQ(Tag::skip_back(overflowing), std::unexpected(Error::position_overflow()));
}

}  // namespace
}  // namespace flv
