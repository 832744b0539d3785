// The tag reader hands each definition tag to its decoder with the right version.
#include <gtest/gtest.h>

#include "bytes.hpp"
#include "swf/tag.hpp"

namespace swf {
namespace {

using testing::ByteBuilder;
using testing::error_message;

// Puts a six-byte header before the body: a word with the code above six set bits, then the 32-bit
// length. ShowFrame, code 1, with an empty body gives the word 0x7F and length 0.
ByteBuilder tag(TagCode code, const ByteBuilder& body) {
  ByteBuilder out;
  // The long header form holds any body length.
  out.u16(static_cast<std::uint16_t>((static_cast<unsigned>(code) << 6) | 0x3F));
  out.u32(static_cast<std::uint32_t>(body.size()));
  for (auto byte : body.data()) out.u8(byte);
  return out;
}

// Encodes one tag, decodes it with read_tag and passes the record to the check if it has the
// expected type. The assertions return from this helper only, so after a failure the calling test
// goes on with its next tag.
template <class Kind, class Check>
void expect_tag(TagCode code, const ByteBuilder& body, Check check) {
  const ByteBuilder bytes = tag(code, body);
  // The reader works on the storage of the local builder, so the check has to run before this
  // function returns.
  read::Reader reader(bytes.data(), 10);
  auto result = read::read_tag(reader);
  ASSERT_TRUE(result) << tag_code_name(code) << ": " << error_message(result);
  const Kind* record = result->get_if<Kind>();
  ASSERT_NE(record, nullptr) << tag_code_name(code) << " gave " << tag_kind_name(*result);
  check(*record);
}

TEST(TagDispatch, VersionsFollowTheTagCode) {
  // An id, empty bounds and four zero bytes are the smallest shape body: no fill styles, no line
  // styles, zero index widths and the end record.
  const ByteBuilder shape = ByteBuilder().u16(1).empty_record().u8(0).u8(0).u8(0).u8(0);
  expect_tag<DefineShape>(TagCode::DefineShape3, shape, [](const DefineShape& s) { EXPECT_EQ(s.version, 3); });
  // Version 4 has a second bounds record and one more byte, its flags, ahead of the styles.
  // Decoding this body as version 3 would misplace the fields.
  const ByteBuilder shape4 = ByteBuilder().u16(1).empty_record().empty_record().u8(0).u8(0).u8(0).u8(0).u8(0);
  expect_tag<DefineShape>(TagCode::DefineShape4, shape4, [](const DefineShape& s) { EXPECT_EQ(s.version, 4); });

  ByteBuilder morph = ByteBuilder().u16(1).raw({0, 0, 0, 0, 0}).u32(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);
  // The second morph tag code maps to version 2 of the same record type, as the shape codes do.
  expect_tag<DefineMorphShape>(TagCode::DefineMorphShape2, morph,
                               [](const DefineMorphShape& m) { EXPECT_EQ(m.version, 2); });

  const ByteBuilder font = ByteBuilder().u16(1).u8(0).u8(0).u8(0).u16(0);
  // DefineFont3 has no record type of its own: it arrives as DefineFont2, and only the version
  // tells them apart.
  expect_tag<DefineFont2>(TagCode::DefineFont3, font, [](const DefineFont2& f) { EXPECT_EQ(f.version, 3); });
  expect_tag<DefineFontInfo>(TagCode::DefineFontInfo2, ByteBuilder().u16(1).u8(0).u8(0).u8(1),
                             [](const DefineFontInfo& f) { EXPECT_EQ(f.language, Language::Latin); });

  // The byte 0x84 opens a text record that carries a colour. This tag stores four colour bytes, so
  // a decoder expecting three would take the alpha 4 as the glyph count.
  const ByteBuilder text =
      ByteBuilder().u16(1).empty_record().empty_record().u8(0).u8(0).u8(0x84).rgba(1, 2, 3, 4).u8(0).u8(0);
  expect_tag<DefineText2>(TagCode::DefineText2, text, [](const DefineText2& t) {
    EXPECT_EQ(t.records.at(0).color, (Color{1, 2, 3, 4}));
  });

  const ByteBuilder button = ByteBuilder().u16(1).u8(1).u16(0).u8(0);
  // The byte after the id holds the flags, and its lowest bit is the menu tracking checked here.
  expect_tag<DefineButton2>(TagCode::DefineButton2, button,
                            [](const DefineButton2& b) { EXPECT_TRUE(b.is_track_as_menu); });
  // The zero ends the button records at once, and what is left of the body, the single byte 0x07,
  // becomes the action data.
  expect_tag<DefineButton>(TagCode::DefineButton, ByteBuilder().u16(1).u8(0).u8(0x07),
                           [](const DefineButton& b) { EXPECT_EQ(b.actions.at(0).action_data.size(), 1u); });
  expect_tag<DefineButtonSound>(TagCode::DefineButtonSound, ByteBuilder().u16(3).u16(0),
                                [](const DefineButtonSound& s) { EXPECT_EQ(s.id, 3); });
  // The one zero byte after the id is a complete identity transform, so the list has one entry and
  // not none.
  expect_tag<DefineButtonCxform>(TagCode::DefineButtonCxform, ByteBuilder().u16(3).u8(0),
                                 [](const DefineButtonCxform& c) { EXPECT_EQ(c.color_transforms.size(), 1u); });

  // The 32-bit zero is the length of the image data, so the deblocking value follows directly;
  // 0x100 is 1.0 in 8.8 fixed point.
  expect_tag<DefineBitsJpeg3>(TagCode::DefineBitsJpeg4, ByteBuilder().u16(1).u32(0).u16(0x100),
                              [](const DefineBitsJpeg3& j) { EXPECT_EQ(j.deblocking, Fixed8{0x100}); });
  expect_tag<DefineBitsLossless>(TagCode::DefineBitsLossless2, ByteBuilder().u16(1).u8(5).u16(1).u16(1),
                                 [](const DefineBitsLossless& b) { EXPECT_EQ(b.version, 2); });
  expect_tag<SoundStreamHead2>(TagCode::SoundStreamHead2, ByteBuilder().u8(0x2E).u8(0x2E).u16(1).u16(5),
                               [](const SoundStreamHead2& h) { EXPECT_EQ(h.latency_seek, 5); });
  // The id and the frame number take four bytes, and the rest of the body is the frame's data,
  // here one byte.
  expect_tag<VideoFrame>(TagCode::VideoFrame, ByteBuilder().u16(1).u16(2).u8(9),
                         [](const VideoFrame& f) { EXPECT_EQ(f.data.size(), 1u); });
}

// A kind's name is its record's: codes that share a record share the name.
TEST(TagDispatch, KindNamesAreTheRecordNames) {
  struct Case {
    TagCode code;
    ByteBuilder body;
    std::string_view kind;
  };
  // Most of these codes share a record with an earlier tag and so report its name, as
  // RemoveObject2 gives RemoveObject. SoundStreamHead2 has its own record and keeps its name.
  const Case cases[] = {
      {TagCode::DefineShape3, ByteBuilder().u16(1).empty_record().u8(0).u8(0).u8(0).u8(0), "DefineShape"},
      {TagCode::DefineFont3, ByteBuilder().u16(1).u8(0).u8(0).u8(0).u16(0), "DefineFont2"},
      {TagCode::DefineFontInfo2, ByteBuilder().u16(1).u8(0).u8(0).u8(1), "DefineFontInfo"},
      {TagCode::DefineButtonCxform, ByteBuilder().u16(3).u8(0), "DefineButtonCxform"},
      {TagCode::DefineBitsJpeg4, ByteBuilder().u16(1).u32(0).u16(0x100), "DefineBitsJpeg3"},
      {TagCode::SoundStreamHead2, ByteBuilder().u8(0x2E).u8(0x2E).u16(1).u16(5), "SoundStreamHead2"},
      {TagCode::RemoveObject2, ByteBuilder().u16(7), "RemoveObject"},
      {TagCode::ShowFrame, ByteBuilder(), "ShowFrame"},
  };
  for (const auto& c : cases) {
    const ByteBuilder bytes = tag(c.code, c.body);
    read::Reader reader(bytes.data(), 10);
    auto result = read::read_tag(reader);
    ASSERT_TRUE(result) << tag_code_name(c.code) << ": " << error_message(result);
    EXPECT_EQ(tag_kind_name(*result), c.kind) << tag_code_name(c.code);
  }
}

TEST(TagDispatch, DecoderFailuresCarryTheTagCode) {
  // The button has no records and one action whose length field is 2. That length counts the field
  // itself and the two-byte conditions after it, so anything under 4 is too short.
  const ByteBuilder bytes = tag(TagCode::DefineButton2, ByteBuilder().u16(1).u8(0).u16(1).u8(0).u16(2).u16(0));
  read::Reader reader(bytes.data(), 10);
  auto result = read::read_tag(reader);
  ASSERT_FALSE(result);
  // The text is built in layers: the tag's name, then the kind of error, then the decoder's own
  // reason.
  EXPECT_EQ(result.error().message(),
            "Error parsing SWF tag DefineButton2: Invalid data: Button action length is too short");
}

}  // namespace
}  // namespace swf
