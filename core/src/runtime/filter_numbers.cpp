/*
 * Turns doubles into the fixed-point, byte and flag values used for filters, and maps a bevel type
 * between its name, its enum and its flag bits. Numbers are clamped and NaN is turned into zero
 * before each narrowing cast, because casting a double that the integer type can't hold is
 * undefined.
 */
#include "core/runtime/filter_numbers.hpp"

#include <algorithm>
#include <cmath>

#include "swf/filter.hpp"

namespace kestrune::filter_numbers {

swf::Fixed16 fixed16(double n) {
  const double scaled = n * 65536.0;
  if (std::isnan(scaled)) return swf::Fixed16::zero();
  if (scaled >= 2147483647.0) return swf::Fixed16::from_raw(2147483647);
  if (scaled <= -2147483648.0) return swf::Fixed16::from_raw(-2147483647 - 1);
  return swf::Fixed16::from_raw(static_cast<std::int32_t>(scaled));
}

// The comparison is false for NaN too, so NaN and negative radii both become zero.
swf::Fixed16 blur_radius(double n) { return fixed16(n > 0.0 ? n : 0.0); }

swf::Fixed8 strength_fixed8(double n) {
  if (std::isnan(n)) return swf::Fixed8::from_raw(0);
  // Clamping to 255 is not enough for an int16: 200 * 256 = 51200, so the second cap stores 32767.
  const double scaled = std::min(std::clamp(n, 0.0, 255.0) * 256.0, 32767.0);
  return swf::Fixed8::from_raw(static_cast<std::int16_t>(scaled));
}

std::uint8_t alpha_byte(double n) {
  if (std::isnan(n)) return 0;
  return static_cast<std::uint8_t>(std::clamp(n * 255.0, 0.0, 255.0));
}

BevelType bevel_type_of(wstr::WStr name) {
  if (name == wstr::WStr::from_latin1("inner")) return BevelType::Inner;
  if (name == wstr::WStr::from_latin1("outer")) return BevelType::Outer;
  return BevelType::Full;
}

std::string_view bevel_type_name(BevelType type) {
  static constexpr std::string_view kNames[] = {"inner", "outer", "full"};
  return kNames[static_cast<std::size_t>(type)];
}

std::uint8_t bevel_type_flags(BevelType type) {
  switch (type) {
    case BevelType::Inner: return swf::filter_flags::INNER_SHADOW;
    case BevelType::Outer: return 0;
    case BevelType::Full: return swf::filter_flags::ON_TOP;
  }
  return 0;
}

BevelType bevel_type_of_flags(std::uint8_t flags) {
  // ON_TOP is tested first, so it wins when both bits are set.
  if (flags & swf::filter_flags::ON_TOP) return BevelType::Full;
  if (flags & swf::filter_flags::INNER_SHADOW) return BevelType::Inner;
  return BevelType::Outer;
}

}  // namespace kestrune::filter_numbers
