// Fonts (glyph outlines, offset and code tables, layout), font descriptions,
// static text and text fields.
#include "errors.hpp"
#include "swf/write/writer.hpp"

namespace swf::write {

using detail::refuse;

namespace {

// Glyph outlines one after the other; starts[i] is where glyph i begins.
struct GlyphData {
  std::vector<std::uint8_t> bytes;
  std::vector<std::size_t> starts;
};

// Writes one outline that starts and ends on a byte boundary, so that its place can be given as a
// byte offset.
Result<void> write_glyph(Writer& w, const std::vector<ShapeRecord>& records) {
  w.write_u8(0x10);  // 1 fill-index bit, 0 line-index bits
  // The packer appends to the same buffer as w, so w must not write bytes of its own until the
  // flush.
  BitPacker bits(w.output());
  ShapeWriteState state{w.version(), 1, 1, 0};
  for (const auto& record : records) OSTREL_TRY(w.write_shape_record(record, bits, state));
  // Six zero bits are the shape's end record: a zero type bit and five empty flags.
  OSTREL_TRY(bits.write_ubits(6, 0));
  // Pads the last byte; without this the next glyph would not start where its offset points.
  bits.flush();
  return {};
}

// Packs the outlines before any offset is written, since the offset table comes first in the tag
// but depends on their sizes. The starts are relative to bytes, and callers add the size of their
// own table.
template <class Outlines>
Result<GlyphData> write_glyphs(std::uint8_t swf_version, std::size_t count, Outlines outline_of) {
  GlyphData data;
  Writer w(data.bytes, swf_version);
  data.starts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Recorded before the glyph is written, while the buffer's size is still the glyph's first
    // byte.
    data.starts.push_back(data.bytes.size());
    OSTREL_TRY(write_glyph(w, outline_of(i)));
  }
  return data;
}

}  // namespace

Result<void> Writer::write_define_font_1(const DefineFont& font) {
  GlyphData data = OSTREL_TRY(write_glyphs(
      version(), font.glyphs.size(), [&](std::size_t i) -> const auto& { return font.glyphs[i]; }));
  const std::size_t table = 2 * font.glyphs.size();
  // No offset exceeds this sum, so one test covers them all. It comes before the header, so a
  // refusal writes nothing.
  if (table + data.bytes.size() > 0xFFFF) return refuse("DefineFont glyph offsets do not fit 16 bits.");
  write_tag_header(TagCode::DefineFont, static_cast<std::uint32_t>(2 + table + data.bytes.size()));
  write_u16(font.id);
  // Offsets count from the start of the table. With 3 glyphs the table is 6 bytes and the first
  // offset is 6, from which a reader can also work out the glyph count.
  for (std::size_t start : data.starts) write_u16(static_cast<std::uint16_t>(table + start));
  write_bytes(data.bytes);
  return {};
}

// Writes DefineFont2 or DefineFont3: flags, name, offset table, outlines, codes and the optional
// layout. The offset width follows from the data and the code width from IS_ANSI, and both hold
// for the whole tag.
Result<void> Writer::write_define_font_2(const DefineFont2& font) {
  if (font.glyphs.size() > 0xFFFF) return refuse("Too many glyphs in a font.");
  const bool has_layout = font.layout.has_value();
  // The caller's flag is written out as it is, so a mismatch would make a reader expect a layout
  // that is absent or miss one that is there.
  if (has_layout != ((font.flags & FontFlag::HAS_LAYOUT) != 0)) {
    return refuse("Font HAS_LAYOUT flag does not match its layout.");
  }
  GlyphData data = OSTREL_TRY(write_glyphs(
      version(), font.glyphs.size(), [&](std::size_t i) -> const auto& { return font.glyphs[i].shape_records; }));
  const std::size_t count = font.glyphs.size();
  // Every offset, the code-table offset included, must fit the chosen width.
  const bool wide_offsets = (count + 1) * 2 + data.bytes.size() > 0xFFFF;
  // The choice is made with the 2-byte table size: 100 glyphs with 65,400 bytes of outlines give
  // 202 + 65,400 = 65,602, which is over 65,535, so offsets take 4 bytes and the table grows to
  // 404.
  const std::size_t offset_width = wide_offsets ? 4 : 2;
  const bool wide_codes = (font.flags & FontFlag::IS_ANSI) == 0;
  // With one-byte codes, glyph and kerning codes are checked before anything is written, because
  // the casts below would silently cut off the high byte.
  if (!wide_codes) {
    for (const auto& glyph : font.glyphs) {
      if (glyph.code > 0xFF) return refuse("IS_ANSI font has a code above 255.");
    }
    if (font.layout) {
      for (const auto& k : font.layout->kerning) {
        if (k.left_code > 0xFF || k.right_code > 0xFF) return refuse("IS_ANSI font has a code above 255.");
      }
    }
  }

  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(font.id);
  // Whatever the caller set for the two width flags is dropped; they must describe the widths used
  // below.
  std::uint8_t flags = font.flags & ~(FontFlag::HAS_WIDE_OFFSETS | FontFlag::HAS_WIDE_CODES);
  if (wide_offsets) flags |= FontFlag::HAS_WIDE_OFFSETS;
  if (wide_codes) flags |= FontFlag::HAS_WIDE_CODES;
  w.write_u8(flags);
  w.write_u8(static_cast<std::uint8_t>(font.language));
  OSTREL_TRY(w.write_string_with_len(font.name));
  w.write_u16(static_cast<std::uint16_t>(count));
  auto write_offset = [&](std::size_t v) {
    if (wide_offsets) {
      w.write_u32(static_cast<std::uint32_t>(v));
    } else {
      w.write_u16(static_cast<std::uint16_t>(v));
    }
  };
  // The table has one entry more than there are glyphs; the last one points to the code table.
  const std::size_t table = (count + 1) * offset_width;
  // An empty font still gets its code-table offset: the reader skips that
  // field when it is there, and a layout after it then reads in place.
  for (std::size_t start : data.starts) write_offset(table + start);
  // This lands just past the last outline, where the codes begin.
  write_offset(table + data.bytes.size());
  w.write_bytes(data.bytes);
  // Codes, and later advances and bounds, follow glyph order, since position alone links them to
  // their outlines.
  for (const auto& glyph : font.glyphs) {
    if (wide_codes) {
      w.write_u16(glyph.code);
    } else {
      w.write_u8(static_cast<std::uint8_t>(glyph.code));
    }
  }
  if (font.layout) {
    const FontLayout& layout = *font.layout;
    w.write_u16(layout.ascent);
    w.write_u16(layout.descent);
    w.write_i16(layout.leading);
    for (const auto& glyph : font.glyphs) w.write_i16(glyph.advance);
    // Bounds are a separate run after all the advances, so the two loops cannot be merged.
    for (const auto& glyph : font.glyphs) {
      if (!glyph.bounds) return refuse("glyph.bounds cannot be None");
      OSTREL_TRY(w.write_rectangle(*glyph.bounds));
    }
    if (layout.kerning.size() > 0xFFFF) return refuse("Too many kerning records in a font.");
    w.write_u16(static_cast<std::uint16_t>(layout.kerning.size()));
    for (const auto& k : layout.kerning) {
      // Kerning codes have the same width as the code table.
      if (wide_codes) {
        w.write_u16(k.left_code);
        w.write_u16(k.right_code);
      } else {
        w.write_u8(static_cast<std::uint8_t>(k.left_code));
        w.write_u8(static_cast<std::uint8_t>(k.right_code));
      }
      w.write_i16(static_cast<std::int16_t>(k.adjustment.value));
    }
  }
  // Any version other than 2 is written as DefineFont3.
  return write_scratch_tag(static_cast<std::uint16_t>(font.version == 2 ? TagCode::DefineFont2 : TagCode::DefineFont3),
                           body);
}

Result<void> Writer::write_define_font_4(const DefineFont4& font) {
  const std::size_t data_len = font.data ? font.data->size() : 0;
  // The name is a terminated string; the font data is whatever follows it.
  std::vector<std::uint8_t> probe;
  Writer check(probe, version());
  // The name is encoded into a side buffer first, so if it is refused, no header has been written
  // yet.
  OSTREL_TRY(check.write_string(font.name));
  // The 4 is the id (2), the flags (1) and the name's terminator (1): a 5-byte name with 100 bytes
  // of data gives 109.
  write_tag_header(TagCode::DefineFont4, static_cast<std::uint32_t>(font.name.size() + data_len + 4));
  write_u16(font.id);
  write_u8(static_cast<std::uint8_t>((font.data ? 4 : 0) | (font.is_italic ? 2 : 0) | (font.is_bold ? 1 : 0)));
  write_bytes(probe);
  if (font.data) write_bytes(*font.data);
  return {};
}

// The length is worked out up front and the body goes straight to the output, so the length sum
// must match the writes below byte for byte.
Result<void> Writer::write_define_font_info(const DefineFontInfo& info) {
  // Any one of these forces two-byte codes: the file version, the tag version or the caller's own
  // flag.
  const bool wide = version() >= 6 || info.version >= 2 || (info.flags & FontInfoFlag::HAS_WIDE_CODES) != 0;
  if (!wide) {
    for (std::uint16_t code : info.code_table) {
      if (code > 0xFF) return refuse("Font info code above 255 in a file with one-byte codes.");
    }
  }
  // Tested before the header goes out, so an overlong name leaves the output as it was.
  if (info.name.size() > 0xFF) return refuse("String is longer than 255 bytes.");
  const std::size_t width = wide ? 2 : 1;
  // The 4 is the id (2), the name's length byte and the flags byte. A 5-byte name in version 2
  // with 10 codes gives 4 + 5 + 1 + 20 = 30.
  const std::size_t length = 4 + info.name.size() + (info.version >= 2 ? 1 : 0) + info.code_table.size() * width;
  write_tag_header(info.version == 1 ? TagCode::DefineFontInfo : TagCode::DefineFontInfo2,
                   static_cast<std::uint32_t>(length));
  write_u16(info.id);
  OSTREL_TRY(write_string_with_len(info.name));
  // The width flag is set again from the decision above, which may differ from the caller's.
  std::uint8_t flags = info.flags & ~FontInfoFlag::HAS_WIDE_CODES;
  if (wide) flags |= FontInfoFlag::HAS_WIDE_CODES;
  write_u8(flags);
  if (info.version >= 2) write_u8(static_cast<std::uint8_t>(info.language));
  for (std::uint16_t code : info.code_table) {
    if (wide) {
      write_u16(code);
    } else {
      write_u8(static_cast<std::uint8_t>(code));
    }
  }
  return {};
}

Result<void> Writer::write_define_font_align_zones(const DefineFontAlignZones& zones) {
  // Each zone takes 10 bytes, one before and one after four 16-bit values; the 3 is the id and the
  // thickness byte. The number of zones is not written.
  write_tag_header(TagCode::DefineFontAlignZones, static_cast<std::uint32_t>(10 * zones.zones.size() + 3));
  write_u16(zones.id);
  // The thickness sits in the top two bits.
  write_u8(static_cast<std::uint8_t>(static_cast<unsigned>(zones.thickness) << 6));
  for (const auto& zone : zones.zones) {
    write_u8(2);
    write_u16(zone.left);
    write_u16(zone.width);
    write_u16(zone.bottom);
    write_u16(zone.height);
    write_u8(3);
  }
  return {};
}

Result<void> Writer::write_define_font_name(const DefineFontName& name) {
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(name.id);
  OSTREL_TRY(w.write_string(name.name));
  OSTREL_TRY(w.write_string(name.legal_notice));
  // Both strings vary in length, so the body is measured in a scratch buffer before the header is
  // written.
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::DefineFontName), body);
}

Result<void> Writer::write_csm_text_settings(const CsmTextSettings& settings) {
  // The fixed length is 2 + 1 + 4 + 4 + 1 bytes.
  write_tag_header(TagCode::CsmTextSettings, 12);
  write_u16(settings.id);
  // Grid fit starts at bit 3, so a value of 1 with advanced rendering gives 0x48.
  write_u8(static_cast<std::uint8_t>((settings.use_advanced_rendering ? 0x40 : 0) |
                                     (static_cast<unsigned>(settings.grid_fit) << 3)));
  write_f32(settings.thickness);
  write_f32(settings.sharpness);
  write_u8(0);
  return {};
}

// Makes two passes over the records: the first checks them and finds the bit widths, the second
// writes. The widths appear once, ahead of all the records, so they must suit the largest value in
// the whole text.
Result<void> Writer::write_define_text(const DefineText& text) {
  unsigned glyph_bits = 0;
  unsigned advance_bits = 0;
  for (const auto& record : text.records) {
    if (record.glyphs.size() > 0xFF) return refuse("A text record can have at most 255 glyphs.");
    // Only the font flag announces the height, so one without the other could not be read back.
    if (record.font_id.has_value() != record.height.has_value()) {
      return refuse("A text record has a font exactly when it has a height.");
    }
    for (const auto& glyph : record.glyphs) {
      // Indices 3 and 9 give 4 bits, the width that 9 needs, and 3 is then written in 4 bits too.
      glyph_bits = std::max(glyph_bits, unsigned_bit_count(glyph.index));
      advance_bits = std::max(advance_bits, signed_bit_count(glyph.advance.value));
    }
  }
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(text.id);
  OSTREL_TRY(w.write_rectangle(text.bounds));
  OSTREL_TRY(w.write_matrix(text.matrix));
  w.write_u8(static_cast<std::uint8_t>(glyph_bits));
  w.write_u8(static_cast<std::uint8_t>(advance_bits));
  for (const auto& record : text.records) {
    // The top bit is set in every record, so even one with no optional field differs from the zero
    // byte that ends the list.
    std::uint8_t flags = 0x80;
    if (record.font_id) flags |= 0x08;
    if (record.color) flags |= 0x04;
    if (record.y_offset) flags |= 0x02;
    if (record.x_offset) flags |= 0x01;
    w.write_u8(flags);
    if (record.font_id) w.write_u16(*record.font_id);
    if (record.color) {
      if (text.version == 1) {
        w.write_rgb(*record.color);
      } else {
        w.write_rgba(*record.color);
      }
    }
    // The x offset is written first although its flag is the lower bit. The height follows both
    // offsets, apart from the font id it belongs to.
    if (record.x_offset) w.write_i16(static_cast<std::int16_t>(record.x_offset->value));
    if (record.y_offset) w.write_i16(static_cast<std::int16_t>(record.y_offset->value));
    if (record.height) w.write_u16(static_cast<std::uint16_t>(record.height->value));
    w.write_u8(static_cast<std::uint8_t>(record.glyphs.size()));
    // The packer shares body with w, so w must stay idle while the glyph loop runs.
    BitPacker bits(body);
    for (const auto& glyph : record.glyphs) {
      OSTREL_TRY(bits.write_ubits(glyph_bits, glyph.index));
      OSTREL_TRY(bits.write_sbits(advance_bits, glyph.advance.value));
    }
  }
  w.write_u8(0);
  return write_scratch_tag(static_cast<std::uint16_t>(text.version == 1 ? TagCode::DefineText : TagCode::DefineText2),
                           body);
}

// The caller's flags decide which fields are written. A member whose flag is clear is left out
// whatever it holds, and a set flag writes its member as it stands.
Result<void> Writer::write_define_edit_text(const DefineEditText& field) {
  std::vector<std::uint8_t> body;
  Writer w(body, version());
  w.write_u16(field.id);
  OSTREL_TRY(w.write_rectangle(field.bounds));
  w.write_u16(field.flags);
  if (field.flags & EditTextFlag::HAS_FONT) w.write_u16(field.font_id);
  if (field.flags & EditTextFlag::HAS_FONT_CLASS) OSTREL_TRY(w.write_string(field.font_class));
  // The height follows either kind of font reference and is written once even when both flags are
  // set.
  if (field.flags & (EditTextFlag::HAS_FONT | EditTextFlag::HAS_FONT_CLASS)) {
    w.write_u16(static_cast<std::uint16_t>(field.height.value));
  }
  if (field.flags & EditTextFlag::HAS_TEXT_COLOR) w.write_rgba(field.color);
  if (field.flags & EditTextFlag::HAS_MAX_LENGTH) w.write_u16(field.max_length);
  if (field.flags & EditTextFlag::HAS_LAYOUT) {
    w.write_u8(static_cast<std::uint8_t>(field.layout.align));
    w.write_u16(static_cast<std::uint16_t>(field.layout.left_margin.value));
    w.write_u16(static_cast<std::uint16_t>(field.layout.right_margin.value));
    w.write_u16(static_cast<std::uint16_t>(field.layout.indent.value));
    w.write_i16(static_cast<std::int16_t>(field.layout.leading.value));
  }
  // The variable name has no flag, so it is written even when empty; leaving it out would make a
  // reader take the initial text in its place.
  OSTREL_TRY(w.write_string(field.variable_name));
  if (field.flags & EditTextFlag::HAS_TEXT) OSTREL_TRY(w.write_string(field.initial_text));
  return write_scratch_tag(static_cast<std::uint16_t>(TagCode::DefineEditText), body);
}

}  // namespace swf::write
