#pragma once
// render::Filter: a display object's filter as the renderer takes it, and the
// geometry the display list needs before any pixel is touched: how far a filter
// grows its rectangle, how it follows the object's scale, whether it does anything.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "render/handles.hpp"
#include "render/pixel_bender.hpp"
#include "swf/filter.hpp"
#include "swf/types.hpp"

namespace render {

// Flag layouts are the SWF ones; the pass counts sit in different bits per kind.
struct BevelFilter {
  swf::Color shadow_color;
  swf::Color highlight_color;
  swf::Fixed16 blur_x, blur_y, angle, distance;
  swf::Fixed8 strength;
  std::uint8_t flags = 0;  // passes in bits 0-3
  bool operator==(const BevelFilter&) const = default;
};
struct BlurFilter {
  swf::Fixed16 blur_x, blur_y;
  std::uint8_t flags = 0;  // passes in bits 3-7
  unsigned num_passes() const { return flags >> 3; }
  bool operator==(const BlurFilter&) const = default;
};
struct ColorMatrixFilter {
  std::array<float, 20> matrix{};  // row by row: r, g, b, a rows of 4 multipliers and an offset
  bool operator==(const ColorMatrixFilter&) const = default;
};
struct ConvolutionFilter {
  std::uint8_t num_matrix_rows = 0;
  std::uint8_t num_matrix_cols = 0;
  std::vector<float> matrix;
  float divisor = 1.0f;
  float bias = 0.0f;
  swf::Color default_color;
  std::uint8_t flags = 0;
  bool operator==(const ConvolutionFilter&) const = default;
};
enum class DisplacementMapFilterMode : std::uint8_t { Clamp, Color, Ignore, Wrap };
struct DisplacementMapFilter {
  swf::Color color;
  std::uint8_t component_x = 0;
  std::uint8_t component_y = 0;
  std::optional<BitmapHandle> map_bitmap;
  std::int32_t map_point_x = 0;
  std::int32_t map_point_y = 0;
  DisplacementMapFilterMode mode = DisplacementMapFilterMode::Wrap;
  float scale_x = 0, scale_y = 0;
  float viewscale_x = 1.0f, viewscale_y = 1.0f;
  bool operator==(const DisplacementMapFilter&) const = default;
};
struct DropShadowFilter {
  swf::Color color;
  swf::Fixed16 blur_x, blur_y, angle, distance;
  swf::Fixed8 strength;
  std::uint8_t flags = 0;  // passes in bits 0-4
  bool operator==(const DropShadowFilter&) const = default;
};
struct GlowFilter {
  swf::Color color;
  swf::Fixed16 blur_x, blur_y;
  swf::Fixed8 strength;
  std::uint8_t flags = 0;  // passes in bits 0-4
  bool operator==(const GlowFilter&) const = default;
};
struct GradientFilter {
  std::vector<swf::GradientRecord> colors;
  swf::Fixed16 blur_x, blur_y, angle, distance;
  swf::Fixed8 strength;
  std::uint8_t flags = 0;  // passes in bits 0-3
  bool operator==(const GradientFilter&) const = default;
};
struct GradientBevelFilter : GradientFilter {};
struct GradientGlowFilter : GradientFilter {};

// The script's shader object, kept alive by the filter; compared by its own equality.
class ShaderObject {
public:
  virtual ~ShaderObject() = default;
  virtual bool equals(const ShaderObject& other) const = 0;
};

struct ShaderFilter {
  std::int32_t bottom_extension = 0, left_extension = 0, right_extension = 0, top_extension = 0;
  std::shared_ptr<ShaderObject> shader_object;
  PixelBenderShaderHandle shader;
  std::vector<PixelBenderShaderArgument> shader_args;
  bool operator==(const ShaderFilter& other) const;
};

// In kind order: the index is the value a backend switches on.
using FilterVariant = std::variant<BevelFilter, BlurFilter, ColorMatrixFilter, ConvolutionFilter, DisplacementMapFilter,
                                   DropShadowFilter, GlowFilter, GradientBevelFilter, GradientGlowFilter, ShaderFilter>;

struct Filter : FilterVariant {
  using FilterVariant::FilterVariant;
  std::size_t kind() const { return index(); }

  static Filter from_swf_filter(const swf::Filter& filter);
  // The rectangle (twips) the filter's output covers for this source rectangle.
  // Saturates at the 32-bit limits instead of wrapping into an inverted rectangle.
  swf::Rectangle calculate_dest_rect(const swf::Rectangle& source) const;
  // Radii and distances follow the object's scale; the first pixel of a radius does not scale.
  void scale(float x, float y);
  // True when the filter leaves its input unchanged.
  bool is_noop() const;
};

// The blur quality factor for a pass count (0 read as 1, above 15 as 15).
float filter_quality_factor(unsigned passes);

}  // namespace render
