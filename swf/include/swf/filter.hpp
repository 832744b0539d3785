#pragma once
// Bitmap filters (swf::Filter, one record per kind, read by read_filter) and
// blend modes: BlendMode with the SWF codes, ExtendedBlendMode (the script
// property's names, which also know "shader"), both from one table.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "swf/definitions/shape.hpp"  // GradientRecord
#include "swf/read.hpp"
#include "swf/types.hpp"

namespace swf {

// Flag bytes as stored (reserved bits included, except the convolution flags).
namespace filter_flags {
inline constexpr std::uint8_t INNER_SHADOW = 0x80;
inline constexpr std::uint8_t INNER_GLOW = 0x80;
inline constexpr std::uint8_t KNOCKOUT = 0x40;
inline constexpr std::uint8_t COMPOSITE_SOURCE = 0x20;
inline constexpr std::uint8_t ON_TOP = 0x10;
inline constexpr std::uint8_t DROP_SHADOW_PASSES = 0x1F;
inline constexpr std::uint8_t GLOW_PASSES = 0x1F;
inline constexpr std::uint8_t BEVEL_PASSES = 0x0F;
inline constexpr std::uint8_t CONVOLUTION_CLAMP = 0x02;
inline constexpr std::uint8_t CONVOLUTION_PRESERVE_ALPHA = 0x01;
}  // namespace filter_flags

struct DropShadowFilter {
  Color color;
  Fixed16 blur_x;
  Fixed16 blur_y;
  Fixed16 angle;
  Fixed16 distance;
  Fixed8 strength;
  std::uint8_t flags = 0;
  unsigned num_passes() const { return flags & filter_flags::DROP_SHADOW_PASSES; }
  bool operator==(const DropShadowFilter&) const = default;
};

struct BlurFilter {
  Fixed16 blur_x;
  Fixed16 blur_y;
  std::uint8_t flags = 0;  // pass count in the top five bits
  unsigned num_passes() const { return flags >> 3; }
  bool operator==(const BlurFilter&) const = default;
};

struct GlowFilter {
  Color color;
  Fixed16 blur_x;
  Fixed16 blur_y;
  Fixed8 strength;
  std::uint8_t flags = 0;
  unsigned num_passes() const { return flags & filter_flags::GLOW_PASSES; }
  bool operator==(const GlowFilter&) const = default;
};

struct BevelFilter {
  Color shadow_color;
  Color highlight_color;  // first in the file
  Fixed16 blur_x;
  Fixed16 blur_y;
  Fixed16 angle;
  Fixed16 distance;
  Fixed8 strength;
  std::uint8_t flags = 0;
  unsigned num_passes() const { return flags & filter_flags::BEVEL_PASSES; }
  bool operator==(const BevelFilter&) const = default;
};

// The body of gradient glow and gradient bevel filters.
struct GradientFilter {
  std::vector<GradientRecord> colors;
  Fixed16 blur_x;
  Fixed16 blur_y;
  Fixed16 angle;
  Fixed16 distance;
  Fixed8 strength;
  std::uint8_t flags = 0;
  unsigned num_passes() const { return flags & filter_flags::BEVEL_PASSES; }
  bool operator==(const GradientFilter&) const = default;
};
struct GradientGlowFilter : GradientFilter {};
struct GradientBevelFilter : GradientFilter {};

struct ConvolutionFilter {
  std::uint8_t num_matrix_cols = 0;
  std::uint8_t num_matrix_rows = 0;
  float divisor = 0;
  float bias = 0;
  std::vector<float> matrix;  // cols * rows, in file order
  Color default_color;
  std::uint8_t flags = 0;  // CLAMP | PRESERVE_ALPHA only
  bool operator==(const ConvolutionFilter&) const = default;
};

struct ColorMatrixFilter {
  std::array<float, 20> matrix{};
  bool operator==(const ColorMatrixFilter&) const = default;
};

// In the order of the filter type byte (0 to 7).
using Filter = std::variant<DropShadowFilter, BlurFilter, GlowFilter, BevelFilter, GradientGlowFilter,
                            ConvolutionFilter, ColorMatrixFilter, GradientBevelFilter>;

#define OSTREL_SWF_BLEND_MODES(X) \
  X(Normal, 0, "normal")          \
  X(Layer, 2, "layer")            \
  X(Multiply, 3, "multiply")      \
  X(Screen, 4, "screen")          \
  X(Lighten, 5, "lighten")        \
  X(Darken, 6, "darken")          \
  X(Difference, 7, "difference")  \
  X(Add, 8, "add")                \
  X(Subtract, 9, "subtract")      \
  X(Invert, 10, "invert")         \
  X(Alpha, 11, "alpha")           \
  X(Erase, 12, "erase")           \
  X(Overlay, 13, "overlay")       \
  X(HardLight, 14, "hardlight")

// The value is the SWF code; there is no mode 1 (code 1 in a file means Normal).
enum class BlendMode : std::uint8_t {
#define OSTREL_SWF_BLEND_ENUM(name, code, text) name = code,
  OSTREL_SWF_BLEND_MODES(OSTREL_SWF_BLEND_ENUM)
#undef OSTREL_SWF_BLEND_ENUM
};

// 0 and 1 give Normal, 2 to 14 their mode, anything else none.
std::optional<BlendMode> blend_mode_from_u8(std::uint8_t code);
// Exact, case-sensitive names ("normal" ... "hardlight").
std::optional<BlendMode> blend_mode_from_str(std::string_view name);
std::string_view blend_mode_name(BlendMode mode);

// Consecutive values: the fourteen SWF modes in order, then shader (14).
enum class ExtendedBlendMode : std::uint8_t {
#define OSTREL_SWF_EXT_BLEND_ENUM(name, code, text) name,
  OSTREL_SWF_BLEND_MODES(OSTREL_SWF_EXT_BLEND_ENUM)
#undef OSTREL_SWF_EXT_BLEND_ENUM
      Shader,
};

std::optional<ExtendedBlendMode> extended_blend_mode_from_str(std::string_view name);
std::string_view extended_blend_mode_name(ExtendedBlendMode mode);

namespace read {
// One filter: its type byte, then its fields. A type above 7 is InvalidData
// "Invalid filter type"; any shortfall is EOF.
Result<Filter> read_filter(Reader& reader);
// The body shared by gradient glow and gradient bevel filters.
Result<GradientFilter> read_gradient_filter(Reader& reader);
}  // namespace read

}  // namespace swf
