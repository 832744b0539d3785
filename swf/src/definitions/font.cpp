/*
 * Parses font definitions and the separate records that refer to a font by id: code tables, names,
 * alignment zones and text rendering settings. The functions taking a byte span build a Reader
 * over the body and call the parser in swf::read. Version 1 fonts are read straight through, while
 * later glyph fonts go by offsets: the parser keeps a copy of the Reader at the start of the
 * offset table and jumps from there to each outline and to the code table. Layout data is then
 * read from where the codes end, so those steps must stay in order.
 */
#include "swf/definitions/font.hpp"

#include <algorithm>
#include <utility>

#include "swf/bit_reader.hpp"

namespace swf::read {
namespace {

Result<Language> read_language(Reader& reader) {
  std::uint8_t code = OSTREL_TRY(reader.read_u8());
  // Codes 0 to 5 are accepted. The check comes before the cast so that no Language value outside
  // that range is ever produced here.
  if (code > 5) return std::unexpected(Error::invalid_data("Invalid language code"));
  return static_cast<Language>(code);
}

// A glyph outline: the index widths in one byte, then shape records of a
// version 1 shape until the end record.
Result<std::vector<ShapeRecord>> read_glyph_outline(Reader& reader) {
  std::uint8_t bits = OSTREL_TRY(reader.read_u8());
  // The high four bits give the first index width and the low four the second, so 0x21 means
  // widths of 2 and 1. The movie version comes from the Reader, which is why the font wrappers
  // must pass it in.
  ShapeContext context{reader.version(), 1, static_cast<std::uint8_t>(bits >> 4),
                       static_cast<std::uint8_t>(bits & 0x0F)};
  return read_shape_records(reader, context);
}

Result<std::uint32_t> read_offset(Reader& reader, bool wide) {
  if (wide) return reader.read_u32();
  return OSTREL_TRY(reader.read_u16());
}

// Glyphs may share outline bytes (several codes drawn alike), but a table whose
// offsets make the reader go over the same bytes again and again would multiply a
// small body into an unbounded number of records. The bytes read for all outlines
// together are held to a small multiple of the body.
constexpr std::size_t kOutlineBytesPerBodyByte = 4;

}  // namespace

std::vector<Glyph> new_glyph_list(std::size_t count) { return std::vector<Glyph>(count); }

// Takes 6 bytes with wide codes and 4 without: two character codes followed by a signed 16-bit
// adjustment. The flag must be the one the font's own code table was read with.
Result<KerningRecord> read_kerning_record(Reader& reader, bool has_wide_codes) {
  KerningRecord record;
  if (has_wide_codes) {
    record.left_code = OSTREL_TRY(reader.read_u16());
    record.right_code = OSTREL_TRY(reader.read_u16());
  } else {
    record.left_code = OSTREL_TRY(reader.read_u8());
    record.right_code = OSTREL_TRY(reader.read_u8());
  }
  record.adjustment = Twips(OSTREL_TRY(reader.read_i16()));
  return record;
}

Result<DefineFont> read_define_font_1(Reader& reader) {
  DefineFont font;
  font.id = OSTREL_TRY(reader.read_u16());
  std::uint16_t first_offset = OSTREL_TRY(reader.read_u16());
  // The first outline starts right after the table, so its offset equals the table's size in
  // bytes. An offset of 20 means 10 two-byte entries, of which one is already read and 18 bytes
  // remain to skip.
  std::size_t count = first_offset / 2;
  // Returning here for an offset of 0 or 1 also keeps count - 1 below from wrapping around.
  if (count == 0) return font;
  // The outlines follow the table one after another; the other offsets are not used.
  OSTREL_TRY(reader.skip((count - 1) * 2));
  font.glyphs.reserve(count);  // the table just read holds two bytes per glyph
  for (std::size_t i = 0; i < count; ++i) {
    font.glyphs.push_back(OSTREL_TRY(read_glyph_outline(reader)));
  }
  return font;
}

Result<DefineFont2> read_define_font_2(Reader& reader, std::uint8_t version) {
  // Measured before anything is consumed, so that the outline budget is based on the whole body
  // and not on what is left after the header.
  const std::size_t body_size = reader.size();
  DefineFont2 font;
  font.version = version;
  font.id = OSTREL_TRY(reader.read_u16());
  font.flags = OSTREL_TRY(reader.read_u8());
  font.language = OSTREL_TRY(read_language(reader));
  font.name = OSTREL_TRY(reader.read_str_with_len());
  std::uint16_t num_glyphs = OSTREL_TRY(reader.read_u16());
  const bool wide_offsets = (font.flags & FontFlag::HAS_WIDE_OFFSETS) != 0;
  const bool wide_codes = (font.flags & FontFlag::HAS_WIDE_CODES) != 0;
  const std::size_t offset_size = wide_offsets ? 4 : 2;

  if (num_glyphs > 0) {
    // The offset table must be there before the glyph list is made.
    if (reader.size() < num_glyphs * offset_size) return std::unexpected(Error::eof());
    font.glyphs = new_glyph_list(num_glyphs);
    // Offsets count from the start of the offset table, so this copy of the Reader is kept as the
    // base for every jump below.
    const Reader table = reader;
    std::vector<std::uint32_t> offsets(num_glyphs);
    for (auto& offset : offsets) offset = OSTREL_TRY(read_offset(reader, wide_offsets));
    // One more entry of the same width follows the glyph offsets. The size check above covers the
    // glyph entries alone, and a body that ends here fails in this read.
    std::uint32_t code_table_offset = OSTREL_TRY(read_offset(reader, wide_offsets));

    // A 1000-byte body allows 4000 bytes of outline reading in total, enough for glyphs that share
    // outlines to be read several times.
    std::size_t outline_budget = body_size * kOutlineBytesPerBodyByte;
    for (std::size_t i = 0; i < num_glyphs; ++i) {
      // Must come before the jump, because advance_unchecked does no bounds check of its own. An
      // offset equal to the size is refused too, as an outline needs at least its width byte.
      if (offsets[i] >= table.size()) return std::unexpected(Error::eof());
      // Each glyph gets a fresh copy, so offsets may come in any order or repeat, and the main
      // reader stays where it is.
      Reader glyph_reader = table;
      glyph_reader.advance_unchecked(offsets[i]);
      const std::size_t before = glyph_reader.size();
      font.glyphs[i].shape_records = OSTREL_TRY(read_glyph_outline(glyph_reader));
      const std::size_t used = before - glyph_reader.size();
      // Compared before subtracting, since the budget is unsigned and would wrap instead of going
      // negative.
      if (used > outline_budget) {
        return std::unexpected(Error::invalid_data("Glyph outlines overlap beyond the size of the font"));
      }
      outline_budget -= used;
    }

    reader = table;
    // An offset past the end is clamped to the end, which makes the first code read below fail
    // with an error instead of jumping outside the body.
    reader.advance_unchecked(std::min<std::size_t>(code_table_offset, table.size()));
    for (auto& glyph : font.glyphs) {
      glyph.code = wide_codes ? OSTREL_TRY(reader.read_u16()) : OSTREL_TRY(reader.read_u8());
    }
  } else if (reader.size() >= offset_size) {
    reader.advance_unchecked(offset_size);  // the unused code-table offset
  }

  if ((font.flags & FontFlag::HAS_LAYOUT) == 0) return font;
  FontLayout layout;
  layout.ascent = OSTREL_TRY(reader.read_u16());
  layout.descent = OSTREL_TRY(reader.read_u16());
  layout.leading = OSTREL_TRY(reader.read_i16());
  if (!font.glyphs.empty()) {
    // All advances come first and then all bounds, so the two loops cannot be merged. A body that
    // stops after the advances is accepted and leaves the bounds at their defaults.
    for (auto& glyph : font.glyphs) glyph.advance = OSTREL_TRY(reader.read_i16());
    if (!reader.empty()) {
      for (auto& glyph : font.glyphs) glyph.bounds = OSTREL_TRY(reader.read_rectangle());
    }
  }
  if (!reader.empty()) {
    std::uint16_t count = OSTREL_TRY(reader.read_u16());
    // The count is not trusted for the allocation: 4 bytes is the smallest record, so a count of
    // 60000 with 400 bytes left reserves room for 100. The loop still reads up to the full count
    // and fails when the bytes run out.
    layout.kerning.reserve(std::min<std::size_t>(count, reader.size() / 4));
    for (std::uint16_t i = 0; i < count; ++i) {
      layout.kerning.push_back(OSTREL_TRY(read_kerning_record(reader, wide_codes)));
    }
  }
  font.layout = std::move(layout);
  return font;
}

Result<DefineFont4> read_define_font_4(Reader& reader) {
  DefineFont4 font;
  font.id = OSTREL_TRY(reader.read_u16());
  std::uint8_t flags = OSTREL_TRY(reader.read_u8());
  font.is_bold = (flags & 0x1) != 0;
  font.is_italic = (flags & 0x2) != 0;
  font.name = OSTREL_TRY(reader.read_str());
  // Without this bit the data stays absent, and whatever follows the name is left unread.
  if ((flags & 0x4) != 0) font.data = reader.read_rest();
  return font;
}

Result<DefineFontInfo> read_define_font_info(Reader& reader, std::uint8_t version) {
  DefineFontInfo info;
  info.version = version;
  info.id = OSTREL_TRY(reader.read_u16());
  info.name = OSTREL_TRY(reader.read_str_with_len());
  // Keeps the low six bits and drops the upper two before anything tests the flags.
  info.flags = OSTREL_TRY(reader.read_u8()) & 0x3F;
  if (version >= 2) {
    info.language = OSTREL_TRY(read_language(reader));
  }
  if ((info.flags & FontInfoFlag::HAS_WIDE_CODES) != 0) {
    // The table has no count of its own and runs to the end of the body. With wide codes an odd
    // last byte is left over and ignored; otherwise every remaining byte is one code.
    info.code_table.reserve(reader.size() / 2);
    while (reader.size() >= 2) info.code_table.push_back(OSTREL_TRY(reader.read_u16()));
  } else {
    Bytes codes = reader.read_rest();
    info.code_table.assign(codes.begin(), codes.end());
  }
  return info;
}

Result<DefineFontName> read_define_font_name(Reader& reader) {
  DefineFontName font_name;
  font_name.id = OSTREL_TRY(reader.read_u16());
  font_name.name = OSTREL_TRY(reader.read_str());
  font_name.legal_notice = OSTREL_TRY(reader.read_str());
  return font_name;
}

Result<DefineFontAlignZones> read_define_font_align_zones(Reader& reader) {
  DefineFontAlignZones zones;
  zones.id = OSTREL_TRY(reader.read_u16());
  std::uint8_t flags = OSTREL_TRY(reader.read_u8());
  // The thickness sits in the top two bits, where 0 to 2 are valid. Flags of 0x40 give thickness
  // 1, while 0xC0 and above are rejected before the cast.
  if ((flags >> 6) == 3) return std::unexpected(Error::invalid_data("Invalid font thickness type."));
  zones.thickness = static_cast<FontThickness>(flags >> 6);
  // One count byte, four 16-bit values and one mask byte make 10. The loop condition guarantees a
  // whole record, which is what permits the unchecked advances inside it.
  constexpr std::size_t kRecordSize = 10;
  zones.zones.reserve(reader.size() / kRecordSize);
  // A record the remaining bytes cannot complete is dropped.
  while (reader.size() >= kRecordSize) {
    reader.advance_unchecked(1);  // the zone-data count: two data are always read
    FontAlignZone zone;
    zone.left = OSTREL_TRY(reader.read_u16());
    zone.width = OSTREL_TRY(reader.read_u16());
    zone.bottom = OSTREL_TRY(reader.read_u16());
    zone.height = OSTREL_TRY(reader.read_u16());
    reader.advance_unchecked(1);  // the mask
    zones.zones.push_back(zone);
  }
  return zones;
}

Result<CsmTextSettings> read_csm_text_settings(Reader& reader) {
  CsmTextSettings settings;
  settings.id = OSTREL_TRY(reader.read_u16());
  std::uint8_t flags = OSTREL_TRY(reader.read_u8());
  settings.thickness = OSTREL_TRY(reader.read_f32());
  settings.sharpness = OSTREL_TRY(reader.read_f32());
  OSTREL_TRY(reader.read_u8());  // reserved
  // Grid fitting is in bits 3 and 4, and 0x40 selects advanced rendering, so flags of 0x48 mean
  // grid fitting 1 with advanced rendering on. The check runs after all reads, so a truncated body
  // reports its read error first.
  unsigned grid_fit = (flags >> 3) & 0x3;
  if (grid_fit == 3) return std::unexpected(Error::invalid_data("Invalid text grid fitting"));
  settings.grid_fit = static_cast<TextGridFit>(grid_fit);
  settings.use_advanced_rendering = (flags & 0x40) != 0;
  return settings;
}

}  // namespace swf::read

namespace swf {

// Takes the movie version because glyph outlines hand it on to the shape record parser. Wrappers
// for the records without outlines pass 0.
base::Result<DefineFont, Error> read_define_font(std::span<const std::uint8_t> body, std::uint8_t swf_version) {
  read::Reader reader(body, swf_version);
  return read::read_define_font_1(reader);
}

base::Result<DefineFont2, Error> read_define_font_2(std::span<const std::uint8_t> body, std::uint8_t swf_version,
                                                    std::uint8_t font_version) {
  read::Reader reader(body, swf_version);
  return read::read_define_font_2(reader, font_version);
}

base::Result<DefineFont4, Error> read_define_font_4(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_define_font_4(reader);
}

base::Result<DefineFontInfo, Error> read_define_font_info(std::span<const std::uint8_t> body,
                                                          std::uint8_t info_version) {
  read::Reader reader(body, 0);
  return read::read_define_font_info(reader, info_version);
}

base::Result<DefineFontName, Error> read_define_font_name(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_define_font_name(reader);
}

base::Result<DefineFontAlignZones, Error> read_define_font_align_zones(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_define_font_align_zones(reader);
}

base::Result<CsmTextSettings, Error> read_csm_text_settings(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_csm_text_settings(reader);
}

}  // namespace swf
