/*
 * These tests decode script data from the inside out: single values, nested containers, the list
 * of named variables in a body, and finally whole tags. Values are a type byte followed by their
 * content, and containers hold further values, so decoding nests and is held to a depth limit.
 * Decoded strings and names are views into the input, which is why the builders behind them are
 * kept in named variables. Broken content and missing bytes are kept apart: the first makes a tag
 * invalid but lets reading go on, the second fails the read so it can be repeated.
 */
#include "flv/script.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "bytes.hpp"
#include "flv/tag.hpp"

namespace flv {
namespace {

using testing::ByteBuilder;

using testing::text_of;

// The value borrows from `data`, which must outlive it.
Result<Value> parse(const ByteBuilder& data) {
  // The reader may go away on return, since the views in the result point into the builder's bytes
  // and not into the reader.
  Reader reader(data.span());
  return Value::parse(reader);
}

TEST(FlvValue, Scalars) {
  {
    auto v = parse(ByteBuilder().u8(0).f64(12.5));
    ASSERT_TRUE(v);
    EXPECT_EQ(std::get<Number>(v->data).value, 12.5);
  }
  {
    auto v = parse(ByteBuilder{1, 7});
    ASSERT_TRUE(v);
    EXPECT_TRUE(std::get<Boolean>(v->data).value);
  }
  {
    // Type 2 has a two-byte length before its text. The builder is named here because a temporary
    // would be gone before the text is compared.
    const ByteBuilder data = ByteBuilder().u8(2).u16(3).text("abc");
    auto v = parse(data);
    ASSERT_TRUE(v);
    EXPECT_EQ(text_of(std::get<String>(v->data).bytes), "abc");
  }
  {
    const ByteBuilder data = ByteBuilder().u8(4).u16(5).text("/clip");
    auto v = parse(data);
    ASSERT_TRUE(v);
    EXPECT_EQ(text_of(std::get<MovieClip>(v->data).path), "/clip");
  }
  EXPECT_TRUE(std::holds_alternative<Null>(parse(ByteBuilder{5})->data));
  EXPECT_TRUE(std::holds_alternative<Undefined>(parse(ByteBuilder{6})->data));
  EXPECT_EQ(std::get<Reference>(parse(ByteBuilder{7, 0x01, 0x02})->data).index, 0x102);
  {
    // Type 12 differs from type 2 in its four-byte length.
    const ByteBuilder data = ByteBuilder().u8(12).u32(4).text("long");
    auto v = parse(data);
    ASSERT_TRUE(v);
    EXPECT_EQ(text_of(std::get<LongString>(v->data).bytes), "long");
  }
}

TEST(FlvValue, DateKeepsANegativeLocalOffset) {
  // The cast stores -60 as 0xffc4, and the decoder has to read those two bytes as signed to get it
  // back.
  auto v = parse(ByteBuilder().u8(11).f64(1.5e12).u16(static_cast<std::uint16_t>(-60)));
  ASSERT_TRUE(v);
  const auto& date = std::get<Date>(v->data);
  EXPECT_EQ(date.unix_time, 1.5e12);
  EXPECT_EQ(date.local_offset, -60);
}

TEST(FlvValue, ObjectsAndArrays) {
  // { a: [1, "x"], b: {} }
  ByteBuilder data = ByteBuilder().u8(3);
  // The name has a length but no type byte. The array that follows states its count, 2, and has no
  // end marker.
  data.u16(1).text("a").u8(10).u32(2).u8(0).f64(1).u8(2).u16(1).text("x");
  // An object ends at an empty name followed by type 9, the bytes 0, 0, 9. Here the marker comes
  // at once, so the inner object is empty; the next line closes the outer one.
  data.u16(1).text("b").u8(3).raw({0, 0, 9});
  data.raw({0, 0, 9});
  Reader reader(data.span());
  auto v = Value::parse(reader);
  ASSERT_TRUE(v) << v.error().message();
  EXPECT_EQ(reader.position(), data.size());
  const auto& object = std::get<Object>(v->data);
  ASSERT_EQ(object.entries.size(), 2u);
  EXPECT_EQ(text_of(object.entries[0].name), "a");
  const auto& array = std::get<StrictArray>(object.entries[0].value.data);
  ASSERT_EQ(array.values.size(), 2u);
  EXPECT_EQ(std::get<Number>(array.values[0].data).value, 1);
  EXPECT_EQ(text_of(std::get<String>(array.values[1].data).bytes), "x");
  EXPECT_EQ(text_of(object.entries[1].name), "b");
  EXPECT_TRUE(std::get<Object>(object.entries[1].value.data).entries.empty());
}

TEST(FlvValue, EcmaArrayEndsAtTheMarkerNotTheCount) {
  // The count says 3, but the marker comes after two entries and decides the result.
  ByteBuilder data = ByteBuilder().u8(8).u32(3);
  data.u16(1).text("x").u8(5).u16(1).text("y").u8(6).raw({0, 0, 9});
  auto v = parse(data);
  ASSERT_TRUE(v);
  EXPECT_EQ(std::get<EcmaArray>(v->data).entries.size(), 2u);

  // A huge declared count sizes nothing harmful: the marker still ends it.
  auto big = parse(ByteBuilder().u8(8).u32(0xffffffff).raw({0, 0, 9}));
  ASSERT_TRUE(big);
  EXPECT_TRUE(std::get<EcmaArray>(big->data).entries.empty());
}

TEST(FlvValue, Failures) {
  struct Case {
    const char* name;
    ByteBuilder data;
    Error error;
  };
  // Sizes in the errors belong to the piece being read when the data ran out. The strict array has
  // its first value, a Null, and then lacks the type byte of the second, hence 1. The object has
  // one full entry and then lacks the three bytes looked at for a marker, hence 3. Type 9 is
  // refused as a value because it has meaning only within that marker.
  const Case cases[] = {
      {"object end type", {9}, Error::of(ErrorKind::UnknownValueType)},
      {"type 13", {13}, Error::of(ErrorKind::UnknownValueType)},
      {"type 255", {255}, Error::of(ErrorKind::UnknownValueType)},
      {"no type byte", {}, Error::end_of_data(1)},
      {"number cut short", {0, 1, 2}, Error::end_of_data(8)},
      {"string cut short", {2, 0, 5, 'a'}, Error::end_of_data(5)},
      {"strict array counting more than present", {10, 0, 0, 0, 2, 5}, Error::end_of_data(1)},
      {"object without marker", {3, 0, 1, 'a', 5}, Error::end_of_data(3)},
      {"bad value inside an array", {10, 0, 0, 0, 1, 9}, Error::of(ErrorKind::UnknownValueType)},
      {"long string beyond the data", {12, 0xff, 0xff, 0xff, 0xff, 1}, Error::end_of_data(0xffffffff)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(c.data), std::unexpected(c.error)) << c.name;
  }
  EXPECT_EQ(Error::of(ErrorKind::UnknownValueType).message(),
            "the FLV contains a script data block with a value of unknown type");
}

TEST(FlvValue, DeepNestingIsRefusedWithoutRecursingFurther) {
  // Strict arrays of one element each, nested past the limit, then a Null.
  auto nested = [](int depth) {
    ByteBuilder data;
    // Each level adds five bytes, type 10 and a count of 1, so the next level is its single
    // element.
    for (int i = 0; i < depth; ++i) data.u8(10).u32(1);
    return data.u8(5);
  };
  // The limit itself is still accepted, with the Null inside the innermost array; one more array
  // is refused.
  ASSERT_TRUE(parse(nested(kMaxValueDepth)));
  EXPECT_EQ(parse(nested(kMaxValueDepth + 1)), std::unexpected(Error::of(ErrorKind::NestingTooDeep)));

  // A hostile body nesting objects a million deep fails cleanly.
  ByteBuilder objects;
  // Each round opens an object and gives its first entry an empty name. The type that follows is 3
  // and not 9, so the three bytes are not taken for an end marker and the nesting goes on.
  for (int i = 0; i < 1'000'000; ++i) objects.raw({3, 0, 0});
  EXPECT_EQ(parse(objects), std::unexpected(Error::of(ErrorKind::NestingTooDeep)));
}

TEST(FlvScriptData, SkipsTheFirstByteAndReadsNamedValues) {
  ByteBuilder body = ByteBuilder().u8(2).u16(10).text("onMetaData").u8(8).u32(1);
  // The first marker closes the array, the second ends the list of variables.
  body.u16(8).text("duration").u8(0).f64(2.5).raw({0, 0, 9}).raw({0, 0, 9});
  Reader reader(body.span());
  auto script = ScriptData::parse(reader, static_cast<std::uint32_t>(body.size()));
  ASSERT_TRUE(script) << script.error().message();
  ASSERT_EQ(script->variables.size(), 1u);
  EXPECT_EQ(text_of(script->variables[0].name), "onMetaData");
  const auto& entries = std::get<EcmaArray>(script->variables[0].value.data).entries;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(text_of(entries[0].name), "duration");
  EXPECT_EQ(std::get<Number>(entries[0].value.data).value, 2.5);
}

TEST(FlvScriptData, DataSizeEndsTheListWithoutAMarker) {
  // Two variables, no end marker: the data size ends the list after the first.
  ByteBuilder body = ByteBuilder().u8(2).u16(1).text("a").u8(5).u16(1).text("b").u8(6);
  Reader reader(body.span());
  // Five bytes cover the skipped byte, the name with its length, and the Null: 1 + 2 + 1 + 1. The
  // second variable is in the buffer but outside the declared size, so it is not read.
  auto script = ScriptData::parse(reader, 5);
  ASSERT_TRUE(script);
  ASSERT_EQ(script->variables.size(), 1u);
  EXPECT_EQ(text_of(script->variables[0].name), "a");
}

TEST(FlvScriptData, BadValueMakesTheTagInvalidAndFramingHolds) {
  // The variable's value has type 9, which is refused. The body is 8 bytes long, so the audio tag
  // after it records a previous size of 11 + 8 = 19.
  ByteBuilder body = ByteBuilder().u8(2).u16(1).text("a").u8(9).raw({0, 0, 9});
  ByteBuilder data =
      ByteBuilder().tag(0, 18, 0, body).tag(11 + static_cast<std::uint32_t>(body.size()), 8, 0, ByteBuilder{0x20});
  Reader reader(data.span());
  auto tag = Tag::parse(reader);
  // The parse succeeds and the error sits in the tag's data. The reader still moves to the
  // declared end of the body, which lets the audio tag behind it be read.
  ASSERT_TRUE(tag);
  ASSERT_TRUE(std::holds_alternative<Error>(tag->data));
  EXPECT_EQ(std::get<Error>(tag->data), Error::of(ErrorKind::UnknownValueType));
  auto next = Tag::parse(reader);
  ASSERT_TRUE(next);
  EXPECT_TRUE(std::holds_alternative<AudioData>(next->data));
}

TEST(FlvScriptData, CutShortFailsTheTagAsEndOfData) {
  ByteBuilder body = ByteBuilder().u8(2).u16(10).text("onMetaData").u8(0).f64(1);
  ByteBuilder data = ByteBuilder().tag(0, 18, 0, body);
  // The buffer ends inside the number: the tag waits for more bytes.
  ByteBuilder partial = data.without_last(3);
  Reader reader(partial.span());
  // Five of the number's eight bytes are present, and the error gives the full 8. The position
  // goes back to the start of the tag although its header and the name had been read.
  EXPECT_EQ(Tag::parse(reader), std::unexpected(Error::end_of_data(8)));
  EXPECT_EQ(reader.position(), 0u);
}

}  // namespace
}  // namespace flv
