/*
 * Checks how morph shapes are decoded into a start and an end shape, from hand-written bodies.
 * Styles are stored interleaved, with each start value next to its end value, whereas the edges
 * come as two separate lists, start first. morph_header, the style bytes and append_edges must be
 * written in that order; basic_morph joins them into a complete version 1 body that the truncation
 * test later cuts at chosen points. The fill-style tests skip the tag and call the fill reader
 * directly, so they can also check how much input it consumed.
 */
#include "swf/definitions/morph_shape.hpp"

#include <gtest/gtest.h>

#include "bytes.hpp"

namespace swf {
namespace {

using testing::ByteBuilder;
using testing::error_message;

// id, bounds, (version 2: edge bounds and flags), the end-edges offset.
ByteBuilder morph_header(std::uint8_t version, std::uint32_t end_offset = 0, std::uint8_t flags = 0) {
  // For version 1 the header is 2 + 1 + 2 + 4 = 9 bytes: id, an empty start rectangle, end bounds
  // of 5 + 4 * 2 = 13 bits padded to two bytes, and the offset.
  ByteBuilder body;
  body.u16(5).empty_record();
  body.ubits(5, 2).sbits(2, 1).sbits(2, 1).sbits(2, 1).sbits(2, 1).align();  // end bounds: all 1
  if (version >= 2) body.empty_record().empty_record().u8(flags);
  body.u32(end_offset);
  return body;
}

// Start edges with index widths 1/1: fill 0 = 1, an edge (2, 3); end edges with
// a fill flag that reads no bits and an edge (4, 5).
void append_edges(ByteBuilder& body) {
  // The two 4-bit widths fill one byte. The records after it take 7 + 15 + 6 = 28 bits, and the
  // final align pads them so that the end shape begins on a byte boundary.
  body.ubits(4, 1).ubits(4, 1);
  body.bit(0).ubits(5, 0x02).ubits(1, 1);
  body.bit(1).bit(1).ubits(4, 2).bit(1).sbits(4, 2).sbits(4, 3);
  body.bit(0).ubits(5, 0).align();
  body.u8(0x11);  // the end shape's widths, ignored
  // Flags 0x0A announce fill style 0 and a line style, but no index bits follow. If the 0x11
  // widths were honoured, the reader would swallow the first two bits of the next edge as indices.
  body.bit(0).ubits(5, 0x0A);
  body.bit(1).bit(1).ubits(4, 2).bit(1).sbits(4, 4).sbits(4, 5);
  body.bit(0).ubits(5, 0).align();
}

ByteBuilder basic_morph(std::uint32_t end_offset) {
  ByteBuilder body = morph_header(1, end_offset);
  // One solid fill: a single type byte followed by the start colour and the end colour. The line
  // below it has the same pairing, widths 20 and 40 and then two colours.
  body.u8(1).u8(0x00).rgba(1, 2, 3, 4).rgba(5, 6, 7, 8);
  body.u8(1).u16(20).u16(40).rgba(9, 9, 9, 9).rgba(8, 8, 8, 8);
  append_edges(body);
  return body;
}

TEST(DefineMorphShape, Version1PairsStylesAndReadsBothEdgeLists) {
  ByteBuilder body = basic_morph(0);
  auto morph = swf::read_define_morph_shape(body.data(), 6, 1);
  ASSERT_TRUE(morph) << error_message(morph);
  EXPECT_EQ(morph->id, 5);
  // Version 1 stores neither flags nor edge bounds, so the reader fills in this flag and repeats
  // each shape's own bounds as its edge bounds.
  EXPECT_EQ(morph->flags, ShapeFlag::HAS_NON_SCALING_STROKES);
  EXPECT_EQ(morph->start.edge_bounds, morph->start.shape_bounds);
  EXPECT_EQ(morph->end.edge_bounds, morph->end.shape_bounds);
  EXPECT_EQ(morph->end.shape_bounds, (Rectangle{Twips(1), Twips(1), Twips(1), Twips(1)}));
  EXPECT_EQ(morph->start.fill_styles.at(0), FillStyle(ColorFill{Color{1, 2, 3, 4}}));
  EXPECT_EQ(morph->end.fill_styles.at(0), FillStyle(ColorFill{Color{5, 6, 7, 8}}));
  EXPECT_EQ(morph->start.line_styles.at(0).width, Twips(20));
  EXPECT_EQ(morph->end.line_styles.at(0).width, Twips(40));
  EXPECT_EQ(morph->end.line_styles.at(0).fill_style, FillStyle(ColorFill{Color{8, 8, 8, 8}}));

  ASSERT_EQ(morph->start.shape_records.size(), 2u);
  EXPECT_EQ(std::get<StyleChange>(morph->start.shape_records[0])->fill_style_0, 1u);
  EXPECT_EQ(morph->start.shape_records[1], ShapeRecord(StraightEdge{{Twips(2), Twips(3)}}));
  ASSERT_EQ(morph->end.shape_records.size(), 2u);
  // The end shape reads its indices with 0 bits.
  const auto& end_change = *std::get<StyleChange>(morph->end.shape_records[0]);
  EXPECT_EQ(end_change.fill_style_0, 0u);
  EXPECT_EQ(end_change.line_style, 0u);
  EXPECT_EQ(morph->end.shape_records[1], ShapeRecord(StraightEdge{{Twips(4), Twips(5)}}));
}

TEST(DefineMorphShape, EndEdgesOffsetIsIgnored) {
  // Offsets 0 and 0xFFFFFFFF are both useless as positions, yet both bodies decode to equal
  // results, so the end edges are taken from where the start edges stop.
  auto right = swf::read_define_morph_shape(basic_morph(0).data(), 6, 1);
  auto wrong = swf::read_define_morph_shape(basic_morph(0xFFFFFFFF).data(), 6, 1);
  ASSERT_TRUE(right && wrong);
  EXPECT_EQ(*right, *wrong);
}

TEST(DefineMorphShape, StyleCountEscapeHoldsInVersion1) {
  ByteBuilder body = morph_header(1);
  // The byte 0xFF is followed by a 16-bit count, here 2. This differs from a version 1
  // DefineShape, where 0xFF is itself the count 255.
  body.u8(0xFF).u16(2);
  for (int i = 0; i < 2; ++i) body.u8(0x00).rgba(1, 1, 1, 1).rgba(2, 2, 2, 2);
  body.u8(0);
  append_edges(body);
  auto morph = swf::read_define_morph_shape(body.data(), 6, 1);
  ASSERT_TRUE(morph) << error_message(morph);
  EXPECT_EQ(morph->start.fill_styles.size(), 2u);
  EXPECT_EQ(morph->end.fill_styles.size(), 2u);
}

TEST(MorphFillStyle, GradientsWithoutRecordsStayGradients) {
  // After the type come two matrices, start and end, then one byte shared by both gradients: 0x40
  // has spread bits 01, Reflect, and a record count of 0. The plain shape reader would turn such a
  // gradient into solid black.
  ByteBuilder body = ByteBuilder().u8(0x10).empty_record().empty_record().u8(0x40);
  read::Reader reader(body.data(), 8);
  auto fills = read::read_morph_fill_style(reader);
  ASSERT_TRUE(fills) << error_message(fills);
  const auto* start = std::get_if<LinearGradientFill>(&fills->first);
  const auto* end = std::get_if<LinearGradientFill>(&fills->second);
  ASSERT_TRUE(start && end);
  EXPECT_TRUE(start->gradient.records.empty());
  EXPECT_EQ(end->gradient.spread, GradientSpread::Reflect);
  EXPECT_TRUE(reader.empty());
}

TEST(MorphFillStyle, GradientRecordsAlternateStartAndEnd) {
  ByteBuilder body = ByteBuilder().u8(0x13).empty_record().empty_record().u8(0x11);
  // One record per side is declared, stored as start ratio and colour, then end ratio and colour.
  // The two focal points follow the records, and 0xFFC0 is the signed value -0x40.
  body.u8(10).rgba(1, 2, 3, 4).u8(20).rgba(5, 6, 7, 8).u16(0x0040).u16(0xFFC0);
  read::Reader reader(body.data(), 8);
  auto fills = read::read_morph_fill_style(reader);
  ASSERT_TRUE(fills) << error_message(fills);
  const auto& start = std::get<FocalGradientFill>(fills->first);
  const auto& end = std::get<FocalGradientFill>(fills->second);
  EXPECT_EQ(start.gradient.records.at(0), (GradientRecord{10, Color{1, 2, 3, 4}}));
  EXPECT_EQ(end.gradient.records.at(0), (GradientRecord{20, Color{5, 6, 7, 8}}));
  EXPECT_EQ(start.gradient.interpolation, GradientInterpolation::LinearRgb);
  EXPECT_EQ(start.focal_point, Fixed8{0x40});
  EXPECT_EQ(end.focal_point, Fixed8{-0x40});
}

TEST(MorphFillStyle, BitmapFillsSmoothInEveryMovieVersion) {
  // The bitmap id 3 is stored once for both sides. The end matrix has no scale and no rotation,
  // then 2-bit translations 1 and -1, 11 bits in all.
  ByteBuilder body = ByteBuilder().u8(0x40).u16(3).empty_record().ubits(1, 0).ubits(1, 0).ubits(5, 2).sbits(2, 1).sbits(
      2, -1);
  // Movie version 6 is the point of the test: the plain shape reader leaves bitmap fills
  // unsmoothed below version 8, but here type 0x40 must still be smoothed.
  read::Reader reader(body.data(), 6);
  auto fills = read::read_morph_fill_style(reader);
  ASSERT_TRUE(fills) << error_message(fills);
  const auto& start = std::get<BitmapFill>(fills->first);
  const auto& end = std::get<BitmapFill>(fills->second);
  EXPECT_TRUE(start.is_smoothed);
  EXPECT_TRUE(start.is_repeating);
  EXPECT_EQ(end.id, 3);
  EXPECT_EQ(start.matrix, Matrix::identity());
  EXPECT_EQ(end.matrix.tx, Twips(1));
  EXPECT_EQ(end.matrix.ty, Twips(-1));

  ByteBuilder bad = ByteBuilder().u8(0x11);
  read::Reader bad_reader(bad.data(), 6);
  EXPECT_EQ(error_message(read::read_morph_fill_style(bad_reader)), "Invalid data: Invalid fill style.");
}

TEST(DefineMorphShape, Version2FlagsAndLineStyles) {
  ByteBuilder body = morph_header(2, 0, 0x07);
  body.u8(0);
  // A miter line with a fill, then a plain line with an invalid join.
  body.u8(2);
  // The miter limit 0x0200 is stored once and must be copied to both sides; the fill that follows
  // is again a start and end pair.
  body.u16(20).u16(30).u16(LineStyleFlag::MITER | LineStyleFlag::HAS_FILL).u16(0x0200);
  body.u8(0x00).rgba(1, 1, 1, 1).rgba(2, 2, 2, 2);
  // 0x0031 has both join bits set, which is not a valid join, so the bits are cleared and 0x0001
  // remains. No miter limit is read for it, and the colours follow the flags directly.
  body.u16(20).u16(30).u16(0x0031).rgba(3, 3, 3, 3).rgba(4, 4, 4, 4);
  append_edges(body);
  auto morph = swf::read_define_morph_shape(body.data(), 8, 2);
  ASSERT_TRUE(morph) << error_message(morph);
  // The header carried 0x07, but the lowest two bits are the only ones kept.
  EXPECT_EQ(morph->flags, ShapeFlag::HAS_SCALING_STROKES | ShapeFlag::HAS_NON_SCALING_STROKES);
  ASSERT_EQ(morph->start.line_styles.size(), 2u);
  EXPECT_EQ(morph->start.line_styles[0].miter_limit, Fixed8{0x0200});
  EXPECT_EQ(morph->end.line_styles[0].miter_limit, Fixed8{0x0200});
  EXPECT_EQ(morph->end.line_styles[0].fill_style, FillStyle(ColorFill{Color{2, 2, 2, 2}}));
  EXPECT_EQ(morph->start.line_styles[1].flags, 0x0001);
  EXPECT_EQ(morph->end.line_styles[1].flags, 0x0001);
  EXPECT_EQ(morph->end.line_styles[1].fill_style, FillStyle(ColorFill{Color{4, 4, 4, 4}}));
}

TEST(DefineMorphShape, TruncatedBodies) {
  ByteBuilder body = basic_morph(0);
  // The start edges take the 1 + 3 bytes after the styles (widths, records).
  ByteBuilder prefix = morph_header(1);
  prefix.u8(1).u8(0x00).rgba(1, 2, 3, 4).rgba(5, 6, 7, 8);
  prefix.u8(1).u16(20).u16(40).rgba(9, 9, 9, 9).rgba(8, 8, 8, 8);
  // The styles end at byte 32: 9 for the header, 10 for the fill and 13 for the line. The cuts
  // below are placed relative to this point.
  const std::size_t styles_end = prefix.size();
  // Byte-level fields.
  EXPECT_EQ(error_message(swf::read_define_morph_shape(body.prefix(5), 6, 1)), "unexpected end of file");
  // Bounds, start edges.
  EXPECT_EQ(error_message(swf::read_define_morph_shape(body.prefix(2), 6, 1)), "failed to fill whole buffer");
  // The start shape's index widths are read as bits, so a body that ends here gives the bit-level
  // text, unlike the missing width byte of the end shape further down.
  EXPECT_EQ(error_message(swf::read_define_morph_shape(body.prefix(styles_end), 6, 1)), "failed to fill whole buffer");
  // Two bytes cover the widths and the first 8 record bits: the 7-bit style change fits and the
  // edge is cut after one bit.
  EXPECT_EQ(error_message(swf::read_define_morph_shape(body.prefix(styles_end + 2), 6, 1)),
            "failed to fill whole buffer");
  // Right after the start edges' end record: the end shape's width byte is missing.
  ByteBuilder start_only = prefix;
  start_only.ubits(4, 1).ubits(4, 1);
  start_only.bit(0).ubits(5, 0x02).ubits(1, 1);
  start_only.bit(1).bit(1).ubits(4, 2).bit(1).sbits(4, 2).sbits(4, 3);
  start_only.bit(0).ubits(5, 0).align();
  // Guards the copy above: it has to equal the start of basic_morph, or the error checked next
  // could have another cause.
  ASSERT_EQ(start_only.data(), body.prefix(start_only.size()));
  EXPECT_EQ(error_message(swf::read_define_morph_shape(start_only.data(), 6, 1)), "unexpected end of file");
}

}  // namespace
}  // namespace swf
