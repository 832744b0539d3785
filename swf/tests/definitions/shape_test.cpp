/*
 * Tests the shape readers at two levels: complete DefineShape bodies of versions 1 to 4, and
 * single fill styles or shape records read straight from a reader. A body runs from id and bounds
 * through the fill and line arrays and the index widths to the bit-packed records, and a test must
 * write these parts in that order because nothing in the data labels them. Two version numbers
 * steer decoding and are easily confused: the shape version sets colour size and style counts,
 * while the movie version decides bitmap smoothing. Where possible a test also checks the bytes
 * left over, which reveals a reader that took too much or too little.
 */
#include "swf/definitions/shape.hpp"

#include <gtest/gtest.h>

#include "base/log.hpp"
#include "bytes.hpp"

namespace swf {
namespace {

using testing::ByteBuilder;
using testing::error_message;

// The variant holds a handle that is dereferenced here, so the returned reference is valid only as
// long as the record. std::get throws when the record is an edge, which fails the test.
const StyleChangeData& style_change(const ShapeRecord& record) { return *std::get<StyleChange>(record); }

// id 1, an empty RECT, and the given style arrays; records follow.
ByteBuilder shape_header(std::uint16_t id = 1) { return std::move(ByteBuilder().u16(id).empty_record()); }

TEST(DefineShape, ReadsStylesAndEveryKindOfRecord) {
  ByteBuilder body = shape_header(7);
  // Version 1 colours are three bytes, and the decoded colour gets alpha 255.
  body.u8(1).u8(0x00).rgb(255, 0, 0);  // one solid fill
  body.u8(1).u16(20).rgb(0, 255, 0);   // one line, 1 pixel wide
  body.u8(0x11);                       // 1 fill bit, 1 line bit
  // Style change: move-to (5 bits: 3, -4), fill style 0 = 1, line style = 1.
  body.bit(0).ubits(5, 0x0B).ubits(5, 5).sbits(5, 3).sbits(5, -4).ubits(1, 1).ubits(1, 1);
  // General straight edge, NumBits field 2 (4 bits): (5, -6).
  body.bit(1).bit(1).ubits(4, 2).bit(1).sbits(4, 5).sbits(4, -6);
  // Vertical line: dy = 7; horizontal line: dx = -8.
  body.bit(1).bit(1).ubits(4, 2).bit(0).bit(1).sbits(4, 7);
  // Straight edges carry a flag for general lines; when it is 0, one more bit picks vertical or
  // horizontal and a single delta follows. The omitted delta must decode as 0. -8 is the smallest
  // value that 4 bits can hold.
  body.bit(1).bit(1).ubits(4, 2).bit(0).bit(0).sbits(4, -8);
  // Curve: control (1, 2), anchor (-3, 4).
  body.bit(1).bit(0).ubits(4, 2).sbits(4, 1).sbits(4, 2).sbits(4, -3).sbits(4, 4);
  // Records are packed without padding between them, so one wrong width would shift each record
  // after it. The end record is not stored, which is why six records are written and five
  // expected.
  body.bit(0).ubits(5, 0);  // end

  auto shape = swf::read_define_shape(body.data(), 8, 1);
  ASSERT_TRUE(shape) << error_message(shape);
  EXPECT_EQ(shape->id, 7);
  EXPECT_EQ(shape->version, 1);
  EXPECT_EQ(shape->flags, ShapeFlag::HAS_NON_SCALING_STROKES);
  EXPECT_EQ(shape->edge_bounds, shape->shape_bounds);
  ASSERT_EQ(shape->styles.fill_styles.size(), 1u);
  EXPECT_EQ(shape->styles.fill_styles[0], FillStyle(ColorFill{Color{255, 0, 0, 255}}));
  ASSERT_EQ(shape->styles.line_styles.size(), 1u);
  EXPECT_EQ(shape->styles.line_styles[0].width, Twips(20));
  EXPECT_EQ(shape->styles.line_styles[0].fill_style, FillStyle(ColorFill{Color{0, 255, 0, 255}}));
  EXPECT_EQ(shape->styles.line_styles[0].flags, 0);

  ASSERT_EQ(shape->shape_records.size(), 5u);
  const auto& change = style_change(shape->shape_records[0]);
  EXPECT_EQ(change.move_to, (Point{Twips(3), Twips(-4)}));
  EXPECT_EQ(change.fill_style_0, 1u);
  // Flags 0x0B leave out the bit for fill style 1, so it stays unset, which is different from
  // being set to index 0.
  EXPECT_FALSE(change.fill_style_1);
  EXPECT_EQ(change.line_style, 1u);
  EXPECT_FALSE(change.new_styles);
  EXPECT_EQ(shape->shape_records[1], ShapeRecord(StraightEdge{{Twips(5), Twips(-6)}}));
  EXPECT_EQ(shape->shape_records[2], ShapeRecord(StraightEdge{{Twips(0), Twips(7)}}));
  EXPECT_EQ(shape->shape_records[3], ShapeRecord(StraightEdge{{Twips(-8), Twips(0)}}));
  EXPECT_EQ(shape->shape_records[4], ShapeRecord(CurvedEdge{{Twips(1), Twips(2)}, {Twips(-3), Twips(4)}}));
}

TEST(DefineShape, StyleCountEscapeDependsOnVersion) {
  // Version 1: 0xFF is 255 styles; version 2: 0xFF announces a u16 count.
  ByteBuilder v1 = shape_header();
  // The 255 fills are all present. If 0xFF were read as an escape, the following bytes 0x00 and 1
  // would become a count and the rest would be misread.
  v1.u8(0xFF);
  for (int i = 0; i < 255; ++i) v1.u8(0x00).rgb(1, 2, 3);
  // The three zeros are an empty line array, index widths of 0, and a byte whose first six bits
  // form the end record.
  v1.u8(0).u8(0).u8(0);
  auto shape1 = swf::read_define_shape(v1.data(), 8, 1);
  ASSERT_TRUE(shape1) << error_message(shape1);
  EXPECT_EQ(shape1->styles.fill_styles.size(), 255u);

  ByteBuilder v2 = shape_header();
  v2.u8(0xFF).u16(2).u8(0x00).rgb(1, 2, 3).u8(0x00).rgb(4, 5, 6);
  // The escape applies to the line array too, even for a count as small as 1.
  v2.u8(0xFF).u16(1).u16(40).rgb(7, 8, 9);
  v2.u8(0).u8(0);
  auto shape2 = swf::read_define_shape(v2.data(), 8, 2);
  ASSERT_TRUE(shape2) << error_message(shape2);
  EXPECT_EQ(shape2->styles.fill_styles.size(), 2u);
  EXPECT_EQ(shape2->styles.fill_styles[1], FillStyle(ColorFill{Color{4, 5, 6, 255}}));
  ASSERT_EQ(shape2->styles.line_styles.size(), 1u);
  EXPECT_EQ(shape2->styles.line_styles[0].width, Twips(40));
}

TEST(DefineShape, ColoursAreRgbaFromVersion3) {
  ByteBuilder rgba = shape_header();
  // One fill and one line with four-byte colours, then zero widths and the end record. A reader
  // expecting RGB would take the alpha 4 for the line count.
  rgba.u8(1).u8(0x00).rgba(1, 2, 3, 4).u8(1).u16(20).rgba(5, 6, 7, 8).u8(0).u8(0);
  auto shape3 = swf::read_define_shape(rgba.data(), 8, 3);
  ASSERT_TRUE(shape3) << error_message(shape3);
  EXPECT_EQ(shape3->styles.fill_styles[0], FillStyle(ColorFill{Color{1, 2, 3, 4}}));
  EXPECT_EQ(shape3->styles.line_styles[0].fill_style, FillStyle(ColorFill{Color{5, 6, 7, 8}}));

  ByteBuilder rgb = shape_header();
  rgb.u8(1).u8(0x00).rgb(1, 2, 3).u8(1).u16(20).rgb(5, 6, 7).u8(0).u8(0);
  // The same bytes must decode equally as version 1 and version 2, both with alpha 255 added.
  for (std::uint8_t version : {1, 2}) {
    auto shape = swf::read_define_shape(rgb.data(), 8, version);
    ASSERT_TRUE(shape) << error_message(shape);
    EXPECT_EQ(shape->styles.fill_styles[0], FillStyle(ColorFill{Color{1, 2, 3, 255}}));
    EXPECT_EQ(shape->styles.line_styles[0].fill_style, FillStyle(ColorFill{Color{5, 6, 7, 255}}));
  }
}

// The movie version travels inside the reader, whereas the shape version is a separate argument of
// the fill reader.
read::Reader reader_of(const ByteBuilder& bytes, std::uint8_t swf_version = 8) {
  return read::Reader(bytes.data(), swf_version);
}

TEST(FillStyle, GradientWithoutRecordsIsOpaqueBlack) {
  const FillStyle black = ColorFill{Color{0, 0, 0, 255}};
  // The byte 0xAB belongs to no field. One byte left after the call proves that the reader stopped
  // right behind the flags byte with its record count of 0.
  ByteBuilder linear = ByteBuilder().u8(0x10).empty_record().u8(0x00).u8(0xAB);
  auto reader = reader_of(linear);
  auto fill = read::read_fill_style(reader, 3);
  ASSERT_TRUE(fill) << error_message(fill);
  EXPECT_EQ(*fill, black);
  EXPECT_EQ(reader.size(), 1u);

  // The focal point is still read, then dropped.
  ByteBuilder focal = ByteBuilder().u8(0x13).empty_record().u8(0x00).u16(0x0080).u8(0xAB);
  auto focal_reader = reader_of(focal);
  auto focal_fill = read::read_fill_style(focal_reader, 3);
  ASSERT_TRUE(focal_fill) << error_message(focal_fill);
  EXPECT_EQ(*focal_fill, black);
  // If the two focal bytes were not consumed, three bytes would be left here, and a shape's next
  // style would start in the wrong place.
  EXPECT_EQ(focal_reader.size(), 1u);
}

TEST(FillStyle, GradientFlagsAndRecords) {
  struct Case {
    // The low four bits of the same byte are the record count, so each case is combined with 2
    // below.
    std::uint8_t flags_high;  // spread and interpolation bits
    GradientSpread spread;
    GradientInterpolation interpolation;
  };
  // The top two bits are the spread and the next two the interpolation: 0x50 is 01 01, Reflect
  // with LinearRgb. The undefined values 0xC0 (spread 3), 0x30 (interpolation 3) and 0x20
  // (interpolation 2) are not errors; they fall back to Pad and Rgb.
  for (const Case& c : {Case{0x00, GradientSpread::Pad, GradientInterpolation::Rgb},
                        Case{0x50, GradientSpread::Reflect, GradientInterpolation::LinearRgb},
                        Case{0x80, GradientSpread::Repeat, GradientInterpolation::Rgb},
                        Case{0xC0, GradientSpread::Pad, GradientInterpolation::Rgb},
                        Case{0x30, GradientSpread::Pad, GradientInterpolation::Rgb},
                        Case{0x20, GradientSpread::Pad, GradientInterpolation::Rgb}}) {
    ByteBuilder body =
        ByteBuilder().u8(0x12).empty_record().u8(c.flags_high | 2).u8(0).rgb(10, 20, 30).u8(255).rgb(40, 50, 60);
    auto reader = reader_of(body);
    // Shape version 2 makes each gradient colour RGB, so a record is 1 + 3 = 4 bytes.
    auto fill = read::read_fill_style(reader, 2);
    ASSERT_TRUE(fill) << error_message(fill);
    const auto* radial = std::get_if<RadialGradientFill>(&*fill);
    ASSERT_NE(radial, nullptr);
    EXPECT_EQ(radial->gradient.spread, c.spread) << int(c.flags_high);
    EXPECT_EQ(radial->gradient.interpolation, c.interpolation) << int(c.flags_high);
    EXPECT_EQ(radial->gradient.matrix, Matrix::identity());
    ASSERT_EQ(radial->gradient.records.size(), 2u);
    EXPECT_EQ(radial->gradient.records[1], (GradientRecord{255, Color{40, 50, 60, 255}}));
    EXPECT_TRUE(reader.empty());
  }
}

TEST(FillStyle, FocalGradientKeepsItsFocalPoint) {
  // 0xFF80 is a signed 16-bit value, 65408 - 65536 = -128. With a record present, the fill remains
  // a focal gradient and keeps this point.
  ByteBuilder body = ByteBuilder().u8(0x13).empty_record().u8(1).u8(0).rgba(1, 2, 3, 4).u16(0xFF80);
  auto reader = reader_of(body);
  auto fill = read::read_fill_style(reader, 4);
  ASSERT_TRUE(fill) << error_message(fill);
  const auto* focal = std::get_if<FocalGradientFill>(&*fill);
  ASSERT_NE(focal, nullptr);
  EXPECT_EQ(focal->focal_point, Fixed8{-128});
  EXPECT_EQ(focal->gradient.records[0].color, (Color{1, 2, 3, 4}));
}

TEST(FillStyle, BitmapFillsSmoothOnlyFromMovieVersion8) {
  struct Case {
    std::uint8_t type;
    std::uint8_t swf_version;
    bool repeating;
    bool smoothed;
  };
  // In the type, bit 0x01 turns repeating off and bit 0x02 turns smoothing off. Type 0x41 is
  // smoothed in version 8 but not in version 6, and 0x42 stays unsmoothed even in version 8.
  for (const Case& c : {Case{0x40, 7, true, false}, Case{0x40, 8, true, true}, Case{0x41, 8, false, true},
                        Case{0x42, 8, true, false}, Case{0x43, 8, false, false}, Case{0x41, 6, false, false}}) {
    ByteBuilder body = ByteBuilder().u8(c.type).u16(42).empty_record();
    auto reader = reader_of(body, c.swf_version);
    // The shape version does not matter; the movie's does.
    auto fill = read::read_fill_style(reader, 4);
    ASSERT_TRUE(fill) << error_message(fill);
    const auto* bitmap = std::get_if<BitmapFill>(&*fill);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->id, 42);
    EXPECT_EQ(bitmap->is_repeating, c.repeating) << int(c.type);
    EXPECT_EQ(bitmap->is_smoothed, c.smoothed) << int(c.type) << " in version " << int(c.swf_version);
  }
}

TEST(FillStyle, UnknownTypeIsInvalid) {
  for (std::uint8_t type : {0x01, 0x11, 0x14, 0x44, 0xFF}) {
    // Six spare bytes follow the type, so the failure comes from the type itself and not from
    // running out of input. The values include neighbours of valid types, such as 0x14 after 0x13
    // and 0x44 after 0x43.
    ByteBuilder body = ByteBuilder().u8(type).raw({0, 0, 0, 0, 0, 0});
    auto reader = reader_of(body);
    auto fill = read::read_fill_style(reader, 3);
    EXPECT_EQ(error_message(fill), "Invalid data: Invalid fill style.") << int(type);
  }
}

TEST(LineStyle2, JoinsCapsAndFills) {
  // Invalid join 0x30: warning, round join, no miter limit read.
  {
    // Each capture lives in its own block, so a warning from one case cannot satisfy the check of
    // another.
    base::log::Capture capture("warn");
    ByteBuilder body = shape_header();
    body.empty_record().u8(0);  // edge bounds, flags
    // No fills and one line. Join bits 0x30 are both set; if a miter limit were read for them, it
    // would eat two bytes of the colour, so the colour check below covers this as well.
    body.u8(0).u8(1).u16(20).u16(0x0030).rgba(1, 2, 3, 4).u8(0).u8(0);
    auto shape = swf::read_define_shape(body.data(), 10, 4);
    ASSERT_TRUE(shape) << error_message(shape);
    const LineStyle& line = shape->styles.line_styles.at(0);
    EXPECT_EQ(line.flags & LineStyleFlag::JOIN_STYLE, LineStyleFlag::ROUND);
    EXPECT_EQ(line.miter_limit, Fixed8{});
    EXPECT_EQ(line.fill_style, FillStyle(ColorFill{Color{1, 2, 3, 4}}));
    EXPECT_TRUE(capture.contains("swf::read", base::log::Level::Warn, "Invalid line join style"));
  }
  // Invalid caps are cleared with their own warnings; the other bits stay.
  {
    base::log::Capture capture("warn");
    ByteBuilder body = shape_header();
    body.empty_record().u8(0);
    // The flags are 0xFBC5. The cap fields, masks 0x00C0 and 0x0300, both hold the invalid value
    // 3; clearing them gives 0xFBC5 - 0x03C0 = 0xF805.
    body.u8(0).u8(1).u16(20).u16(0xF8C5 | 0x0300).rgba(1, 2, 3, 4).u8(0).u8(0);
    auto shape = swf::read_define_shape(body.data(), 10, 4);
    ASSERT_TRUE(shape) << error_message(shape);
    EXPECT_EQ(shape->styles.line_styles.at(0).flags, 0xF805);
    EXPECT_TRUE(capture.contains("swf::read", base::log::Level::Warn, "Invalid line start cap style"));
    EXPECT_TRUE(capture.contains("swf::read", base::log::Level::Warn, "Invalid line end cap style"));
  }
  // Miter join with a fill: width, flags, miter limit, then a fill style.
  {
    ByteBuilder body = shape_header();
    body.empty_record().u8(0);
    // With the fill flag set, a complete fill style takes the place of the colour, here bitmap
    // type 0x42 with id 9 and an identity matrix.
    body.u8(0).u8(1).u16(60).u16(LineStyleFlag::MITER | LineStyleFlag::HAS_FILL).u16(0x0300);
    body.u8(0x42).u16(9).empty_record();
    body.u8(0).u8(0);
    auto shape = swf::read_define_shape(body.data(), 10, 4);
    ASSERT_TRUE(shape) << error_message(shape);
    const LineStyle& line = shape->styles.line_styles.at(0);
    EXPECT_EQ(line.width, Twips(60));
    EXPECT_EQ(line.miter_limit, Fixed8{0x0300});
    const auto* bitmap = std::get_if<BitmapFill>(&line.fill_style);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->id, 9);
  }
  // Miter join without a fill: an RGBA colour after the miter limit.
  {
    ByteBuilder body = shape_header();
    body.empty_record().u8(0);
    // The miter limit depends on the join alone and the colour on the missing fill flag, so here
    // both are present, limit first.
    body.u8(0).u8(1).u16(60).u16(LineStyleFlag::MITER).u16(0x0100).rgba(9, 8, 7, 6).u8(0).u8(0);
    auto shape = swf::read_define_shape(body.data(), 10, 4);
    ASSERT_TRUE(shape) << error_message(shape);
    EXPECT_EQ(shape->styles.line_styles.at(0).miter_limit, Fixed8{0x0100});
    EXPECT_EQ(shape->styles.line_styles.at(0).fill_style, FillStyle(ColorFill{Color{9, 8, 7, 6}}));
  }
}

TEST(DefineShape, Version4ReadsEdgeBoundsAndFlags) {
  ByteBuilder body = ByteBuilder().u16(3);
  // The 5-bit field gives the width of the four values, 2 bits each, making 13 bits. The padding
  // is needed because the next rectangle starts on a new byte.
  body.ubits(5, 2).sbits(2, 1).sbits(2, 1).sbits(2, 0).sbits(2, -1).align();  // shape bounds
  body.ubits(5, 2).sbits(2, 0).sbits(2, 1).sbits(2, 0).sbits(2, 0).align();   // edge bounds
  // 0xFD is 11111101, so the low three bits are 101: two flags set and the middle one, for
  // non-scaling strokes, clear.
  body.u8(0xFD);                                                              // only the low three bits count
  body.u8(0).u8(0).u8(0).u8(0);
  auto shape = swf::read_define_shape(body.data(), 10, 4);
  ASSERT_TRUE(shape) << error_message(shape);
  // The values are kept as stored, even though the last one, -1, is smaller than the 0 before it;
  // the reader does not sort or reject such bounds.
  EXPECT_EQ(shape->shape_bounds, (Rectangle{Twips(1), Twips(1), Twips(0), Twips(-1)}));
  EXPECT_EQ(shape->edge_bounds, (Rectangle{Twips(0), Twips(1), Twips(0), Twips(0)}));
  EXPECT_EQ(shape->flags, ShapeFlag::HAS_SCALING_STROKES | ShapeFlag::NON_ZERO_WINDING_RULE);
}

TEST(ShapeRecord, EdgeWidthsRunFrom2To17Bits) {
  ByteBuilder body = shape_header();
  body.u8(0).u8(0).u8(0);
  // The 4-bit field stores the width minus 2. Field 0 means 2 bits, with the range -2..1, and
  // field 15 means 17 bits, -65536..65535; the edges use the limits of both ranges.
  body.bit(1).bit(1).ubits(4, 0).bit(1).sbits(2, -2).sbits(2, 1);
  body.bit(1).bit(1).ubits(4, 15).bit(1).sbits(17, -65536).sbits(17, 65535);
  body.bit(0).ubits(5, 0);
  auto shape = swf::read_define_shape(body.data(), 8, 1);
  ASSERT_TRUE(shape) << error_message(shape);
  ASSERT_EQ(shape->shape_records.size(), 2u);
  EXPECT_EQ(shape->shape_records[0], ShapeRecord(StraightEdge{{Twips(-2), Twips(1)}}));
  EXPECT_EQ(shape->shape_records[1], ShapeRecord(StraightEdge{{Twips(-65536), Twips(65535)}}));
}

TEST(ShapeRecord, NewStylesAreByteAlignedAndChangeIndexWidths) {
  ByteBuilder body = shape_header();
  body.u8(0).u8(0).u8(0x00);  // no styles, 0 index bits
  // New styles with fill style 0: the index is read with the old width (0 bits).
  body.bit(0).ubits(5, 0x12).align();
  // A version 1 shape: 0xFF is 255 styles, not an escape; colours are RGB.
  body.u8(0xFF);
  for (int i = 0; i < 255; ++i) body.u8(0x00).rgb(1, 1, 1);
  body.u8(0).u8(0x80);  // no lines; 8 fill bits, 0 line bits
  // The new width of 8 bits is in force from this record on. With the old width of 0 the index
  // would be 0 and the bits of 200 would be read as further records.
  body.bit(0).ubits(5, 0x02).ubits(8, 200);
  body.bit(0).ubits(5, 0);
  auto shape = swf::read_define_shape(body.data(), 8, 1);
  ASSERT_TRUE(shape) << error_message(shape);
  ASSERT_EQ(shape->shape_records.size(), 2u);
  const auto& first = style_change(shape->shape_records[0]);
  EXPECT_EQ(first.fill_style_0, 0u);
  ASSERT_TRUE(first.new_styles);
  EXPECT_EQ(first.new_styles->fill_styles.size(), 255u);
  EXPECT_EQ(first.new_styles->fill_styles[0], FillStyle(ColorFill{Color{1, 1, 1, 255}}));
  EXPECT_EQ(style_change(shape->shape_records[1]).fill_style_0, 200u);
}

TEST(ShapeRecord, NewStylesUseTheContextsMovieVersion) {
  // One record with new styles: a bitmap fill of type 0x40, no lines and zero widths, followed by
  // the end record.
  ByteBuilder bytes = ByteBuilder().bit(0).ubits(5, 0x10).align().u8(1).u8(0x40).u16(5).empty_record().u8(0).u8(0);
  bytes.bit(0).ubits(5, 0);
  read::Reader reader(bytes.data(), 6);
  read::BitCursor bits(reader);
  // The context holds movie version 9, shape version 4, and 0 fill and 0 line bits, while the
  // reader says 6. Smoothing starts at movie version 8, so a smoothed fill shows that the
  // context's version was used.
  read::ShapeContext context{9, 4, 0, 0};
  auto record = read::read_shape_record(bits, context);
  ASSERT_TRUE(record) << error_message(record);
  // Success has two forms: a result holding a record, or a result holding nothing, which marks the
  // end record as the second call below shows.
  ASSERT_TRUE(record->has_value());
  const auto& change = style_change(**record);
  EXPECT_TRUE(std::get<BitmapFill>(change.new_styles->fill_styles.at(0)).is_smoothed);
  auto end = read::read_shape_record(bits, context);
  ASSERT_TRUE(end) << error_message(end);
  EXPECT_FALSE(end->has_value());
  // The end record uses 6 bits of the last byte. The reader behind the cursor counts that byte as
  // consumed although 2 bits were not read.
  EXPECT_TRUE(reader.empty());
}

TEST(DefineShape, TruncatedBodiesFailWithTheTextOfTheReadThatRanShort) {
  ByteBuilder body = shape_header();
  body.u8(2).u8(0x00).rgb(1, 2, 3).u8(0x00).rgb(4, 5, 6);
  body.u8(0).u8(0x00);
  // This is 14: 3 for id and bounds, 9 for the two fills, 1 for the empty line array and 1 for the
  // index widths. Cuts at or after this point fall among the records.
  const std::size_t styles_end = body.size();
  body.bit(1).bit(1).ubits(4, 15).bit(1).sbits(17, 1).sbits(17, 2);
  body.bit(0).ubits(5, 0);
  // The complete body has to decode first, so the errors below come from the cuts alone.
  ASSERT_TRUE(swf::read_define_shape(body.data(), 8, 1));

  // Inside the fill-style array: byte-level.
  auto in_styles = swf::read_define_shape(body.prefix(6), 8, 1);
  EXPECT_EQ(error_message(in_styles), "unexpected end of file");
  // Inside the records, before the end record: bit-level.
  auto in_records = swf::read_define_shape(body.prefix(styles_end + 2), 8, 1);
  EXPECT_EQ(error_message(in_records), "failed to fill whole buffer");
  // No records at all: the end record is missing too.
  auto no_records = swf::read_define_shape(body.prefix(styles_end), 8, 1);
  EXPECT_EQ(error_message(no_records), "failed to fill whole buffer");
  // Without the bounds.
  EXPECT_EQ(error_message(swf::read_define_shape(body.prefix(2), 8, 1)), "failed to fill whole buffer");
  // One byte is half of the id, a byte-level field, whereas the cut at 2 keeps the id and fails in
  // the bit-packed rectangle. This is why the two texts differ.
  EXPECT_EQ(error_message(swf::read_define_shape(body.prefix(1), 8, 1)), "unexpected end of file");
}

}  // namespace
}  // namespace swf
