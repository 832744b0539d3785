/*
 * Feeds hand-built byte streams to the tag reader and checks the tag, the error and the reader
 * position that result. A little-endian two-byte header keeps the code in its upper ten bits and
 * the length in its lower six, and a length of 63 announces a 32-bit length after it. read_tag
 * moves past the declared body even when decoding it fails, and wraps such a failure with the
 * tag's code. read_tag_list repeats this up to an End tag, and a DefineSprite body holds such a
 * list, so errors can nest.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "bytes.hpp"
#include "swf/tag.hpp"
#include "swf/tag_code.hpp"

namespace swf::read {
namespace tag_stream_test {

using testing::append;
using testing::bytes;
using testing::ByteVec;
using testing::reader_of;
using testing::tag;

constexpr std::string_view TARGET = "swf::read";

TEST(TagCode, NamesAndGaps) {
  EXPECT_EQ(tag_code_from_u16(1), TagCode::ShowFrame);
  EXPECT_EQ(tag_code_from_u16(94), TagCode::PlaceObject4);
  for (std::uint16_t gap : {3, 16, 25, 27, 29, 30, 31, 38, 42, 44, 47, 49, 55, 67, 68, 79, 80, 81, 85, 92, 95, 1023}) {
    EXPECT_FALSE(tag_code_from_u16(gap)) << gap;
  }
  int named = 0;
  // Codes are ten bits wide, so 1024 values cover them all. The gaps above are a sample; the total
  // catches a name added or lost elsewhere.
  for (std::uint16_t code = 0; code < 1024; ++code) named += tag_code_from_u16(code).has_value();
  EXPECT_EQ(named, 70);
  EXPECT_EQ(format_tag_code(28), "RemoveObject2");
  EXPECT_EQ(format_tag_code(3), "Unknown(3)");
}

TEST(ReadTag, LongFormHeaderOfAShortBody) {
  // 0x003F is code 0 with the long-form marker 63, and the next four bytes give the real length,
  // 5, which the short form could have held too.
  auto data = bytes({0x3F, 0x00, 0x05, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5});
  Reader r = reader_of(data);
  base::log::Capture capture;
  auto t = read_tag(r);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->is<End>());
  EXPECT_TRUE(r.empty());
  EXPECT_TRUE(capture.contains(TARGET, base::log::Level::Warn, "Data remaining in buffer when parsing End"));
}

TEST(ReadTag, HeaderCutShortIsBareEof) {
  // 0x033F is code 12 with the long-form marker, but three of the four length bytes are there. The
  // two header bytes stay consumed, and with no complete header the error is not wrapped.
  auto data = bytes({0x3F, 0x03, 1, 2, 3});
  Reader r = reader_of(data);
  auto t = read_tag(r);
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().kind(), ErrorKind::IoError);
  EXPECT_EQ(r.size(), 3u);
}

TEST(ReadTag, BodyLongerThanInputIsWrappedAndLeavesReaderAfterHeader) {
  ByteVec data;
  // The header promises ten bytes and four follow. Unlike a cut header, this failure carries the
  // code 12.
  testing::append_u16(data, (12 << 6) | 10);
  append(data, bytes({1, 2, 3, 4}));
  Reader r = reader_of(data);
  auto t = read_tag(r);
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().kind(), ErrorKind::SwfParseError);
  EXPECT_EQ(t.error().tag_code(), 12);
  ASSERT_NE(t.error().source(), nullptr);
  EXPECT_TRUE(t.error().source()->is_eof());
  EXPECT_EQ(r.size(), 4u);
  EXPECT_EQ(t.error().debug(), "SwfParseError { tag_code: 12, source: IoError(Kind(UnexpectedEof)) }");
}

TEST(ReadTag, UnnamedCodesKeepTheirRawBody) {
  for (std::uint16_t code : {3, 95}) {
    ByteVec data = tag(code, bytes({0xAA, 0xBB}));
    Reader r = reader_of(data);
    auto t = read_tag(r);
    ASSERT_TRUE(t);
    const Unknown* unknown = t->get_if<Unknown>();
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->tag_code, code);
    EXPECT_EQ(ByteVec(unknown->data.begin(), unknown->data.end()), bytes({0xAA, 0xBB}));
    EXPECT_EQ(tag_kind_name(*t), "Unknown");
  }
}

TEST(ReadTag, ExtraBodyBytesOnlyWarn) {
  base::log::Capture capture;
  ByteVec data = tag(1, bytes({0}));
  Reader r = reader_of(data);
  auto t = read_tag(r);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->is<ShowFrame>());
  EXPECT_TRUE(capture.contains(TARGET, base::log::Level::Warn, "Data remaining in buffer when parsing ShowFrame"));
}

TEST(ReadTag, BodyFailureIsWrappedAndReaderIsPastTheTag) {
  // One byte is too short for this tag's fields. The ShowFrame behind it must still be readable,
  // which shows that the failure cost no more than its own tag.
  ByteVec data = tag(28, bytes({1}));
  append(data, tag(1, {}));
  Reader r = reader_of(data);
  auto t = read_tag(r);
  ASSERT_FALSE(t);
  EXPECT_EQ(t.error().message(), "Error parsing SWF tag RemoveObject2: unexpected end of file");
  auto next = read_tag(r);
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->is<ShowFrame>());
}

TEST(ReadTagList, SpriteNeedsItsEndTag) {
  // Id 5 and frame count 1, both 16-bit little-endian, come before the nested tags.
  ByteVec sprite_body = bytes({5, 0, 1, 0});
  append(sprite_body, tag(1, {}));
  ByteVec without_end = tag(39, sprite_body);
  Reader r = reader_of(without_end);
  auto bad = read_tag(r);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(), "Error parsing SWF tag DefineSprite: unexpected end of file");

  append(sprite_body, tag(0, {}));
  ByteVec with_end = tag(39, sprite_body);
  Reader r2 = reader_of(with_end);
  auto good = read_tag(r2);
  ASSERT_TRUE(good) << good.error().message();
  const DefineSprite* sprite = good->get_if<DefineSprite>();
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->id, 5);
  EXPECT_EQ(sprite->num_frames, 1);
  ASSERT_EQ(sprite->tags.size(), 1u);
  EXPECT_TRUE(sprite->tags[0].is<ShowFrame>());
}

TEST(ReadTagList, DeeplyNestedSpritesFailInsteadOfRecursingWithoutBound) {
  ByteVec inner = tag(0, {});
  // Each pass wraps the previous bytes in one more sprite with its own End, so the nesting is well
  // formed and depth alone can make it fail.
  for (int level = 0; level < 200; ++level) {
    ByteVec body = bytes({1, 0, 1, 0});
    append(body, inner);
    append(body, tag(0, {}));
    inner = tag(39, body);
  }
  Reader r = reader_of(inner);
  auto t = read_tag(r);
  ASSERT_FALSE(t);
  // Every enclosing sprite may add its own wrapper, so the reason is found by walking to the
  // innermost source.
  const Error* e = &t.error();
  while (e->source() != nullptr) e = e->source();
  EXPECT_EQ(e->message(), "Invalid data: DefineSprite nested too deeply");
}

TEST(ReadTagList, StopsAtEndAndDropsIt) {
  ByteVec data = tag(1, {});
  append(data, tag(1, {}));
  append(data, tag(0, {}));
  append(data, tag(1, {}));
  Reader r = reader_of(data);
  auto tags = read_tag_list(r);
  ASSERT_TRUE(tags);
  EXPECT_EQ(tags->size(), 2u);
  // The last ShowFrame, two bytes long, is left unread behind the End.
  EXPECT_EQ(r.size(), 2u);
}

TEST(ErrorText, UnknownCodeInParseError) {
  Error e = Error::swf_parse(200, Error::invalid_data("Invalid blend mode"));
  EXPECT_EQ(e.message(), "Error parsing SWF tag Unknown(200): Invalid data: Invalid blend mode");
  EXPECT_EQ(Error::unsupported("x").message(), "Unsupported data: x");
}

}  // namespace
}  // namespace swf::read
