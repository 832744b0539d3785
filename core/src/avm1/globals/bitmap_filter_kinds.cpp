#include "bitmap_filter_kinds.hpp"

#include <algorithm>

#include "core/avm1/globals/args.hpp"

namespace kestrune::avm1::globals::bitmap_filter {

double clamp_blur(double n) {
  if (std::isnan(n)) return n;
  return std::clamp(n, 0.0, 255.0);
}

double clamp_blur_or_zero(double n) { return std::isnan(n) ? 0.0 : std::clamp(n, 0.0, 255.0); }

std::uint8_t alpha_byte(double n) {
  if (std::isnan(n)) return 0;
  return static_cast<std::uint8_t>(std::clamp(n * 255.0, 0.0, 255.0));
}

std::uint16_t strength_value(double n) {
  const double scaled = n * 256.0;
  if (std::isnan(scaled)) return 0;
  return std::min<std::uint16_t>(static_cast<std::uint16_t>(std::clamp(scaled, 0.0, 65535.0)), 65280);
}

std::int32_t quality_value(double n) { return std::clamp(args::to_int32(n), 0, 15); }

double angle_radians(double degrees) { return std::fmod(degrees, 360.0) * 0.017453292519943295; }

swf::Color with_rgb(swf::Color color, double n) { return swf::Color::from_rgb(args::to_uint32(n), color.a); }

double rgb_number(swf::Color color) { return color.r * 65536.0 + color.g * 256.0 + color.b; }

BevelFilterType bevel_type_of(wstr::WStr name) {
  if (name == wstr::WStr::from_latin1("inner")) return BevelFilterType::Inner;
  if (name == wstr::WStr::from_latin1("outer")) return BevelFilterType::Outer;
  return BevelFilterType::Full;
}

Value bevel_type_name(Activation& activation, BevelFilterType type) {
  static constexpr std::string_view names[] = {"inner", "outer", "full"};
  return Value(activation.strings().interner.intern_static(activation.mc(), names[static_cast<std::size_t>(type)]));
}

}  // namespace kestrune::avm1::globals::bitmap_filter
