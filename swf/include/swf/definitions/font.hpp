#pragma once
// Font definitions: glyph outlines and metrics (DefineFont, DefineFont2/3),
// embedded font files (DefineFont4), font descriptions (DefineFontInfo/2),
// hinting data (DefineFontAlignZones, CsmTextSettings) and names (DefineFontName).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "swf/definitions/shape.hpp"
#include "swf/error.hpp"
#include "swf/read.hpp"
#include "swf/types.hpp"

namespace swf {

enum class Language : std::uint8_t {
  Unknown = 0,
  Latin = 1,
  Japanese = 2,
  Korean = 3,
  SimplifiedChinese = 4,
  TraditionalChinese = 5,
};

// DefineFont: one outline per glyph.
struct DefineFont {
  std::uint16_t id = 0;
  std::vector<std::vector<ShapeRecord>> glyphs;
};

struct FontFlag {
  static constexpr std::uint8_t IS_BOLD = 0x01;
  static constexpr std::uint8_t IS_ITALIC = 0x02;
  static constexpr std::uint8_t HAS_WIDE_CODES = 0x04;
  static constexpr std::uint8_t HAS_WIDE_OFFSETS = 0x08;
  static constexpr std::uint8_t IS_ANSI = 0x10;
  static constexpr std::uint8_t IS_SMALL_TEXT = 0x20;
  static constexpr std::uint8_t IS_SHIFT_JIS = 0x40;
  static constexpr std::uint8_t HAS_LAYOUT = 0x80;
};

struct Glyph {
  std::vector<ShapeRecord> shape_records;
  std::uint16_t code = 0;
  std::int16_t advance = 0;  // 0 without layout
  std::optional<Rectangle> bounds{};
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

struct KerningRecord {
  std::uint16_t left_code = 0;
  std::uint16_t right_code = 0;
  Twips adjustment;
  friend bool operator==(const KerningRecord&, const KerningRecord&) = default;
};

struct FontLayout {
  std::uint16_t ascent = 0;
  std::uint16_t descent = 0;
  std::int16_t leading = 0;
  std::vector<KerningRecord> kerning;
  friend bool operator==(const FontLayout&, const FontLayout&) = default;
};

// DefineFont2 (version 2) and DefineFont3 (version 3).
struct DefineFont2 {
  std::uint8_t version = 2;
  std::uint16_t id = 0;
  SwfStr name;
  Language language = Language::Unknown;
  std::uint8_t flags = 0;  // FontFlag bits
  std::optional<FontLayout> layout;
  std::vector<Glyph> glyphs;
};

// DefineFont4: an embedded OpenType/CFF font file.
struct DefineFont4 {
  std::uint16_t id = 0;
  bool is_italic = false;
  bool is_bold = false;
  SwfStr name;
  std::optional<Bytes> data;
};

struct FontInfoFlag {
  static constexpr std::uint8_t HAS_WIDE_CODES = 0x01;
  static constexpr std::uint8_t IS_BOLD = 0x02;
  static constexpr std::uint8_t IS_ITALIC = 0x04;
  static constexpr std::uint8_t IS_ANSI = 0x08;
  static constexpr std::uint8_t IS_SHIFT_JIS = 0x10;
  static constexpr std::uint8_t IS_SMALL_TEXT = 0x20;
};

// DefineFontInfo (version 1) and DefineFontInfo2 (version 2).
struct DefineFontInfo {
  std::uint16_t id = 0;  // the font described
  std::uint8_t version = 1;
  SwfStr name;
  std::uint8_t flags = 0;  // FontInfoFlag bits
  Language language = Language::Unknown;
  std::vector<std::uint16_t> code_table;  // one code per glyph of the font
};

struct DefineFontName {
  std::uint16_t id = 0;
  SwfStr name;
  SwfStr legal_notice;
};

enum class FontThickness : std::uint8_t { Thin = 0, Medium = 1, Thick = 2 };

// Two zone data, each an alignment coordinate and a range, kept as the raw
// half-precision bits of the file.
struct FontAlignZone {
  std::uint16_t left = 0;
  std::uint16_t width = 0;
  std::uint16_t bottom = 0;
  std::uint16_t height = 0;
  friend bool operator==(const FontAlignZone&, const FontAlignZone&) = default;
};

struct DefineFontAlignZones {
  std::uint16_t id = 0;
  FontThickness thickness = FontThickness::Thin;
  std::vector<FontAlignZone> zones;
};

enum class TextGridFit : std::uint8_t { None = 0, Pixel = 1, SubPixel = 2 };

struct CsmTextSettings {
  std::uint16_t id = 0;  // the text or text field tuned
  bool use_advanced_rendering = false;
  TextGridFit grid_fit = TextGridFit::None;
  float thickness = 0.0f;
  float sharpness = 0.0f;
};

namespace read {

[[nodiscard]] base::Result<DefineFont, Error> read_define_font_1(Reader& reader);
[[nodiscard]] base::Result<DefineFont2, Error> read_define_font_2(Reader& reader, std::uint8_t version);
[[nodiscard]] base::Result<DefineFont4, Error> read_define_font_4(Reader& reader);
[[nodiscard]] base::Result<DefineFontInfo, Error> read_define_font_info(Reader& reader, std::uint8_t version);
[[nodiscard]] base::Result<DefineFontName, Error> read_define_font_name(Reader& reader);
[[nodiscard]] base::Result<DefineFontAlignZones, Error> read_define_font_align_zones(Reader& reader);
[[nodiscard]] base::Result<CsmTextSettings, Error> read_csm_text_settings(Reader& reader);
[[nodiscard]] base::Result<KerningRecord, Error> read_kerning_record(Reader& reader, bool has_wide_codes);
// `count` glyphs with no records, code 0, advance 0 and no bounds.
[[nodiscard]] std::vector<Glyph> new_glyph_list(std::size_t count);

}  // namespace read

[[nodiscard]] base::Result<DefineFont, Error> read_define_font(std::span<const std::uint8_t> body,
                                                               std::uint8_t swf_version);
// DefineFont2 (version 2) and DefineFont3 (version 3).
[[nodiscard]] base::Result<DefineFont2, Error> read_define_font_2(std::span<const std::uint8_t> body,
                                                                  std::uint8_t swf_version, std::uint8_t font_version);
[[nodiscard]] base::Result<DefineFont4, Error> read_define_font_4(std::span<const std::uint8_t> body);
// DefineFontInfo (version 1) and DefineFontInfo2 (version 2).
[[nodiscard]] base::Result<DefineFontInfo, Error> read_define_font_info(std::span<const std::uint8_t> body,
                                                                        std::uint8_t info_version);
[[nodiscard]] base::Result<DefineFontName, Error> read_define_font_name(std::span<const std::uint8_t> body);
[[nodiscard]] base::Result<DefineFontAlignZones, Error> read_define_font_align_zones(
    std::span<const std::uint8_t> body);
[[nodiscard]] base::Result<CsmTextSettings, Error> read_csm_text_settings(std::span<const std::uint8_t> body);

}  // namespace swf
