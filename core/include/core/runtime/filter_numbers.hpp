#pragma once
// The number rules both script machines apply when a script's filter values
// become the renderer's filter records: 16.16 radii, angles and distances
// that saturate, signed 8.8 strengths, alpha bytes, colours, and the bevel
// and gradient `type` names.
#include <cstdint>
#include <string_view>

#include "swf/types.hpp"
#include "wstr/common.hpp"

namespace kestrune::filter_numbers {

inline constexpr double kRadiansPerDegree = 0.017453292519943295;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// n x 65536 in double precision, NaN 0, saturated to 32 bits, truncated
// toward zero.
swf::Fixed16 fixed16(double n);
// The same after taking a negative or NaN radius as 0.
swf::Fixed16 blur_radius(double n);
// Degrees to radians in 16.16 (negative angles stay negative).
inline swf::Fixed16 angle_fixed16(double degrees) { return fixed16(degrees * kRadiansPerDegree); }
inline double angle_degrees(swf::Fixed16 f) { return f.to_f64() * kDegreesPerRadian; }
// Clamped to 0 ... 255, x 256, at most 32767 (127.99609375), truncated; NaN 0.
swf::Fixed8 strength_fixed8(double n);
// n x 255 clamped to 0 ... 255 and truncated; NaN gives 0.
std::uint8_t alpha_byte(double n);
// r x 65536 + g x 256 + b.
inline std::uint32_t rgb_of(swf::Color c) {
  return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | std::uint32_t{c.b};
}

// A convolution matrix has at most 255 columns and 255 rows, and a filter
// record's matrix is exactly columns x rows entries; a script's list is read
// to at most that many entries, whatever length it claims.
inline constexpr std::uint32_t kMaxConvolutionSide = 255;
inline constexpr std::uint32_t kMaxConvolutionEntries = kMaxConvolutionSide * kMaxConvolutionSide;

// The type of a bevel or gradient filter: "inner" and "outer" exactly, any
// other text the full bevel.
enum class BevelType : std::uint8_t { Inner, Outer, Full };
BevelType bevel_type_of(wstr::WStr name);
std::string_view bevel_type_name(BevelType type);
// The type's bits of the SWF flag byte, and back (ON_TOP wins over INNER_SHADOW).
std::uint8_t bevel_type_flags(BevelType type);
BevelType bevel_type_of_flags(std::uint8_t flags);

}  // namespace kestrune::filter_numbers
