#pragma once
// Glyph outlines of a font file, through FreeType, as DefineFont3 glyphs
// (an em of 1024 × 20 twips, y pointing down) with the font's layout.
#include <filesystem>
#include <string>
#include <vector>

#include "swf/definitions/font.hpp"
#include "swfasm/source.hpp"

namespace swfasm {

struct FontGlyphs {
  std::vector<swf::Glyph> glyphs;  // in ascending code order
  swf::FontLayout layout;
};

// `codes` are the characters to embed (BMP code points).
Result<FontGlyphs> load_font_glyphs(const std::filesystem::path& file, std::vector<char32_t> codes);

}  // namespace swfasm
