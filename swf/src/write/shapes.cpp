// Shapes and morph shapes: fill and line styles, gradients, style arrays and
// the bit-packed shape records (shared with glyph outlines).
#include "errors.hpp"
#include "swf/write/writer.hpp"

namespace swf::write {

using detail::excessive_value;
using detail::refuse;

namespace {

// Alpha is stored from shape version 3 on; for versions 1 and 2 it is dropped without an error.
void write_shape_color(Writer& w, const Color& c, std::uint8_t shape_version) {
  if (shape_version >= 3) {
    w.write_rgba(c);
  } else {
    w.write_rgb(c);
  }
}

// The gradient spread/interpolation/count byte, once the count is known to fit.
Result<std::uint8_t> gradient_byte(const Gradient& g) {
  // The count has the low 4 bits, below interpolation at bit 4 and spread at bit 6, so 16 records
  // would spill into the interpolation. Spread 1, interpolation 1 and 3 records give 0x53.
  if (g.records.size() > 15) return refuse("Gradients can have at most 15 records.");
  return static_cast<std::uint8_t>((static_cast<unsigned>(g.spread) << 6) |
                                   (static_cast<unsigned>(g.interpolation) << 4) | g.records.size());
}

// One byte below 255, else 0xFF and 16 bits. A version-1 shape reads 0xFF as
// 255 itself, so there the count must stay below 255.
Result<void> write_style_count(Writer& w, std::size_t count, std::uint8_t shape_version) {
  if (count > 0xFFFF) return refuse("Too many styles in a shape.");
  // A count of 254 takes one byte, while 300 becomes 0xFF, 0x2C, 0x01.
  if (count < 0xFF) {
    w.write_u8(static_cast<std::uint8_t>(count));
    return {};
  }
  if (shape_version < 2) return refuse("DefineShape (version 1) can have at most 254 fill or line styles.");
  w.write_u8(0xFF);
  w.write_u16(static_cast<std::uint16_t>(count));
  return {};
}

// Gives the width of a style index. Indices start at 1, with 0 for no style, so the count itself
// has to fit: 4 styles need 3 bits, not 2. The width is later stored in 4 bits, which caps it at
// 15 and the count at 32767.
Result<unsigned> index_bits(std::size_t count) {
  const unsigned n = unsigned_bit_count(static_cast<std::uint32_t>(count));
  if (n > 15) return refuse("Too many styles for the style index bits.");
  return n;
}

// Writes RGBA with no regard to a shape version, so it suits layouts that carry alpha. A fill that
// is not a plain colour is refused with the caller's message before anything is written.
Result<void> write_line_fill_color(Writer& w, const FillStyle& fill, const char* error) {
  const auto* color = std::get_if<ColorFill>(&fill);
  if (color == nullptr) return refuse(error);
  w.write_rgba(color->color);
  return {};
}

}  // namespace

Result<void> Writer::write_gradient(const Gradient& g, std::uint8_t shape_version) {
  // Built ahead of the matrix so that too many records are refused before any output, although the
  // byte itself belongs after the matrix.
  std::uint8_t head = OSTREL_TRY(gradient_byte(g));
  OSTREL_TRY(write_matrix(g.matrix));
  write_u8(head);
  for (const auto& record : g.records) {
    write_u8(record.ratio);
    write_shape_color(*this, record.color, shape_version);
  }
  return {};
}

// The leading type byte tells a reader which layout follows. The shape version is passed down
// because it decides whether the colours, including those inside gradients, carry alpha.
Result<void> Writer::write_fill_style(const FillStyle& fill, std::uint8_t shape_version) {
  return std::visit(
      [&](const auto& f) -> Result<void> {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, ColorFill>) {
          write_u8(0x00);
          write_shape_color(*this, f.color, shape_version);
        } else if constexpr (std::is_same_v<T, LinearGradientFill>) {
          write_u8(0x10);
          OSTREL_TRY(write_gradient(f.gradient, shape_version));
        } else if constexpr (std::is_same_v<T, RadialGradientFill>) {
          write_u8(0x12);
          OSTREL_TRY(write_gradient(f.gradient, shape_version));
        } else if constexpr (std::is_same_v<T, FocalGradientFill>) {
          write_u8(0x13);
          OSTREL_TRY(write_gradient(f.gradient, shape_version));
          write_i16(f.focal_point.raw);
        } else {
          // 0x40 alone means repeating and smoothed. The unsmoothed bit is set from file version 8
          // on: a clipped, unsmoothed bitmap gets 0x43 there but 0x41 in version 7.
          std::uint8_t type = 0x40;
          if (!f.is_repeating) type |= 0x01;
          if (!f.is_smoothed && version() >= 8) type |= 0x02;
          write_u8(type);
          write_u16(f.id);
          OSTREL_TRY(write_matrix(f.matrix));
        }
        return {};
      },
      fill);
}

// Writes the fills, the lines and then a byte with both index widths. The widths are also
// returned, because the records that follow must be packed with them. It serves a shape's opening
// styles and, through write_shape_record, new styles in the middle of the records. The widths are
// computed first, so too many styles are refused before any output.
Result<StyleBits> Writer::write_shape_styles(const ShapeStyles& styles, std::uint8_t shape_version) {
  StyleBits result;
  result.num_fill_bits = OSTREL_TRY(index_bits(styles.fill_styles.size()));
  result.num_line_bits = OSTREL_TRY(index_bits(styles.line_styles.size()));
  OSTREL_TRY(write_style_count(*this, styles.fill_styles.size(), shape_version));
  for (const auto& fill : styles.fill_styles) OSTREL_TRY(write_fill_style(fill, shape_version));
  OSTREL_TRY(write_style_count(*this, styles.line_styles.size(), shape_version));
  for (const auto& line : styles.line_styles) {
    write_u16(static_cast<std::uint16_t>(line.width.value));
    if (shape_version >= 4) {
      // JOIN_STYLE serves as a two-bit mask; the value with both bits set names no join.
      if ((line.flags & LineStyleFlag::JOIN_STYLE) == LineStyleFlag::JOIN_STYLE) {
        return refuse("Line style join bits 0x30 cannot be written.");
      }
      write_u16(line.flags);
      // A reader learns from the flags just written whether a miter limit follows, so it may
      // appear for miter joins and no others.
      if ((line.flags & LineStyleFlag::JOIN_STYLE) == LineStyleFlag::MITER) write_i16(line.miter_limit.raw);
      if ((line.flags & LineStyleFlag::HAS_FILL) != 0) {
        // Version 4 gives the colours in this fill an alpha byte, as the plain colour in the other
        // branch has.
        OSTREL_TRY(write_fill_style(line.fill_style, 4));
      } else {
        OSTREL_TRY(write_line_fill_color(*this, line.fill_style, "Unexpected line style fill type"));
      }
    } else {
      const auto* color = std::get_if<ColorFill>(&line.fill_style);
      if (color == nullptr) return refuse("Complex line styles can only be used in DefineShape4 tags");
      write_shape_color(*this, color->color, shape_version);
    }
  }
  // Fill width in the high half, line width in the low half: 4 fills and 1 line give 0x31.
  write_u8(static_cast<std::uint8_t>((result.num_fill_bits << 4) | (result.num_line_bits & 0x0F)));
  return result;
}

// Packs one record into bits, which must feed this Writer's own buffer because new styles are
// written there directly. The state holds the index widths in force and changes when a record
// brings new styles, so the records of a shape must be written in order with the same state.
Result<void> Writer::write_shape_record(const ShapeRecord& record, BitPacker& bits, ShapeWriteState& state) {
  if (const auto* change = std::get_if<StyleChange>(&record)) {
    const StyleChangeData& s = **change;
    // Six zero bits are the end marker that write_records adds, so an empty change would end the
    // shape early.
    if (!s.move_to && !s.fill_style_0 && !s.fill_style_1 && !s.line_style && !s.new_styles) {
      return refuse("A style change record must change something.");
    }
    OSTREL_TRY(bits.write_bit(false));
    // The presence flags run from new styles to line, fill 1, fill 0 and move. The fields come in
    // the opposite order, beginning with the move.
    OSTREL_TRY(bits.write_bit(s.new_styles.has_value()));
    OSTREL_TRY(bits.write_bit(s.line_style.has_value()));
    OSTREL_TRY(bits.write_bit(s.fill_style_1.has_value()));
    OSTREL_TRY(bits.write_bit(s.fill_style_0.has_value()));
    OSTREL_TRY(bits.write_bit(s.move_to.has_value()));
    if (s.move_to) {
      // A move carries its own 5-bit width, shared by x and y: 200 and -2 take 9 bits each.
      const unsigned n = std::max(signed_bit_count(s.move_to->x.value), signed_bit_count(s.move_to->y.value));
      if (n > 31) return std::unexpected(excessive_value());
      OSTREL_TRY(bits.write_ubits(5, n));
      OSTREL_TRY(bits.write_sbits(n, s.move_to->x.value));
      OSTREL_TRY(bits.write_sbits(n, s.move_to->y.value));
    }
    // These indices use the widths from before this record, since its new styles come later and
    // replace the widths then. An index too large for its width is refused by write_ubits.
    if (s.fill_style_0 && state.num_fill_bits > 0) OSTREL_TRY(bits.write_ubits(state.num_fill_bits, *s.fill_style_0));
    if (s.fill_style_1 && state.num_fill_bits > 0) OSTREL_TRY(bits.write_ubits(state.num_fill_bits, *s.fill_style_1));
    if (s.line_style && state.num_line_bits > 0) OSTREL_TRY(bits.write_ubits(state.num_line_bits, *s.line_style));
    // With no index bits a present index must be 0, or it reads back as 0.
    if ((state.num_fill_bits == 0 && ((s.fill_style_0.value_or(0) != 0) || s.fill_style_1.value_or(0) != 0)) ||
        (state.num_line_bits == 0 && s.line_style.value_or(0) != 0)) {
      return std::unexpected(excessive_value());
    }
    if (s.new_styles) {
      if (state.shape_version < 2) return refuse("Only DefineShape2 and higher may change styles.");
      // The styles bypass the packer and start on a byte boundary. Without the flush the waiting
      // bits would land after them.
      bits.flush();
      StyleBits style_bits = OSTREL_TRY(write_shape_styles(*s.new_styles, state.shape_version));
      // The following records must be packed with the new widths, as a reader switches to them
      // here.
      state.num_fill_bits = style_bits.num_fill_bits;
      state.num_line_bits = style_bits.num_line_bits;
    }
    return {};
  }
  if (const auto* edge = std::get_if<StraightEdge>(&record)) {
    const std::int32_t dx = edge->delta.dx.value;
    const std::int32_t dy = edge->delta.dy.value;
    const unsigned n = std::max(signed_bit_count(dx), signed_bit_count(dy));
    // The 4-bit field below holds the width minus 2, so it can state 2 to 17. That limits a delta
    // to -65536 through 65535.
    if (n >= 18) return std::unexpected(excessive_value());
    // Smaller deltas are widened to 2 bits, the least the field can state.
    const unsigned num_bits = std::max(n, 2u);
    OSTREL_TRY(bits.write_ubits(2, 0b11));
    OSTREL_TRY(bits.write_ubits(4, num_bits - 2));
    // A slanted edge stores both deltas, a level or upright one just the delta that moves. For dx
    // 100, dy 0 the width is 8, stored as 6, then come two zero bits and dx: 16 bits in all.
    if (dx != 0 && dy != 0) {
      OSTREL_TRY(bits.write_bit(true));
      OSTREL_TRY(bits.write_sbits(num_bits, dx));
      OSTREL_TRY(bits.write_sbits(num_bits, dy));
    } else {
      OSTREL_TRY(bits.write_bit(false));
      // An edge of zero length counts as vertical and stores a single 0.
      const bool vertical = dx == 0;
      OSTREL_TRY(bits.write_bit(vertical));
      OSTREL_TRY(bits.write_sbits(num_bits, vertical ? dy : dx));
    }
    return {};
  }
  // Style changes and straight edges have returned by now, so the record must be a curve; std::get
  // would throw otherwise.
  const auto& curve = std::get<CurvedEdge>(record);
  const std::int32_t v[4] = {curve.control_delta.dx.value, curve.control_delta.dy.value, curve.anchor_delta.dx.value,
                             curve.anchor_delta.dy.value};
  unsigned n = 0;
  // One large delta widens the other three as well. For 0, 0, 0, 3 the width is 3, and the record
  // takes 2 + 4 + 12 bits.
  for (std::int32_t x : v) n = std::max(n, signed_bit_count(x));
  if (n >= 18) return std::unexpected(excessive_value());
  const unsigned num_bits = std::max(n, 2u);
  OSTREL_TRY(bits.write_ubits(2, 0b10));
  OSTREL_TRY(bits.write_ubits(4, num_bits - 2));
  for (std::int32_t x : v) OSTREL_TRY(bits.write_sbits(num_bits, x));
  return {};
}

namespace {

// The state is taken by value: width changes carry over from record to record but end with this
// list, so the caller's widths stay as they were.
Result<void> write_records(Writer& w, const std::vector<ShapeRecord>& records, ShapeWriteState state) {
  BitPacker bits(w.output());
  for (const auto& record : records) OSTREL_TRY(w.write_shape_record(record, bits, state));
  // A zero type bit and five zero flags end the list. The flush then pads to a whole byte so that
  // bytes can follow.
  OSTREL_TRY(bits.write_ubits(6, 0));
  bits.flush();
  return {};
}

}  // namespace

Result<void> Writer::write_define_shape(const DefineShape& shape) {
  static constexpr TagCode CODES[] = {TagCode::DefineShape, TagCode::DefineShape2, TagCode::DefineShape3,
                                      TagCode::DefineShape4};
  if (shape.version < 1 || shape.version > 4) return refuse("Invalid DefineShape version.");
  // The body is built in its own vector, so an error on the way leaves this Writer's output
  // untouched and the length is known before the tag is written.
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(shape.id);
  OSTREL_TRY(w.write_rectangle(shape.shape_bounds));
  // Version 4 adds a second rectangle and a flag byte between the bounds and the styles.
  if (shape.version >= 4) {
    OSTREL_TRY(w.write_rectangle(shape.edge_bounds));
    w.write_u8(shape.flags);
  }
  StyleBits style_bits = OSTREL_TRY(w.write_shape_styles(shape.styles, shape.version));
  // The records start with the widths that write_shape_styles has just put in front of them.
  OSTREL_TRY(write_records(w, shape.shape_records,
                           {version(), shape.version, style_bits.num_fill_bits, style_bits.num_line_bits}));
  // The version check above keeps this index inside CODES.
  return write_scratch_tag(static_cast<std::uint16_t>(CODES[shape.version - 1]), body);
}

// Writes both matrices, one head byte and then the records in start and end pairs. The head byte
// comes from the start gradient; as the counts are equal, its limit of 15 holds for the end
// gradient too.
Result<void> Writer::write_morph_gradient(const Gradient& start, const Gradient& end) {
  if (start.records.size() != end.records.size()) {
    return refuse("Morph start and end gradient must have the same amount of records.");
  }
  std::uint8_t head = OSTREL_TRY(gradient_byte(start));
  OSTREL_TRY(write_matrix(start.matrix));
  OSTREL_TRY(write_matrix(end.matrix));
  write_u8(head);
  for (std::size_t i = 0; i < start.records.size(); ++i) {
    write_u8(start.records[i].ratio);
    write_rgba(start.records[i].color);
    write_u8(end.records[i].ratio);
    write_rgba(end.records[i].color);
  }
  return {};
}

Result<void> Writer::write_morph_fill_style(const FillStyle& start, const FillStyle& end) {
  // Equal indices keep std::get<T>(end) below from throwing, and one type byte can then serve both
  // states.
  if (start.index() != end.index()) return refuse("Morph start and end fill styles must be the same variant.");
  return std::visit(
      [&](const auto& s) -> Result<void> {
        using T = std::decay_t<decltype(s)>;
        const T& e = std::get<T>(end);
        if constexpr (std::is_same_v<T, ColorFill>) {
          write_u8(0x00);
          write_rgba(s.color);
          write_rgba(e.color);
        } else if constexpr (std::is_same_v<T, LinearGradientFill>) {
          write_u8(0x10);
          OSTREL_TRY(write_morph_gradient(s.gradient, e.gradient));
        } else if constexpr (std::is_same_v<T, RadialGradientFill>) {
          write_u8(0x12);
          OSTREL_TRY(write_morph_gradient(s.gradient, e.gradient));
        } else if constexpr (std::is_same_v<T, FocalGradientFill>) {
          write_u8(0x13);
          OSTREL_TRY(write_morph_gradient(s.gradient, e.gradient));
          write_i16(s.focal_point.raw);
          write_i16(e.focal_point.raw);
        } else {
          // One id and one set of flags serve both states.
          if (s.id != e.id || s.is_smoothed != e.is_smoothed || s.is_repeating != e.is_repeating) {
            return refuse("Morph start and end bitmap fills must share their bitmap and flags.");
          }
          std::uint8_t type = 0x40;
          if (!s.is_repeating) type |= 0x01;
          if (!s.is_smoothed) type |= 0x02;
          write_u8(type);
          write_u16(s.id);
          // The matrix is the part of a bitmap fill that may differ between the states.
          OSTREL_TRY(write_matrix(s.matrix));
          OSTREL_TRY(write_matrix(e.matrix));
        }
        return {};
      },
      start);
}

// Builds the styles and the start records in one buffer and the tag body in another, because the
// size of the first part has to be written ahead of it. Styles of the two states are paired by
// position, which is why their counts must agree.
Result<void> Writer::write_define_morph_shape(const DefineMorphShape& morph) {
  const auto& start = morph.start;
  const auto& end = morph.end;
  if (start.fill_styles.size() != end.fill_styles.size() || start.line_styles.size() != end.line_styles.size()) {
    return refuse("Start and end state of a morph shape must have the same number of styles.");
  }
  const unsigned fill_bits = OSTREL_TRY(index_bits(start.fill_styles.size()));
  const unsigned line_bits = OSTREL_TRY(index_bits(start.line_styles.size()));

  std::vector<std::uint8_t> styles;
  Writer s(styles, version());
  // Passing version 2 permits the 0xFF form for counts of 255 and more.
  OSTREL_TRY(write_style_count(s, start.fill_styles.size(), 2));
  for (std::size_t i = 0; i < start.fill_styles.size(); ++i) {
    OSTREL_TRY(s.write_morph_fill_style(start.fill_styles[i], end.fill_styles[i]));
  }
  OSTREL_TRY(write_style_count(s, start.line_styles.size(), 2));
  for (std::size_t i = 0; i < start.line_styles.size(); ++i) {
    const LineStyle& a = start.line_styles[i];
    const LineStyle& b = end.line_styles[i];
    if (morph.version >= 2) {
      if (a.flags != b.flags) return refuse("Morph start and end line styles must have the same join parameters.");
      if ((a.flags & LineStyleFlag::JOIN_STYLE) == LineStyleFlag::JOIN_STYLE) {
        return refuse("Line style join bits 0x30 cannot be written.");
      }
      s.write_u16(static_cast<std::uint16_t>(a.width.value));
      s.write_u16(static_cast<std::uint16_t>(b.width.value));
      s.write_u16(a.flags);
      // The flags are known to be equal here, so the start line's bits decide the layout for both
      // states.
      if ((a.flags & LineStyleFlag::JOIN_STYLE) == LineStyleFlag::MITER) s.write_i16(a.miter_limit.raw);
      if ((a.flags & LineStyleFlag::HAS_FILL) != 0) {
        OSTREL_TRY(s.write_morph_fill_style(a.fill_style, b.fill_style));
      } else {
        OSTREL_TRY(write_line_fill_color(s, a.fill_style, "Unexpected line fill style fill type"));
        OSTREL_TRY(write_line_fill_color(s, b.fill_style, "Unexpected line fill style fill type"));
      }
    } else {
      const char* error = "Complex line styles can only be used in DefineMorphShape2 tags";
      // Both fills are tested before the widths go out, so the two colour writes below cannot be
      // refused.
      if (!std::holds_alternative<ColorFill>(a.fill_style) || !std::holds_alternative<ColorFill>(b.fill_style)) {
        return refuse(error);
      }
      s.write_u16(static_cast<std::uint16_t>(a.width.value));
      s.write_u16(static_cast<std::uint16_t>(b.width.value));
      OSTREL_TRY(write_line_fill_color(s, a.fill_style, error));
      OSTREL_TRY(write_line_fill_color(s, b.fill_style, error));
    }
  }
  s.write_u8(static_cast<std::uint8_t>((fill_bits << 4) | (line_bits & 0x0F)));
  // Shape version 1 makes write_shape_record refuse new styles, so the index widths stay fixed for
  // the whole list.
  OSTREL_TRY(write_records(s, start.shape_records, {version(), 1, fill_bits, line_bits}));

  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(morph.id);
  OSTREL_TRY(w.write_rectangle(start.shape_bounds));
  OSTREL_TRY(w.write_rectangle(end.shape_bounds));
  if (morph.version >= 2) {
    OSTREL_TRY(w.write_rectangle(start.edge_bounds));
    OSTREL_TRY(w.write_rectangle(end.edge_bounds));
    w.write_u8(morph.flags);
  }
  // This size is the distance from the end of the field to the end state's records, so a reader
  // can jump over the styles and start records.
  w.write_u32(static_cast<std::uint32_t>(styles.size()));
  w.write_bytes(styles);
  // Zero index widths for the end records, matching the 0, 0 passed below. A non-zero style index
  // there is refused, since styles are chosen by the start records.
  w.write_u8(0);
  OSTREL_TRY(write_records(w, end.shape_records, {version(), 1, 0, 0}));
  return write_scratch_tag(
      static_cast<std::uint16_t>(morph.version == 1 ? TagCode::DefineMorphShape : TagCode::DefineMorphShape2), body);
}

}  // namespace swf::write
