#pragma once
// The names the text engine's settings take. Each enumeration is stored as
// its position in the table and given to scripts as its interned name;
// setters accept exactly these names, case included.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/common_strings.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::avm2::text_engine {

using N = CommonStrings::Name;

// One row per enumeration: its name in the table, then its names in order.
// clang-format off
#define OSTREL_TEXT_ENGINE_ENUMS(X) \
  X(Kerning, N::str_auto, N::str_off, N::str_on) \
  X(DigitCase, N::str_default, N::str_lining, N::str_oldStyle) \
  X(DigitWidth, N::str_default, N::str_proportional, N::str_tabular) \
  X(LigatureLevel, N::str_common, N::str_exotic, N::str_minimum, N::str_none, N::str_uncommon) \
  X(TypographicCase, N::str_caps, N::str_capsAndSmallCaps, N::str_default, N::str_lowercase, N::str_smallCaps, \
    N::str_title, N::str_uppercase) \
  X(BreakOpportunity, N::str_all, N::str_any, N::str_auto, N::str_none) \
  X(TextBaseline, N::str_ascent, N::str_descent, N::str_ideographicBottom, N::str_ideographicCenter, \
    N::str_ideographicTop, N::str_roman, N::str_useDominantBaseline) \
  X(TextRotation, N::str_auto, N::str_rotate0, N::str_rotate180, N::str_rotate270, N::str_rotate90) \
  X(TabAlignment, N::str_center, N::str_decimal, N::str_end, N::str_start) \
  X(TextLineCreationResult, N::str_complete, N::str_emergency, N::str_insufficientWidth, N::str_success) \
  X(FontWeight, N::str_normal, N::str_bold) \
  X(FontPosture, N::str_normal, N::str_italic) \
  X(FontLookup, N::str_device, N::str_embeddedCFF) \
  X(RenderingMode, N::str_normal, N::str_cff) \
  X(CffHinting, N::str_none, N::str_horizontalStem)
// clang-format on

enum class Enumeration : std::uint8_t {
#define OSTREL_TEXT_ENGINE_ENUM_ID(name, ...) name,
  OSTREL_TEXT_ENGINE_ENUMS(OSTREL_TEXT_ENGINE_ENUM_ID)
#undef OSTREL_TEXT_ENGINE_ENUM_ID
};

// The names of an enumeration, in stored order.
std::span<const N> names_of(Enumeration enumeration);
// The position of an exact name; none for any other text.
std::optional<std::uint8_t> position_of(Enumeration enumeration, wstr::WStr text);
// The interned name of a stored position (a position past the list is a
// broken invariant).
AvmString name_at(const CommonStrings& common, Enumeration enumeration, std::uint8_t position);

// The positions the engine itself reads or sets.
enum class TextBaseline : std::uint8_t {
  Ascent,
  Descent,
  IdeographicBottom,
  IdeographicCenter,
  IdeographicTop,
  Roman,
  UseDominantBaseline
};
enum class TypographicCase : std::uint8_t { Caps, CapsAndSmallCaps, Default, Lowercase, SmallCaps, Title, Uppercase };
namespace text_rotation {
inline constexpr std::uint8_t kAuto = 0;
inline constexpr std::uint8_t kRotate0 = 1;
}  // namespace text_rotation
namespace creation_result {
inline constexpr std::uint8_t kComplete = 0;
inline constexpr std::uint8_t kSuccess = 3;
}  // namespace creation_result
inline constexpr std::uint8_t kBold = 1;
inline constexpr std::uint8_t kItalic = 1;

std::optional<TextBaseline> text_baseline_from_name(wstr::WStr text);
std::optional<TypographicCase> typographic_case_from_name(wstr::WStr text);

}  // namespace kestrune::avm2::text_engine
