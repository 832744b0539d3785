/*
 * Converts text format values between their stored types and plain numbers or names. Colours pass
 * through one packed layout, alpha in the top byte, then red, green and blue. Names and enum
 * values share one table in both directions, so what one function writes another reads back.
 */
#include "core/html/format_values.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kestrune::html::format_values {

namespace {

constexpr std::pair<std::string_view, TextAlign> kAlignNames[] = {
    {"left", TextAlign::Left},
    {"center", TextAlign::Center},
    {"right", TextAlign::Right},
    {"justify", TextAlign::Justify},
};

constexpr std::pair<std::string_view, TextDisplay> kDisplayNames[] = {
    {"block", TextDisplay::Block},
    {"inline", TextDisplay::Inline},
    {"none", TextDisplay::None},
};

}  // namespace

// NaN and rounded values outside the 32-bit range give -2147483648, because NaN fails both
// comparisons. Under the default rounding mode ties go to even, so 2.5 gives 2.
double nearest_int(double n) {
  const double r = std::nearbyint(n);
  return r >= -2147483648.0 && r <= 2147483647.0 ? r : std::numeric_limits<std::int32_t>::min();
}

swf::Color color_of(std::uint32_t argb) {
  return swf::Color{static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                    static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
}

std::uint32_t argb_of(swf::Color c) {
  return (static_cast<std::uint32_t>(c.a) << 24) | (static_cast<std::uint32_t>(c.r) << 16) |
         (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

// The top byte of `rgb` is ignored, as `alpha` replaces it.
swf::Color color_of_rgb(std::uint32_t rgb, std::uint8_t alpha) {
  swf::Color c = color_of(rgb);
  c.a = alpha;
  return c;
}

double rgb_of(swf::Color c) { return c.r * 65536.0 + c.g * 256.0 + c.b; }

SharedText font_name(wstr::WStr name) { return SharedText(name.slice(0, std::min(name.len(), kMaxFontUnits))); }

std::string_view align_name(TextAlign align) {
  for (const auto& [name, value] : kAlignNames)
    if (value == align) return name;
  return "left";
}

// Matches whole names only; exact matching needs lower case, so "Left" is found only with
// `ignore_case`.
std::optional<TextAlign> align_of(wstr::WStr text, bool ignore_case) {
  for (const auto& [name, value] : kAlignNames) {
    const wstr::WStr w = wstr::WStr::from_latin1(name);
    if (ignore_case ? text.eq_ignore_case(w) : text == w) return value;
  }
  return std::nullopt;
}

std::string_view display_name(TextDisplay display) {
  for (const auto& [name, value] : kDisplayNames)
    if (value == display) return name;
  return "block";
}

std::optional<TextDisplay> display_of(wstr::WStr text) {
  for (const auto& [name, value] : kDisplayNames)
    if (text == wstr::WStr::from_latin1(name)) return value;
  return std::nullopt;
}

}  // namespace kestrune::html::format_values
