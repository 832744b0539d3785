/*
 * Parses a morph shape into two parallel shapes, start and end. Styles are stored interleaved, so
 * each style reader returns a pair whose halves go to the same index in both shapes. Edges are not
 * interleaved: the start records are read up to their end record, and the end records follow
 * directly. All parsing shares one Reader that moves forward only, so the order of the reads is
 * the layout of the body and must not change.
 */
#include "swf/definitions/morph_shape.hpp"

#include <algorithm>
#include <utility>

#include "swf/bit_reader.hpp"

namespace swf::read {
namespace {

// Morph styles always count with the 0xFF escape to a u16.
Result<std::uint16_t> read_morph_style_count(Reader& reader) {
  std::uint8_t count = OSTREL_TRY(reader.read_u8());
  // A first byte of 12 is the count itself, while 255 says that the real count is in the next two
  // bytes.
  if (count == 0xFF) return reader.read_u16();
  return count;
}

Result<std::pair<LineStyle, LineStyle>> read_morph_line_style(Reader& reader, std::uint8_t version) {
  LineStyle start;
  LineStyle end;
  start.width = Twips(OSTREL_TRY(reader.read_u16()));
  end.width = Twips(OSTREL_TRY(reader.read_u16()));
  if (version >= 2) {
    std::uint16_t flags = clean_line_style_flags(OSTREL_TRY(reader.read_u16()));
    // Flags, and the miter limit below, are stored once for both ends; widths and fills are what
    // can differ between start and end.
    start.flags = end.flags = flags;
    if ((flags & LineStyleFlag::JOIN_STYLE) == LineStyleFlag::MITER) {
      start.miter_limit = end.miter_limit = OSTREL_TRY(reader.read_fixed8());
    }
    if ((flags & LineStyleFlag::HAS_FILL) != 0) {
      auto fills = OSTREL_TRY(read_morph_fill_style(reader));
      start.fill_style = std::move(fills.first);
      end.fill_style = std::move(fills.second);
      // A fill takes the place of the two colours, so the function must return here. Falling
      // through would read eight more bytes as RGBA values and lose the position of the next
      // style.
      return std::pair{std::move(start), std::move(end)};
    }
  }
  start.fill_style = ColorFill{OSTREL_TRY(reader.read_rgba())};
  end.fill_style = ColorFill{OSTREL_TRY(reader.read_rgba())};
  return std::pair{std::move(start), std::move(end)};
}

}  // namespace

Result<std::pair<Gradient, Gradient>> read_morph_gradient(Reader& reader) {
  Gradient start;
  Gradient end;
  start.matrix = OSTREL_TRY(reader.read_matrix());
  end.matrix = OSTREL_TRY(reader.read_matrix());
  std::uint8_t flags = OSTREL_TRY(reader.read_u8());
  // Values 0 and 3 both end up as Pad. Taken as a whole, flags of 0x53 mean Reflect, LinearRgb and
  // 3 records.
  switch ((flags >> 6) & 0x3) {
    case 1: start.spread = GradientSpread::Reflect; break;
    case 2: start.spread = GradientSpread::Repeat; break;
    default: start.spread = GradientSpread::Pad; break;
  }
  start.interpolation = ((flags >> 4) & 0x3) == 1 ? GradientInterpolation::LinearRgb : GradientInterpolation::Rgb;
  end.spread = start.spread;
  end.interpolation = start.interpolation;
  // Four bits allow at most 15 records, so reserving by the count needs no further limit.
  unsigned count = flags & 0x0F;
  start.records.reserve(count);
  end.records.reserve(count);
  // Each step reads a start record and then its end record, which keeps both gradients at the same
  // length.
  for (unsigned i = 0; i < count; ++i) {
    GradientRecord start_record;
    start_record.ratio = OSTREL_TRY(reader.read_u8());
    start_record.color = OSTREL_TRY(reader.read_rgba());
    GradientRecord end_record;
    end_record.ratio = OSTREL_TRY(reader.read_u8());
    end_record.color = OSTREL_TRY(reader.read_rgba());
    start.records.push_back(start_record);
    end.records.push_back(end_record);
  }
  return std::pair{std::move(start), std::move(end)};
}

Result<std::pair<FillStyle, FillStyle>> read_morph_fill_style(Reader& reader) {
  using Pair = std::pair<FillStyle, FillStyle>;
  std::uint8_t type = OSTREL_TRY(reader.read_u8());
  switch (type) {
    case 0x00: {
      Color start = OSTREL_TRY(reader.read_rgba());
      Color end = OSTREL_TRY(reader.read_rgba());
      return Pair{ColorFill{start}, ColorFill{end}};
    }
    case 0x10: {
      auto [start, end] = OSTREL_TRY(read_morph_gradient(reader));
      return Pair{LinearGradientFill{std::move(start)}, LinearGradientFill{std::move(end)}};
    }
    case 0x12: {
      auto [start, end] = OSTREL_TRY(read_morph_gradient(reader));
      return Pair{RadialGradientFill{std::move(start)}, RadialGradientFill{std::move(end)}};
    }
    case 0x13: {
      auto [start, end] = OSTREL_TRY(read_morph_gradient(reader));
      // Both focal points come after the complete gradient pair, not each behind its own gradient.
      Fixed8 start_focal = OSTREL_TRY(reader.read_fixed8());
      Fixed8 end_focal = OSTREL_TRY(reader.read_fixed8());
      return Pair{FocalGradientFill{std::move(start), start_focal}, FocalGradientFill{std::move(end), end_focal}};
    }
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43: {
      // Unlike plain bitmap fills, morph bitmap fills smooth in every movie version.
      BitmapFill start;
      start.id = OSTREL_TRY(reader.read_u16());
      start.matrix = OSTREL_TRY(reader.read_matrix());
      // A set bit turns the feature off: 0x40 repeats and smooths, 0x41 only smooths, 0x42 only
      // repeats, and 0x43 does neither.
      start.is_repeating = (type & 0x1) == 0;
      start.is_smoothed = (type & 0x2) == 0;
      // Copied once the id and both switches are set, so the two ends share them and differ in the
      // matrix alone. Fields set on start after this line would not reach end.
      BitmapFill end = start;
      end.matrix = OSTREL_TRY(reader.read_matrix());
      return Pair{start, end};
    }
    default: return std::unexpected(Error::invalid_data("Invalid fill style."));
  }
}

Result<DefineMorphShape> read_define_morph_shape(Reader& reader, std::uint8_t version) {
  DefineMorphShape morph;
  morph.version = version;
  morph.id = OSTREL_TRY(reader.read_u16());
  morph.start.shape_bounds = OSTREL_TRY(reader.read_rectangle());
  morph.end.shape_bounds = OSTREL_TRY(reader.read_rectangle());
  if (version >= 2) {
    morph.start.edge_bounds = OSTREL_TRY(reader.read_rectangle());
    morph.end.edge_bounds = OSTREL_TRY(reader.read_rectangle());
    morph.flags = OSTREL_TRY(reader.read_u8()) & 0x03;
  } else {
    // Version 1 stores no separate edge bounds or flags, so the shape bounds stand in and fixed
    // flags are used. Later code can then read these fields without checking the version.
    morph.start.edge_bounds = morph.start.shape_bounds;
    morph.end.edge_bounds = morph.end.shape_bounds;
    morph.flags = ShapeFlag::HAS_NON_SCALING_STROKES;
  }
  // The offset of the end edges: they are read where the start edges stop instead.
  OSTREL_TRY(reader.read_u32());

  std::uint16_t fill_count = OSTREL_TRY(read_morph_style_count(reader));
  // Every fill takes at least its type byte, so the bytes left are an upper limit on how many can
  // follow. This keeps a large count in a short body from reserving memory that could never be
  // filled.
  std::size_t fill_reserve = std::min<std::size_t>(fill_count, reader.size());
  morph.start.fill_styles.reserve(fill_reserve);
  morph.end.fill_styles.reserve(fill_reserve);
  for (std::uint16_t i = 0; i < fill_count; ++i) {
    auto [start, end] = OSTREL_TRY(read_morph_fill_style(reader));
    morph.start.fill_styles.push_back(std::move(start));
    morph.end.fill_styles.push_back(std::move(end));
  }
  std::uint16_t line_count = OSTREL_TRY(read_morph_style_count(reader));
  std::size_t line_reserve = std::min<std::size_t>(line_count, reader.size());
  morph.start.line_styles.reserve(line_reserve);
  morph.end.line_styles.reserve(line_reserve);
  for (std::uint16_t i = 0; i < line_count; ++i) {
    // The version decides whether flags, miter limit and fills are present, so it has to be the
    // same one used for the rest of the shape.
    auto [start, end] = OSTREL_TRY(read_morph_line_style(reader, version));
    morph.start.line_styles.push_back(std::move(start));
    morph.end.line_styles.push_back(std::move(end));
  }

  {
    // The index widths and the records share one cursor because the records continue in the same
    // bit stream. The block ends the cursor's life before byte reads on the Reader resume.
    BitCursor bits(reader);
    ShapeContext context{reader.version(), version, 0, 0};
    context.num_fill_bits = static_cast<std::uint8_t>(OSTREL_TRY(bits.read_ubits(4)));
    context.num_line_bits = static_cast<std::uint8_t>(OSTREL_TRY(bits.read_ubits(4)));
    while (auto record = OSTREL_TRY(read_shape_record(bits, context))) {
      morph.start.shape_records.push_back(std::move(*record));
    }
  }
  // The end shape's own index widths are ignored: its style changes carry no indices.
  OSTREL_TRY(reader.read_u8());
  // Widths of 0 make style indices take up no bits. The width byte still has to be consumed above,
  // or the records would start one byte early.
  ShapeContext end_context{reader.version(), version, 0, 0};
  morph.end.shape_records = OSTREL_TRY(read_shape_records(reader, end_context));
  return morph;
}

}  // namespace swf::read

namespace swf {

// The movie version and the morph version are separate inputs: the first travels in the Reader to
// the shape contexts, the second selects the layout of bounds and line styles.
base::Result<DefineMorphShape, Error> read_define_morph_shape(std::span<const std::uint8_t> body,
                                                              std::uint8_t swf_version, std::uint8_t morph_version) {
  read::Reader reader(body, swf_version);
  return read::read_define_morph_shape(reader, morph_version);
}

}  // namespace swf
