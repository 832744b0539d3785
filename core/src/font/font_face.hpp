#pragma once
// FontFace: one open face of a font file, kept for the life of its font. Glyph
// cells fill on first request: the outline traced unscaled into a Drawing, the
// advance from the face. Kerning comes from the face's `kern` table bytes.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/font/font.hpp"
#include "core/font/kern_table.hpp"

namespace kestrune::font {

class FontFace {
public:
  [[nodiscard]] static base::Result<std::unique_ptr<FontFace>, FontError> open(FontFileData data,
                                                                               std::uint32_t font_index);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const Glyph* glyph_for_char(char32_t character) const;
  std::int32_t kerning(char32_t left, char32_t right) const;
  bool might_have_kerning() const { return kern_.has_value(); }
  std::size_t glyph_count() const { return cells_.size(); }

  std::int32_t ascender = 0;
  std::int32_t descender = 0;  // positive downwards
  std::int16_t leading = 0;
  float scale = 1.0f;
  std::uint32_t font_index = 0;

private:
  struct Handles;
  FontFace(FontFileData data, std::unique_ptr<Handles> handles);
  std::optional<std::uint32_t> glyph_id(char32_t character) const;
  std::optional<Glyph> trace_glyph(std::uint32_t id, char32_t character) const;

  FontFileData data_;
  std::unique_ptr<Handles> handles_;
  enum class Cell : std::uint8_t { Unknown, Absent, Present };
  mutable std::vector<Cell> cells_;
  mutable std::vector<std::unique_ptr<Glyph>> glyphs_;
  // The character map's answers for U+0000 to U+00FF, asked once: text is
  // mostly these, and every kerning pair needs two.
  std::array<std::uint32_t, 256> latin1_ids_{};
  std::optional<KernTable> kern_;
};

}  // namespace kestrune::font
