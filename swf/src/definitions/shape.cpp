/*
 * Decodes the body of a shape tag into its bounds, its fill and line styles and its drawing
 * records. The entry point wraps the bytes in a Reader, and the header, style tables and records
 * are then read in stream order. The style tables end with the bit widths that the records need
 * for their style indices, so they have to come first. Those widths travel in a ShapeContext,
 * which a record with new styles overwrites for the records after it. Styles are read byte by byte
 * and records bit by bit, and the first failed read ends the decode with its error.
 */
#include "swf/definitions/shape.hpp"

#include <algorithm>
#include <utility>

#include "base/log.hpp"
#include "swf/bit_reader.hpp"

namespace swf::read {
namespace {

constexpr std::string_view kLogTarget = "swf::read";

// Colours carry an alpha byte only from shape version 3 on, so the version decides whether three
// or four bytes are consumed.
Result<Color> read_style_color(Reader& reader, std::uint8_t shape_version) {
  return shape_version >= 3 ? reader.read_rgba() : reader.read_rgb();
}

// A style count: one byte, or from version 2 the escape 0xFF followed by a u16.
Result<std::uint16_t> read_style_count(Reader& reader, std::uint8_t shape_version) {
  // The bytes FF 2C 01 give 300 from version 2 on. In version 1 the byte FF is simply the count
  // 255, and the bytes after it belong to the first style.
  std::uint8_t count = OSTREL_TRY(reader.read_u8());
  if (count == 0xFF && shape_version >= 2) return reader.read_u16();
  return count;
}

GradientSpread spread_from_bits(unsigned bits) {
  switch (bits & 0x3) {
    case 1: return GradientSpread::Reflect;
    case 2: return GradientSpread::Repeat;
    default: return GradientSpread::Pad;  // 3 is read as pad
  }
}

// The mask matters because the caller passes flags >> 4, which still has the spread bits above the
// interpolation bits. Flags of 0x50 arrive as 5, which masks to 1 and selects LinearRgb; 0, 2 and
// 3 all give Rgb.
GradientInterpolation interpolation_from_bits(unsigned bits) {
  return (bits & 0x3) == 1 ? GradientInterpolation::LinearRgb : GradientInterpolation::Rgb;
}

// Before version 4 a line is only a width and a colour. From version 4 a flags word follows the
// width and tells whether a miter limit comes next and whether a whole fill style replaces the
// RGBA colour.
Result<LineStyle> read_line_style(Reader& reader, std::uint8_t shape_version) {
  LineStyle style;
  style.width = Twips(OSTREL_TRY(reader.read_u16()));
  if (shape_version < 4) {
    style.fill_style = ColorFill{OSTREL_TRY(read_style_color(reader, shape_version))};
    return style;
  }
  // The flags are cleaned before they are tested, so the miter check, which decides whether two
  // more bytes are consumed, works on the corrected join bits.
  style.flags = clean_line_style_flags(OSTREL_TRY(reader.read_u16()));
  if ((style.flags & LineStyleFlag::JOIN_STYLE) == LineStyleFlag::MITER) {
    style.miter_limit = OSTREL_TRY(reader.read_fixed8());
  }
  if ((style.flags & LineStyleFlag::HAS_FILL) != 0) {
    style.fill_style = OSTREL_TRY(read_fill_style(reader, shape_version));
  } else {
    style.fill_style = ColorFill{OSTREL_TRY(reader.read_rgba())};
  }
  return style;
}

}  // namespace

// Join, start cap and end cap are two-bit fields in which the value 3 counts as invalid. Such a
// field is logged and reset to 0 while the other bits stay as they were: 0x0130 has both join bits
// set and becomes 0x0100.
std::uint16_t clean_line_style_flags(std::uint16_t flags) {
  if ((flags & LineStyleFlag::JOIN_STYLE) == 0x0030) {
    base::log::warn(kLogTarget, "Invalid line join style");
    flags &= static_cast<std::uint16_t>(~LineStyleFlag::JOIN_STYLE);
  }
  if ((flags & LineStyleFlag::START_CAP_STYLE) == 0x00C0) {
    base::log::warn(kLogTarget, "Invalid line start cap style");
    flags &= static_cast<std::uint16_t>(~LineStyleFlag::START_CAP_STYLE);
  }
  if ((flags & LineStyleFlag::END_CAP_STYLE) == 0x0300) {
    base::log::warn(kLogTarget, "Invalid line end cap style");
    flags &= static_cast<std::uint16_t>(~LineStyleFlag::END_CAP_STYLE);
  }
  return flags;
}

// One byte packs the spread in its top two bits, the interpolation in the next two and the record
// count in the low four, so there are at most 15 records. Flags of 0x43 mean Reflect, Rgb and
// three records.
Result<Gradient> read_gradient(Reader& reader, std::uint8_t shape_version) {
  Gradient gradient;
  gradient.matrix = OSTREL_TRY(reader.read_matrix());
  std::uint8_t flags = OSTREL_TRY(reader.read_u8());
  gradient.spread = spread_from_bits(flags >> 6);
  gradient.interpolation = interpolation_from_bits(flags >> 4);
  unsigned count = flags & 0x0F;
  gradient.records.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    GradientRecord record;
    record.ratio = OSTREL_TRY(reader.read_u8());
    record.color = OSTREL_TRY(read_style_color(reader, shape_version));
    gradient.records.push_back(record);
  }
  return gradient;
}

// The type byte fixes the layout of what follows. The length of an unknown type cannot be known,
// so the next style could not be found and the read fails.
Result<FillStyle> read_fill_style(Reader& reader, std::uint8_t shape_version) {
  // A gradient without records paints opaque black.
  constexpr ColorFill kNoRecords{Color{0, 0, 0, 255}};
  std::uint8_t type = OSTREL_TRY(reader.read_u8());
  switch (type) {
    case 0x00: return ColorFill{OSTREL_TRY(read_style_color(reader, shape_version))};
    case 0x10: {
      auto gradient = OSTREL_TRY(read_gradient(reader, shape_version));
      if (gradient.records.empty()) return kNoRecords;
      return LinearGradientFill{std::move(gradient)};
    }
    case 0x12: {
      auto gradient = OSTREL_TRY(read_gradient(reader, shape_version));
      if (gradient.records.empty()) return kNoRecords;
      return RadialGradientFill{std::move(gradient)};
    }
    case 0x13: {
      auto gradient = OSTREL_TRY(read_gradient(reader, shape_version));
      // The focal point is in the stream even when there are no records, so it is read before the
      // empty check. Returning earlier would leave its two bytes to be taken for the next style.
      Fixed8 focal_point = OSTREL_TRY(reader.read_fixed8());
      if (gradient.records.empty()) return kNoRecords;
      return FocalGradientFill{std::move(gradient), focal_point};
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43: {
      BitmapFill fill;
      fill.id = OSTREL_TRY(reader.read_u16());
      fill.matrix = OSTREL_TRY(reader.read_matrix());
      // Bit 0 of the type turns repeating off and bit 1 turns smoothing off. In a version 8 movie
      // 0x41 is smoothed without repeating, and 0x42 repeats without smoothing.
      fill.is_repeating = (type & 0x1) == 0;
      // Movies before version 8 never smooth bitmap fills.
      fill.is_smoothed = (type & 0x2) == 0 && reader.version() >= 8;
      return fill;
    }
    default: return std::unexpected(Error::invalid_data("Invalid fill style."));
  }
}

Result<ShapeStylesWithBits> read_shape_styles(Reader& reader, std::uint8_t shape_version) {
  ShapeStylesWithBits result;
  std::uint16_t fill_count = OSTREL_TRY(read_style_count(reader, shape_version));
  // Every style takes at least one byte, so the bytes present bound the reservation.
  result.styles.fill_styles.reserve(std::min<std::size_t>(fill_count, reader.size()));
  // The loop runs to the declared count whatever was reserved. A body that is too short ends it
  // with the error of the failed read.
  for (std::uint16_t i = 0; i < fill_count; ++i) {
    result.styles.fill_styles.push_back(OSTREL_TRY(read_fill_style(reader, shape_version)));
  }
  std::uint16_t line_count = OSTREL_TRY(read_style_count(reader, shape_version));
  result.styles.line_styles.reserve(std::min<std::size_t>(line_count, reader.size()));
  for (std::uint16_t i = 0; i < line_count; ++i) {
    result.styles.line_styles.push_back(OSTREL_TRY(read_line_style(reader, shape_version)));
  }
  // The byte after both tables holds the index widths for the records: 0x21 means two bits for a
  // fill index and one for a line index.
  std::uint8_t bits = OSTREL_TRY(reader.read_u8());
  result.num_fill_bits = bits >> 4;
  result.num_line_bits = bits & 0x0F;
  return result;
}

// Success with an empty optional is the end record, which keeps the end of the list apart from a
// failed read. A first bit of 1 marks an edge, 0 a style change or the end.
Result<std::optional<ShapeRecord>> read_shape_record(BitCursor& bits, ShapeContext& context) {
  using Record = std::optional<ShapeRecord>;
  bool is_edge = OSTREL_TRY(bits.read_bit());
  if (!is_edge) {
    std::uint32_t flags = OSTREL_TRY(bits.read_ubits(5));
    if (flags == 0) return Record();  // the end record
    StyleChangeData change;
    if ((flags & 0x01) != 0) {
      unsigned move_bits = OSTREL_TRY(bits.read_ubits(5));
      std::int32_t x = OSTREL_TRY(bits.read_sbits(move_bits));
      std::int32_t y = OSTREL_TRY(bits.read_sbits(move_bits));
      change.move_to = Point{Twips(x), Twips(y)};
    }
    // These indices still use the old widths, because the new styles that replace them come last
    // in the record.
    if ((flags & 0x02) != 0) change.fill_style_0 = OSTREL_TRY(bits.read_ubits(context.num_fill_bits));
    if ((flags & 0x04) != 0) change.fill_style_1 = OSTREL_TRY(bits.read_ubits(context.num_fill_bits));
    if ((flags & 0x08) != 0) change.line_style = OSTREL_TRY(bits.read_ubits(context.num_line_bits));
    if ((flags & 0x10) != 0) {
      // New styles start on a byte boundary and are read byte by byte, with the
      // movie version of the context (it decides bitmap smoothing).
      bits.byte_align();
      Reader& outer = bits.reader();
      // This reader starts on the same unread bytes as the outer one, so the difference in size is
      // what the styles consumed. With 100 bytes before and 60 after, the outer reader moves on by
      // 40, which can never be more than it has.
      Reader styles_reader(outer.remaining(), context.swf_version);
      auto styles = OSTREL_TRY(read_shape_styles(styles_reader, context.shape_version));
      outer.advance_unchecked(outer.size() - styles_reader.size());
      context.num_fill_bits = styles.num_fill_bits;
      context.num_line_bits = styles.num_line_bits;
      change.new_styles = std::move(styles.styles);
    }
    return Record(ShapeRecord(StyleChange(std::move(change))));
  }

  bool is_straight = OSTREL_TRY(bits.read_bit());
  // The field stores the width less 2, so a stored 3 means five bits per delta and the range is 2
  // to 17 bits.
  unsigned num_bits = OSTREL_TRY(bits.read_ubits(4)) + 2;
  if (is_straight) {
    bool is_general = OSTREL_TRY(bits.read_bit());
    // An edge that is not general runs along one axis: the next bit picks dy when 1 and dx when 0,
    // and the other delta is not in the stream.
    PointDelta delta;
    if (is_general) {
      delta.dx = Twips(OSTREL_TRY(bits.read_sbits(num_bits)));
      delta.dy = Twips(OSTREL_TRY(bits.read_sbits(num_bits)));
    } else if (OSTREL_TRY(bits.read_bit())) {
      delta.dy = Twips(OSTREL_TRY(bits.read_sbits(num_bits)));
    } else {
      delta.dx = Twips(OSTREL_TRY(bits.read_sbits(num_bits)));
    }
    return Record(ShapeRecord(StraightEdge{delta}));
  }
  CurvedEdge edge;
  edge.control_delta.dx = Twips(OSTREL_TRY(bits.read_sbits(num_bits)));
  edge.control_delta.dy = Twips(OSTREL_TRY(bits.read_sbits(num_bits)));
  edge.anchor_delta.dx = Twips(OSTREL_TRY(bits.read_sbits(num_bits)));
  edge.anchor_delta.dy = Twips(OSTREL_TRY(bits.read_sbits(num_bits)));
  return Record(ShapeRecord(edge));
}

Result<std::vector<ShapeRecord>> read_shape_records(Reader& reader, ShapeContext& context) {
  std::vector<ShapeRecord> records;
  // One cursor serves the whole list, since a record may end in the middle of a byte and the next
  // one starts at the following bit.
  BitCursor bits(reader);
  while (true) {
    auto record = OSTREL_TRY(read_shape_record(bits, context));
    if (!record) break;
    records.push_back(std::move(*record));
  }
  return records;
}

Result<DefineShape> read_define_shape(Reader& reader, std::uint8_t version) {
  DefineShape shape;
  shape.version = version;
  shape.id = OSTREL_TRY(reader.read_u16());
  shape.shape_bounds = OSTREL_TRY(reader.read_rectangle());
  // Older versions store neither field, so both are filled in here and users of the shape need not
  // check its version.
  if (version >= 4) {
    shape.edge_bounds = OSTREL_TRY(reader.read_rectangle());
    shape.flags = OSTREL_TRY(reader.read_u8()) & 0x07;
  } else {
    shape.edge_bounds = shape.shape_bounds;
    shape.flags = ShapeFlag::HAS_NON_SCALING_STROKES;
  }
  auto styles = OSTREL_TRY(read_shape_styles(reader, version));
  shape.styles = std::move(styles.styles);
  ShapeContext context{reader.version(), version, styles.num_fill_bits, styles.num_line_bits};
  shape.shape_records = OSTREL_TRY(read_shape_records(reader, context));
  return shape;
}

}  // namespace swf::read

namespace swf {

base::Result<DefineShape, Error> read_define_shape(std::span<const std::uint8_t> body, std::uint8_t swf_version,
                                                   std::uint8_t shape_version) {
  read::Reader reader(body, swf_version);
  return read::read_define_shape(reader, shape_version);
}

}  // namespace swf
