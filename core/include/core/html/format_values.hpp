#pragma once
// The script values of a TextFormat's fields, shared by both script machines:
// integer rounding, the colour's four bytes, the font name's length cap, the
// alignment and display names, and the cap on a tab-stop list.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/html/text_format.hpp"

namespace kestrune::html::format_values {

// A font name keeps at most this many UTF-16 units.
inline constexpr std::uint32_t kMaxFontUnits = 64;
// A script may hand a list of any length; a format keeps at most this many
// stops (far more than any layout uses).
inline constexpr std::uint32_t kMaxTabStops = 1u << 16;

// The nearest integer, ties to even; NaN, the infinities and results outside
// the 32-bit range give the smallest 32-bit integer.
double nearest_int(double n);

// Red from bits 16-23, green 8-15, blue 0-7, the fourth byte from 24-31.
swf::Color color_of(std::uint32_t argb);
// The four bytes back as one unsigned number.
std::uint32_t argb_of(swf::Color color);
// Red, green and blue from 0xRRGGBB (the top byte not read), with this alpha.
swf::Color color_of_rgb(std::uint32_t rgb, std::uint8_t alpha);
// Red, green and blue as 0xRRGGBB; the alpha is not read.
double rgb_of(swf::Color color);

// The first 64 units of a name.
SharedText font_name(wstr::WStr name);

std::string_view align_name(TextAlign align);
// "left", "center", "right", "justify"; none for any other text.
std::optional<TextAlign> align_of(wstr::WStr name, bool ignore_case);

std::string_view display_name(TextDisplay display);
// "block", "inline", "none" exactly; none for any other text.
std::optional<TextDisplay> display_of(wstr::WStr name);

}  // namespace kestrune::html::format_values
