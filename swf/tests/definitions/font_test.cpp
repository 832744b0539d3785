/*
 * Feeds hand-built tag bodies to the font readers and checks the decoded fields, or the exact
 * error text when a body is short or invalid. Each glyph outline carries one line whose dx acts as
 * a label: append_outline writes it and outline_dx reads it back, so a test can tell which outline
 * a glyph received. DefineFont2 and DefineFont3 bodies share font2_header, and the offsets written
 * after it count from the first byte of the offset table, not from the start of the body. Tests
 * must therefore append table, outlines, codes and layout in exactly the order and sizes the
 * offsets assume.
 */
#include "swf/definitions/font.hpp"

#include <gtest/gtest.h>

#include "bytes.hpp"

namespace swf {
namespace {

using testing::ByteBuilder;
using testing::error_message;

// A glyph outline of four bytes: 0 index bits, one horizontal line of dx (4-bit
// field), then the end record.
void append_outline(ByteBuilder& body, std::int32_t dx) {
  // The width byte 0x00 gives 0 fill and 0 line index bits. The edge then takes 1+1+4+1+1+4 = 12
  // bits and the end record 6, so 18 bits pad to 3 bytes and the outline is 4 bytes. Offsets in
  // the tests rely on that size.
  body.u8(0x00);
  // The width field 2 means 4-bit deltas, so dx must lie in -8..7; a larger value would lose its
  // high bits in the mask.
  body.bit(1).bit(1).ubits(4, 2).bit(0).bit(0).sbits(4, dx);
  body.bit(0).ubits(5, 0).align();
}

// Both accessors throw on a surprise: at() when the outline is empty, std::get when the first
// record is not a straight edge. Either one fails the test instead of reading a wrong value.
std::int32_t outline_dx(const std::vector<ShapeRecord>& records) {
  return std::get<StraightEdge>(records.at(0)).delta.dx.value;
}

TEST(DefineFont, ReadsOutlinesOneAfterAnotherWhateverTheOffsets) {
  // After the id, the first offset 6 doubles as the glyph count: 6 / 2 = 3 two-byte entries. The
  // other two entries, 0xFFFF and 1, point nowhere useful, so three good outlines can only come
  // from reading in sequence.
  ByteBuilder body = ByteBuilder().u16(9).u16(6).u16(0xFFFF).u16(1);
  append_outline(body, 1);
  append_outline(body, 2);
  append_outline(body, 3);
  auto font = swf::read_define_font(body.data(), 8);
  ASSERT_TRUE(font) << error_message(font);
  EXPECT_EQ(font->id, 9);
  ASSERT_EQ(font->glyphs.size(), 3u);
  EXPECT_EQ(outline_dx(font->glyphs[0]), 1);
  EXPECT_EQ(outline_dx(font->glyphs[2]), 3);
}

TEST(DefineFont, FirstOffsetBelow2MeansNoGlyphs) {
  // An offset of 0 or 1 is less than one two-byte entry, so the count comes out as 0. The trailing
  // 0xFF shows that leftover bytes are not taken for an outline and cause no error.
  for (std::uint16_t first : {0, 1}) {
    ByteBuilder body = ByteBuilder().u16(9).u16(first).u8(0xFF);
    auto font = swf::read_define_font(body.data(), 8);
    ASSERT_TRUE(font) << error_message(font);
    EXPECT_TRUE(font->glyphs.empty());
  }
}

// DefineFont2 header up to the glyph count.
ByteBuilder font2_header(std::uint8_t flags, std::uint16_t num_glyphs, std::uint8_t language = 1) {
  // The name field has a length of 4 but holds a zero byte at its third place, so the expected
  // name is "Ab": the text stops at the zero while the reader still skips all 4 bytes. The header
  // is 2+1+1+1+4+2 = 11 bytes.
  ByteBuilder body = ByteBuilder().u16(4).u8(flags).u8(language).u8(4).raw({'A', 'b', 0, 'z'}).u16(num_glyphs);
  return body;
}

TEST(DefineFont2, ReadsGlyphsAtTheirOwnOffsetsCodesAndLayout) {
  // Two glyphs need three two-byte offsets, the last one for the code table, so the table is 6
  // bytes. With 4-byte outlines the data starts at 6 and 10 and the codes at 14. The outlines are
  // stored in reverse so that a reader ignoring the offsets would swap dx 5 and 7.
  ByteBuilder body = font2_header(FontFlag::HAS_LAYOUT | FontFlag::HAS_WIDE_CODES, 2);
  // Table: offsets 2 + 2 + 2 bytes; glyph 0 placed second, glyph 1 first.
  body.u16(6 + 4).u16(6).u16(6 + 8);
  append_outline(body, 7);                        // at 6: glyph 1
  append_outline(body, 5);                        // at 10: glyph 0
  body.u16(0x41).u16(0x3042);                     // codes at 14
  // Layout values are signed 16-bit: 0xFFF6 is 65526 - 65536 = -10, and below 0xFF00 gives an
  // advance of -256 and 0xFFEC a kerning of -20.
  body.u16(800).u16(200).u16(0xFFF6);             // ascent, descent, leading -10
  body.u16(500).u16(0xFF00);                      // advances
  body.empty_record().empty_record();             // bounds
  // The kerning pair uses two-byte codes here because the wide-codes flag is set, the same width
  // as in the code table.
  body.u16(1).u16(0x41).u16(0x3042).u16(0xFFEC);  // one kerning pair, -20
  auto font = swf::read_define_font_2(body.data(), 8, 3);
  ASSERT_TRUE(font) << error_message(font);
  EXPECT_EQ(font->version, 3);
  EXPECT_EQ(font->name, std::string_view("Ab"));
  EXPECT_EQ(font->language, Language::Latin);
  ASSERT_EQ(font->glyphs.size(), 2u);
  EXPECT_EQ(outline_dx(font->glyphs[0].shape_records), 5);
  EXPECT_EQ(outline_dx(font->glyphs[1].shape_records), 7);
  EXPECT_EQ(font->glyphs[0].code, 0x41);
  EXPECT_EQ(font->glyphs[1].code, 0x3042);
  EXPECT_EQ(font->glyphs[1].advance, -256);
  EXPECT_EQ(font->glyphs[0].bounds, Rectangle{});
  ASSERT_TRUE(font->layout);
  EXPECT_EQ(font->layout->ascent, 800);
  EXPECT_EQ(font->layout->leading, -10);
  ASSERT_EQ(font->layout->kerning.size(), 1u);
  EXPECT_EQ(font->layout->kerning[0], (KerningRecord{0x41, 0x3042, Twips(-20)}));
}

TEST(DefineFont2, WideOffsetsAndNarrowCodes) {
  ByteBuilder body = font2_header(FontFlag::HAS_WIDE_OFFSETS, 1);
  // With four-byte offsets, one glyph plus the code-table entry makes a table of 8 bytes, so the
  // outline is at 8 and the code at 12. Without the wide-codes flag that code is a single byte,
  // 0x7A.
  body.u32(8).u32(8 + 4);
  append_outline(body, -2);
  body.u8(0x7A);
  auto font = swf::read_define_font_2(body.data(), 8, 2);
  ASSERT_TRUE(font) << error_message(font);
  EXPECT_EQ(outline_dx(font->glyphs.at(0).shape_records), -2);
  EXPECT_EQ(font->glyphs[0].code, 0x7A);
  EXPECT_FALSE(font->layout);
}

TEST(DefineFont2, GlyphOffsetAtTheEndOfTheBodyFails) {
  ByteBuilder body = font2_header(0, 1);
  body.u16(4).u16(8);
  append_outline(body, 1);
  body.u8(0x41);
  // This control body differs from the next one only in its glyph offset, 4 against 9, so the
  // failure below can only come from that offset.
  ASSERT_TRUE(swf::read_define_font_2(body.data(), 8, 2));
  // The table holds 4 + 4 + 1 bytes; offset 9 is the end of the body.
  ByteBuilder bad = font2_header(0, 1);
  // Offset 9 leaves no byte for the outline's index widths, hence the byte-level end-of-file text.
  bad.u16(9).u16(8);
  append_outline(bad, 1);
  bad.u8(0x41);
  EXPECT_EQ(error_message(swf::read_define_font_2(bad.data(), 8, 2)), "unexpected end of file");
}

TEST(DefineFont2, NoGlyphs) {
  // A body that ends right after the glyph count is accepted.
  auto bare = swf::read_define_font_2(font2_header(0, 0).data(), 8, 2);
  ASSERT_TRUE(bare) << error_message(bare);
  EXPECT_TRUE(bare->glyphs.empty());
  // With layout: the code-table offset is skipped; kerning only if bytes remain.
  ByteBuilder body = font2_header(FontFlag::HAS_LAYOUT, 0);
  // The four values are the skipped code-table offset, then ascent 1, descent 2 and leading 3. A
  // reader that did not skip the offset would report a descent of 1.
  body.u16(0).u16(1).u16(2).u16(3);
  auto font = swf::read_define_font_2(body.data(), 8, 3);
  ASSERT_TRUE(font) << error_message(font);
  ASSERT_TRUE(font->layout);
  EXPECT_EQ(font->layout->descent, 2);
  EXPECT_TRUE(font->layout->kerning.empty());
}

TEST(DefineFont3, LayoutEndingAfterTheAdvancesHasNoBoundsOrKerning) {
  ByteBuilder body = font2_header(FontFlag::HAS_LAYOUT, 1);
  body.u16(4).u16(8);
  append_outline(body, 1);
  body.u8(0x41);
  // Ascent, descent and leading are 1, 2 and 3, and 99 is the only glyph's advance. The body stops
  // there, so bounds are reported as absent, not as an empty rectangle.
  body.u16(1).u16(2).u16(3).u16(99);
  auto font = swf::read_define_font_2(body.data(), 8, 3);
  ASSERT_TRUE(font) << error_message(font);
  EXPECT_EQ(font->glyphs.at(0).advance, 99);
  EXPECT_FALSE(font->glyphs[0].bounds);
  ASSERT_TRUE(font->layout);
  EXPECT_TRUE(font->layout->kerning.empty());

  // A single byte where the kerning count should be fails.
  body.empty_record().u8(0);
  // The appended empty rectangle now supplies the glyph's bounds, which leaves one byte where a
  // two-byte kerning count is due. Only a body with nothing left may omit the count.
  EXPECT_EQ(error_message(swf::read_define_font_2(body.data(), 8, 3)), "unexpected end of file");
}

TEST(DefineFont2, LanguageAbove5IsInvalid) {
  EXPECT_EQ(error_message(swf::read_define_font_2(font2_header(0, 0, 6).data(), 8, 2)),
            "Invalid data: Invalid language code");
  // The fields are id 1, name length 0, flags 0 and the byte 6, whose meaning depends on the
  // version passed to the reader.
  ByteBuilder info = ByteBuilder().u16(1).u8(0).u8(0).u8(6);
  EXPECT_EQ(error_message(swf::read_define_font_info(info.data(), 2)), "Invalid data: Invalid language code");
  // Version 1 reads no language: the 6 is a code.
  auto v1 = swf::read_define_font_info(info.data(), 1);
  ASSERT_TRUE(v1) << error_message(v1);
  EXPECT_EQ(v1->language, Language::Unknown);
  EXPECT_EQ(v1->code_table, std::vector<std::uint16_t>{6});
}

TEST(DefineFont2, DeclaredGlyphCountMustFitTheBody) {
  // 65535 glyphs plus the code-table entry would need 65536 * 4 = 262144 bytes of offsets, while
  // only 4 follow the header.
  ByteBuilder body = font2_header(FontFlag::HAS_WIDE_OFFSETS, 0xFFFF);
  body.u32(0);
  EXPECT_EQ(error_message(swf::read_define_font_2(body.data(), 8, 2)), "unexpected end of file");
}

TEST(DefineFont2, OffsetsRereadingTheSameOutlineAreBounded) {
  // Every glyph points at one long outline: the records would grow with the
  // square of the body.
  const std::uint16_t count = 2000;
  // The table holds 2000 glyph offsets and one code offset, 2 * 2000 + 2 = 4002 bytes, so offset
  // 4002 is the first byte after it and still fits in 16 bits.
  ByteBuilder body = font2_header(0, count);
  const std::uint32_t outline_at = 2 * count + 2;
  for (std::uint16_t i = 0; i < count; ++i) body.u16(static_cast<std::uint16_t>(outline_at));
  body.u16(0);
  body.u8(0x00);
  // Each edge is 1+1+4+1+1+2 = 10 bits, so 4000 edges take only 5000 bytes. Decoded once per glyph
  // they would become 2000 * 4000 = 8 million records from a body of about 9 KB.
  for (int i = 0; i < 4000; ++i) body.bit(1).bit(1).ubits(4, 0).bit(0).bit(0).sbits(2, 1);
  body.bit(0).ubits(5, 0);
  EXPECT_EQ(error_message(swf::read_define_font_2(body.data(), 8, 2)),
            "Invalid data: Glyph outlines overlap beyond the size of the font");

  // A few glyphs sharing an outline are fine.
  ByteBuilder shared = font2_header(0, 3);
  // Three glyphs need four offsets, 8 bytes, so the shared outline is at 8 and the codes at 12.
  // The limit tolerates this small overlap.
  shared.u16(8).u16(8).u16(8).u16(12);
  append_outline(shared, 4);
  shared.raw({1, 2, 3});
  auto font = swf::read_define_font_2(shared.data(), 8, 2);
  ASSERT_TRUE(font) << error_message(font);
  EXPECT_EQ(outline_dx(font->glyphs.at(2).shape_records), 4);
  EXPECT_EQ(font->glyphs[2].code, 3);
}

TEST(DefineFont4, DataOnlyWhenFlagged) {
  // The name here ends with a zero byte and has no length in front. Flags 0x07 turn on bold,
  // italic and the font data; the 0x01 used further down sets neither italic nor data, and the
  // same three trailing bytes are then not reported.
  ByteBuilder with = ByteBuilder().u16(2).u8(0x07).str("Serif").raw({1, 2, 3});
  auto font = swf::read_define_font_4(with.data());
  ASSERT_TRUE(font) << error_message(font);
  EXPECT_TRUE(font->is_bold);
  EXPECT_TRUE(font->is_italic);
  EXPECT_EQ(font->name, std::string_view("Serif"));
  ASSERT_TRUE(font->data);
  EXPECT_EQ(font->data->size(), 3u);

  ByteBuilder without = ByteBuilder().u16(2).u8(0x01).str("Sans").raw({1, 2, 3});
  auto plain = swf::read_define_font_4(without.data());
  ASSERT_TRUE(plain) << error_message(plain);
  EXPECT_FALSE(plain->data);
  EXPECT_FALSE(plain->is_italic);

  // Without a closing zero the string runs into the end of the body, which is an error and not a
  // shorter name.
  ByteBuilder unterminated = ByteBuilder().u16(2).u8(0).raw({'a', 'b'});
  EXPECT_EQ(error_message(swf::read_define_font_4(unterminated.data())), "unexpected end of file");
}

TEST(DefineFontInfo, CodeTables) {
  ByteBuilder wide =
      ByteBuilder().u16(3).u8(2).raw({'X', 'Y'}).u8(0xC0 | FontInfoFlag::HAS_WIDE_CODES | FontInfoFlag::IS_BOLD);
  // The code table has no count; it fills the rest of the body. Five bytes remain after the
  // language, so two wide codes fit and 0x99 is left over.
  wide.u8(2).u16(0x41).u16(0x3042).u8(0x99);
  auto info = swf::read_define_font_info(wide.data(), 2);
  ASSERT_TRUE(info) << error_message(info);
  EXPECT_EQ(info->name, std::string_view("XY"));
  // The two top bits, 0xC0, were set in the body but must not appear in the decoded flags.
  EXPECT_EQ(info->flags, FontInfoFlag::HAS_WIDE_CODES | FontInfoFlag::IS_BOLD);
  EXPECT_EQ(info->language, Language::Japanese);
  EXPECT_EQ(info->code_table, (std::vector<std::uint16_t>{0x41, 0x3042}));  // the odd byte stays unread

  ByteBuilder narrow = ByteBuilder().u16(3).u8(0).u8(0).raw({'a', 'b', 'c'});
  auto narrow_info = swf::read_define_font_info(narrow.data(), 1);
  ASSERT_TRUE(narrow_info) << error_message(narrow_info);
  EXPECT_EQ(narrow_info->code_table, (std::vector<std::uint16_t>{'a', 'b', 'c'}));
}

TEST(DefineFontName, TwoStrings) {
  ByteBuilder body = ByteBuilder().u16(8).str("Font").str("(c) nobody");
  auto name = swf::read_define_font_name(body.data());
  ASSERT_TRUE(name) << error_message(name);
  EXPECT_EQ(name->legal_notice, std::string_view("(c) nobody"));
  // The legal notice is mandatory: ending right after the name is an error, not an empty notice.
  EXPECT_EQ(error_message(swf::read_define_font_name(ByteBuilder().u16(8).str("Font").data())),
            "unexpected end of file");
}

TEST(DefineFontAlignZones, WholeRecordsOnly) {
  // The top two bits select the thickness, here 2 for Thick; the low six are set to show that they
  // are ignored.
  ByteBuilder body = ByteBuilder().u16(6).u8(0x80 | 0x3F);
  body.u8(2).u16(1).u16(2).u16(3).u16(4).u8(3);
  body.u8(2).u16(5).u16(6).u16(7).u16(8).u8(3);
  body.raw({2, 0, 0, 0, 0});
  // Id and thickness take 3 bytes. Each record is 1 + 4 * 2 + 1 = 10 bytes, so the remaining 25
  // hold two records and a 5-byte stump that must be dropped without an error.
  ASSERT_EQ(body.size() - 3, 25u);
  auto zones = swf::read_define_font_align_zones(body.data());
  ASSERT_TRUE(zones) << error_message(zones);
  EXPECT_EQ(zones->thickness, FontThickness::Thick);
  ASSERT_EQ(zones->zones.size(), 2u);
  EXPECT_EQ(zones->zones[1], (FontAlignZone{5, 6, 7, 8}));

  // 0xC0 puts 3 in the two thickness bits, a value with no matching thickness.
  EXPECT_EQ(error_message(swf::read_define_font_align_zones(ByteBuilder().u16(6).u8(0xC0).data())),
            "Invalid data: Invalid font thickness type.");
}

TEST(CsmTextSettings, GridFitAndAdvancedRendering) {
  auto body = [](std::uint8_t flags, bool reserved = true) {
    // The two words are the IEEE 754 bit patterns of 1.0f and 2.0f, so both can be compared
    // exactly.
    ByteBuilder b = ByteBuilder().u16(11).u8(flags).u32(0x3F800000).u32(0x40000000);
    if (reserved) b.u8(0);
    return b;
  };
  auto advanced = swf::read_csm_text_settings(body(0x40).data());
  ASSERT_TRUE(advanced) << error_message(advanced);
  EXPECT_TRUE(advanced->use_advanced_rendering);
  EXPECT_EQ(advanced->grid_fit, TextGridFit::None);
  EXPECT_EQ(advanced->thickness, 1.0f);
  EXPECT_EQ(advanced->sharpness, 2.0f);
  auto sub_pixel = swf::read_csm_text_settings(body(0x10).data());
  ASSERT_TRUE(sub_pixel);
  EXPECT_EQ(sub_pixel->grid_fit, TextGridFit::SubPixel);
  // The grid fit sits in the three bits above the low three: 0x10 gives 2, SubPixel, and 0x18
  // gives 3, which is rejected.
  EXPECT_EQ(error_message(swf::read_csm_text_settings(body(0x18).data())), "Invalid data: Invalid text grid fitting");
  // The reserved byte must be there, and is read before the grid fit is judged.
  EXPECT_EQ(error_message(swf::read_csm_text_settings(body(0x18, false).data())), "unexpected end of file");
}

}  // namespace
}  // namespace swf
