/*
 * Holds static text as runs of glyph indices with optional style fields, and a text field as one
 * flat record with a flag word. Each tag has two readers of the same name: one in namespace read
 * that takes a Reader, and one that takes the tag body as a span. One record type covers both
 * static text versions, so those readers need the version from the caller, while a text field
 * needs none.
 */
#pragma once
// Static text (DefineText, DefineText2) and text fields (DefineEditText).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "swf/error.hpp"
#include "swf/read.hpp"
#include "swf/types.hpp"

namespace swf {

struct GlyphEntry {
  std::uint32_t index = 0;  // into the font's glyphs
  Twips advance;
  friend bool operator==(const GlyphEntry&, const GlyphEntry&) = default;
};

// An absent field differs from a zero one: an x_offset holding 0 twips is a stated offset, an
// empty x_offset states nothing.
struct TextRecord {
  std::optional<std::uint16_t> font_id;
  std::optional<Color> color;
  std::optional<Twips> x_offset;
  std::optional<Twips> y_offset;
  std::optional<Twips> height;  // present exactly when font_id is
  std::vector<GlyphEntry> glyphs;
  friend bool operator==(const TextRecord&, const TextRecord&) = default;
};

// DefineText (version 1) and DefineText2 (version 2, RGBA colours).
struct DefineText {
  std::uint8_t version = 1;
  std::uint16_t id = 0;
  Rectangle bounds;
  Matrix matrix;
  std::vector<TextRecord> records;
};

// Each constant is one bit and together they fill all 16, so another flag would need a wider type.
// For example, 0x0085 is HAS_FONT, HAS_TEXT_COLOR and HAS_TEXT.
struct EditTextFlag {
  static constexpr std::uint16_t HAS_FONT = 0x0001;
  static constexpr std::uint16_t HAS_MAX_LENGTH = 0x0002;
  static constexpr std::uint16_t HAS_TEXT_COLOR = 0x0004;
  static constexpr std::uint16_t READ_ONLY = 0x0008;
  static constexpr std::uint16_t PASSWORD = 0x0010;
  static constexpr std::uint16_t MULTILINE = 0x0020;
  static constexpr std::uint16_t WORD_WRAP = 0x0040;
  static constexpr std::uint16_t HAS_TEXT = 0x0080;
  static constexpr std::uint16_t USE_OUTLINES = 0x0100;
  static constexpr std::uint16_t HTML = 0x0200;
  static constexpr std::uint16_t WAS_STATIC = 0x0400;
  static constexpr std::uint16_t BORDER = 0x0800;
  static constexpr std::uint16_t NO_SELECT = 0x1000;
  static constexpr std::uint16_t HAS_LAYOUT = 0x2000;
  static constexpr std::uint16_t AUTO_SIZE = 0x4000;
  static constexpr std::uint16_t HAS_FONT_CLASS = 0x8000;
};

enum class TextAlign : std::uint8_t { Left = 0, Right = 1, Center = 2, Justify = 3 };

struct TextLayout {
  TextAlign align = TextAlign::Left;
  Twips left_margin;
  Twips right_margin;
  Twips indent;
  Twips leading;
  friend bool operator==(const TextLayout&, const TextLayout&) = default;
};

// A field's optional parts hold these defaults when their flag is clear.
struct DefineEditText {
  std::uint16_t id = 0;
  Rectangle bounds;
  // Test these bits to learn whether a part was present, since the field's value cannot tell:
  // max_length is 0 both when HAS_MAX_LENGTH is clear and when a 0 was stored.
  std::uint16_t flags = 0;  // EditTextFlag bits
  std::uint16_t font_id = 0;
  SwfStr font_class;
  Twips height;
  Color color{0, 0, 0, 255};
  std::uint16_t max_length = 0;
  TextLayout layout;
  SwfStr variable_name;
  SwfStr initial_text;
};

namespace read {

[[nodiscard]] base::Result<DefineText, Error> read_define_text(Reader& reader, std::uint8_t version);
[[nodiscard]] base::Result<DefineEditText, Error> read_define_edit_text(Reader& reader);

}  // namespace read

// DefineText (version 1) and DefineText2 (version 2).
[[nodiscard]] base::Result<DefineText, Error> read_define_text(std::span<const std::uint8_t> body,
                                                               std::uint8_t text_version);
[[nodiscard]] base::Result<DefineEditText, Error> read_define_edit_text(std::span<const std::uint8_t> body);

}  // namespace swf
