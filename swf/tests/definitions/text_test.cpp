/*
 * Builds text and edit-text bodies bit by bit and checks what the readers make of them. A static
 * text body is a header with two bit widths, then style records whose glyph entries use those
 * widths, then a zero byte. Edit text instead has one flag word that decides which fields follow.
 * Besides field order, the tests pin down which error is given when widths, counts or lengths do
 * not fit the body.
 */
#include "swf/definitions/text.hpp"

#include <gtest/gtest.h>

#include "bytes.hpp"

namespace swf {
namespace {

using testing::ByteBuilder;
using testing::error_message;

// Starts a text body up to the point where records begin. The two widths apply to the glyph
// entries of all records that a test appends. Returning by value means the result is built before
// the temporary builder is destroyed.
ByteBuilder text_header(std::uint8_t glyph_bits, std::uint8_t advance_bits) {
  return std::move(ByteBuilder().u16(12).empty_record().empty_record().u8(glyph_bits).u8(advance_bits));
}

TEST(DefineText, ReadsRecordsAndGlyphEntries) {
  ByteBuilder body = text_header(6, 7);
  // The top bit of 0x8F marks a record and its low four bits announce font, colour, y and x. The
  // values follow as font id, colour, x, y and finally the height, which belongs to the font.
  body.u8(0x8F).u16(3).rgb(10, 20, 30).u16(0xFFFE).u16(400).u16(240);
  // Each entry is a 6-bit index and a 7-bit signed advance. Two entries take 26 bits, so six
  // padding bits come before the next record's flag byte.
  body.u8(2).ubits(6, 33).sbits(7, -5).ubits(6, 1).sbits(7, 60);
  body.u8(0x80).u8(1).ubits(6, 2).sbits(7, 0);  // no style bits
  body.u8(0);
  auto text = swf::read_define_text(body.data(), 1);
  ASSERT_TRUE(text) << error_message(text);
  EXPECT_EQ(text->id, 12);
  EXPECT_EQ(text->matrix, Matrix::identity());
  ASSERT_EQ(text->records.size(), 2u);
  const TextRecord& first = text->records[0];
  EXPECT_EQ(first.font_id, 3);
  // The version 1 body stores three colour bytes, and alpha is filled in as 255.
  EXPECT_EQ(first.color, (Color{10, 20, 30, 255}));
  EXPECT_EQ(first.x_offset, Twips(-2));
  EXPECT_EQ(first.y_offset, Twips(400));
  EXPECT_EQ(first.height, Twips(240));
  EXPECT_EQ(first.glyphs, (std::vector<GlyphEntry>{{33, Twips(-5)}, {1, Twips(60)}}));
  const TextRecord& second = text->records[1];
  // Styles absent from a record stay unset; the values of the first record are not copied into it.
  EXPECT_FALSE(second.font_id || second.color || second.x_offset || second.y_offset || second.height);
  EXPECT_EQ(second.glyphs, (std::vector<GlyphEntry>{{2, Twips(0)}}));
}

TEST(DefineText2, ColoursAreRgba) {
  ByteBuilder body = text_header(1, 1);
  // 0x84 announces only a colour, which version 2 stores with its own alpha.
  body.u8(0x84).rgba(1, 2, 3, 4).u8(0).u8(0);
  auto text = swf::read_define_text(body.data(), 2);
  ASSERT_TRUE(text) << error_message(text);
  EXPECT_EQ(text->records.at(0).color, (Color{1, 2, 3, 4}));
}

TEST(DefineText, BitCountsAndTruncation) {
  // Glyph bits above 32 fail when a glyph is read, and only then.
  ByteBuilder wide = text_header(40, 1);
  // Six bytes are 48 bits, more than the 41 one entry asks for, so it is the width that fails here
  // and not a lack of data.
  wide.u8(0x80).u8(1).raw({0, 0, 0, 0, 0, 0}).u8(0);
  EXPECT_EQ(error_message(swf::read_define_text(wide.data(), 1)), "excessive bits for type read");
  ByteBuilder no_glyphs = text_header(40, 200);
  no_glyphs.u8(0x80).u8(0).u8(0x80).u8(0).u8(0);
  EXPECT_TRUE(swf::read_define_text(no_glyphs.data(), 1));

  // A record whose glyphs run past the body; a body without the final 0.
  ByteBuilder short_glyphs = text_header(16, 16);
  // Two entries need 64 bits but 24 remain. Running out inside a bit field gives a different
  // message from running out at a byte read, as in the next case.
  short_glyphs.u8(0x80).u8(2).u16(0).u8(0);
  EXPECT_EQ(error_message(swf::read_define_text(short_glyphs.data(), 1)), "failed to fill whole buffer");
  ByteBuilder unterminated = text_header(8, 8);
  // The single glyph is complete; the read fails on the flag byte of a next record.
  unterminated.u8(0x80).u8(1).u8(1).u8(2);
  EXPECT_EQ(error_message(swf::read_define_text(unterminated.data(), 1)), "unexpected end of file");
}

TEST(DefineText, ZeroWidthGlyphEntriesAreBoundedByTheBody) {
  // With no index and no advance bits every record of two bytes holds 255 glyphs.
  ByteBuilder many = text_header(0, 0);
  // 2,000 bytes would expand to 255,000 entries, so without a bound a small body could demand a
  // lot of memory.
  for (int i = 0; i < 1000; ++i) many.u8(0x80).u8(255);
  many.u8(0);
  EXPECT_EQ(error_message(swf::read_define_text(many.data(), 1)),
            "Invalid data: Too many glyph entries for the size of the text");
  // One such record is still read.
  ByteBuilder one = text_header(0, 0);
  one.u8(0x80).u8(255).u8(0);
  auto text = swf::read_define_text(one.data(), 1);
  ASSERT_TRUE(text) << error_message(text);
  EXPECT_EQ(text->records.at(0).glyphs.size(), 255u);
  // Reading a field of zero bits yields 0 for both index and advance.
  EXPECT_EQ(text->records[0].glyphs[254], (GlyphEntry{0, Twips(0)}));
}

TEST(DefineEditText, DefaultsWhenFlagsAreClear) {
  // The variable name is read even when no flag is set, so it directly follows the flag word.
  ByteBuilder body = ByteBuilder().u16(20).empty_record().u16(0).str("myVar");
  auto field = swf::read_define_edit_text(body.data());
  ASSERT_TRUE(field) << error_message(field);
  EXPECT_EQ(field->color, (Color{0, 0, 0, 255}));
  EXPECT_TRUE(field->initial_text.empty());
  EXPECT_EQ(field->variable_name, std::string_view("myVar"));
  EXPECT_EQ(field->layout, TextLayout{});
  EXPECT_EQ(field->height, Twips(0));
}

TEST(DefineEditText, EveryOptionalPart) {
  // Flags that add fields are combined with HTML, which adds no bytes of its own.
  const std::uint16_t flags = EditTextFlag::HAS_FONT | EditTextFlag::HAS_FONT_CLASS | EditTextFlag::HAS_TEXT_COLOR |
                              EditTextFlag::HAS_MAX_LENGTH | EditTextFlag::HAS_LAYOUT | EditTextFlag::HAS_TEXT |
                              EditTextFlag::HTML;
  ByteBuilder body =
      ByteBuilder().u16(20).empty_record().u16(flags).u16(2).str("Font").u16(360).rgba(1, 2, 3, 4).u16(50);
  // The layout is one alignment byte, then margins, indent and leading. The indent is signed, so
  // 0xFFF0 becomes -16.
  body.u8(2).u16(40).u16(60).u16(0xFFF0).u16(2).str("").str("<b>hi</b>");
  auto field = swf::read_define_edit_text(body.data());
  ASSERT_TRUE(field) << error_message(field);
  EXPECT_EQ(field->flags, flags);
  EXPECT_EQ(field->font_id, 2);
  EXPECT_EQ(field->font_class, std::string_view("Font"));
  EXPECT_EQ(field->height, Twips(360));
  EXPECT_EQ(field->color, (Color{1, 2, 3, 4}));
  EXPECT_EQ(field->max_length, 50);
  EXPECT_EQ(field->layout, (TextLayout{TextAlign::Center, Twips(40), Twips(60), Twips(-16), Twips(2)}));
  EXPECT_EQ(field->initial_text, std::string_view("<b>hi</b>"));
}

TEST(DefineEditText, Failures) {
  // Alignment 4 is out of range. The body stops right there, so this message also shows that the
  // value is judged before the margins are read.
  ByteBuilder align = ByteBuilder().u16(20).empty_record().u16(EditTextFlag::HAS_LAYOUT).u8(4);
  EXPECT_EQ(error_message(swf::read_define_edit_text(align.data())), "Invalid data: Invalid edit text alignment");
  // The variable name is terminated but the initial text is not.
  ByteBuilder no_text = ByteBuilder().u16(20).empty_record().u16(EditTextFlag::HAS_TEXT).str("v").raw({'a'});
  EXPECT_EQ(error_message(swf::read_define_edit_text(no_text.data())), "unexpected end of file");
  // The body ends where the bounds should start, and those are read as bits.
  EXPECT_EQ(error_message(swf::read_define_edit_text(ByteBuilder().u16(20).data())), "failed to fill whole buffer");
}

}  // namespace
}  // namespace swf
