/*
 * Decodes static text, made of records of glyph indices and advances, and editable text fields.
 * Static text reads byte-sized record headers from the Reader and the glyph entries through a
 * BitCursor, with one pair of bit widths for the whole tag. Editable text is a flags word followed
 * by the optional fields it announces, in a fixed order. In both, a field read out of turn would
 * shift everything behind it.
 */
#include "swf/definitions/text.hpp"

#include <utility>

#include "swf/bit_reader.hpp"

namespace swf::read {
namespace {

// Glyph entries of zero width (no index bits, no advance bits) take no bytes, so
// a short body could stand for any number of them. Entries that take at least
// one bit each are at most eight per byte, and one full record is always allowed.
std::size_t max_glyph_entries(std::size_t body_size) { return body_size * 8 + 255; }

}  // namespace

Result<DefineText> read_define_text(Reader& reader, std::uint8_t version) {
  // The budget is taken from the full body size before anything is read and is shared by all
  // records. A 10-byte body allows 335 entries: a record of 255 leaves 80, and a following record
  // of 81 is refused.
  std::size_t entry_budget = max_glyph_entries(reader.size());
  DefineText text;
  text.version = version;
  text.id = OSTREL_TRY(reader.read_u16());
  text.bounds = OSTREL_TRY(reader.read_rectangle());
  text.matrix = OSTREL_TRY(reader.read_matrix());
  const unsigned glyph_bits = OSTREL_TRY(reader.read_u8());
  const unsigned advance_bits = OSTREL_TRY(reader.read_u8());
  while (true) {
    std::uint8_t flags = OSTREL_TRY(reader.read_u8());
    // A zero byte in place of the record flags ends the list. If it is missing, the read above
    // fails and so does the whole text.
    if (flags == 0) break;
    TextRecord record;
    if ((flags & 0x08) != 0) record.font_id = OSTREL_TRY(reader.read_u16());
    if ((flags & 0x04) != 0)
      record.color = version >= 2 ? OSTREL_TRY(reader.read_rgba()) : OSTREL_TRY(reader.read_rgb());
    if ((flags & 0x01) != 0) record.x_offset = Twips(OSTREL_TRY(reader.read_i16()));
    if ((flags & 0x02) != 0) record.y_offset = Twips(OSTREL_TRY(reader.read_i16()));
    // The height depends on the same flag as the font id but is stored after the colour and the
    // offsets, so the two reads cannot be merged.
    if ((flags & 0x08) != 0) record.height = Twips(OSTREL_TRY(reader.read_u16()));
    std::uint8_t count = OSTREL_TRY(reader.read_u8());
    if (count > entry_budget) {
      return std::unexpected(Error::invalid_data("Too many glyph entries for the size of the text"));
    }
    entry_budget -= count;
    record.glyphs.reserve(count);
    // Each record gets its own cursor, because its entries are a separate run of bits after the
    // byte-sized count.
    BitCursor bits(reader);
    for (unsigned i = 0; i < count; ++i) {
      GlyphEntry entry;
      entry.index = OSTREL_TRY(bits.read_ubits(glyph_bits));
      entry.advance = Twips(OSTREL_TRY(bits.read_sbits(advance_bits)));
      record.glyphs.push_back(entry);
    }
    text.records.push_back(std::move(record));
  }
  return text;
}

Result<DefineEditText> read_define_edit_text(Reader& reader) {
  DefineEditText field;
  field.id = OSTREL_TRY(reader.read_u16());
  field.bounds = OSTREL_TRY(reader.read_rectangle());
  field.flags = OSTREL_TRY(reader.read_u16());
  // Tests the flags already stored in the field, so it may be used only after they have been read.
  const auto has = [&](std::uint16_t flag) { return (field.flags & flag) != 0; };
  if (has(EditTextFlag::HAS_FONT)) field.font_id = OSTREL_TRY(reader.read_u16());
  if (has(EditTextFlag::HAS_FONT_CLASS)) field.font_class = OSTREL_TRY(reader.read_str());
  // One height follows either kind of font reference, and it is present once even if both flags
  // are set.
  if (has(EditTextFlag::HAS_FONT) || has(EditTextFlag::HAS_FONT_CLASS)) {
    field.height = Twips(OSTREL_TRY(reader.read_u16()));
  }
  if (has(EditTextFlag::HAS_TEXT_COLOR)) field.color = OSTREL_TRY(reader.read_rgba());
  if (has(EditTextFlag::HAS_MAX_LENGTH)) field.max_length = OSTREL_TRY(reader.read_u16());
  if (has(EditTextFlag::HAS_LAYOUT)) {
    std::uint8_t align = OSTREL_TRY(reader.read_u8());
    // Only 0 to 3 are accepted, which keeps the cast below within the known alignments.
    if (align > 3) return std::unexpected(Error::invalid_data("Invalid edit text alignment"));
    field.layout.align = static_cast<TextAlign>(align);
    field.layout.left_margin = Twips(OSTREL_TRY(reader.read_u16()));
    field.layout.right_margin = Twips(OSTREL_TRY(reader.read_u16()));
    field.layout.indent = Twips(OSTREL_TRY(reader.read_i16()));
    field.layout.leading = Twips(OSTREL_TRY(reader.read_i16()));
  }
  // The variable name has no flag and is in every tag, so it is read even when the field is not
  // bound to a variable.
  field.variable_name = OSTREL_TRY(reader.read_str());
  if (has(EditTextFlag::HAS_TEXT)) field.initial_text = OSTREL_TRY(reader.read_str());
  return field;
}

}  // namespace swf::read

namespace swf {

base::Result<DefineText, Error> read_define_text(std::span<const std::uint8_t> body, std::uint8_t text_version) {
  read::Reader reader(body, 0);
  return read::read_define_text(reader, text_version);
}

base::Result<DefineEditText, Error> read_define_edit_text(std::span<const std::uint8_t> body) {
  read::Reader reader(body, 0);
  return read::read_define_edit_text(reader);
}

}  // namespace swf
