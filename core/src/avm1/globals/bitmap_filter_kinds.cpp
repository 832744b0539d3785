/*
 * Turns numbers and names already coerced from script values into stored field values and back,
 * for the kinds' coerce, store and read functions. No function here runs script code or touches a
 * filter record.
 */
#include "bitmap_filter_kinds.hpp"

#include <algorithm>

#include "core/avm1/globals/args.hpp"

namespace kestrune::avm1::globals::bitmap_filter {

double clamp_blur(double n) {
  if (std::isnan(n)) return n;
  return std::clamp(n, 0.0, 255.0);
}

double clamp_blur_or_zero(double n) { return std::isnan(n) ? 0.0 : std::clamp(n, 0.0, 255.0); }

std::uint8_t alpha_byte(double n) { return filter_numbers::alpha_byte(n); }

std::uint16_t strength_value(double n) {
  const double scaled = n * 256.0;
  // NaN has to leave before the cast below, because converting it to an integer is undefined.
  if (std::isnan(scaled)) return 0;
  // For 300 the product 76800 is clamped to 65535, then capped at 65280, which reads back as 255.
  return std::min<std::uint16_t>(static_cast<std::uint16_t>(std::clamp(scaled, 0.0, 65535.0)), 65280);
}

std::int32_t quality_value(double n) { return std::clamp(args::to_int32(n), 0, 15); }

double angle_radians(double degrees) { return std::fmod(degrees, 360.0) * filter_numbers::kRadiansPerDegree; }

swf::Color with_rgb(swf::Color color, double n) { return swf::Color::from_rgb(args::to_uint32(n), color.a); }

double rgb_number(swf::Color color) { return filter_numbers::rgb_of(color); }

BevelFilterType bevel_type_of(wstr::WStr name) { return filter_numbers::bevel_type_of(name); }

Value bevel_type_name(Activation& activation, BevelFilterType type) {
  return Value(activation.strings().interner.intern_static(activation.mc(), filter_numbers::bevel_type_name(type)));
}

}  // namespace kestrune::avm1::globals::bitmap_filter
