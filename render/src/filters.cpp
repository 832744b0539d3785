/*
 * Converts SWF filter records into the renderer's own variant and works out how filters affect
 * size, scale and cost. Sizes are in twips, while radii, distances and scale factors are 16.16
 * fixed point. Sums and products are taken in 64 bits or double and then saturated, so extreme
 * movie values stick at the limits instead of wrapping. Each operation visits the variant, and
 * kinds that need no special treatment fall through to a default.
 */
#include "render/filters.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/overloaded.hpp"
#include "render/numeric.hpp"

namespace render {
namespace {

// Indexed by pass count minus one, so one pass has factor 1.0 and fifteen have 7.0.
constexpr std::array<float, 15> QUALITY_FACTORS = {1.0f, 2.1f, 2.7f, 3.1f, 3.5f, 3.8f, 4.0f, 4.2f,
                                                   4.4f, 4.6f, 5.0f, 6.0f, 6.0f, 7.0f, 7.0f};

std::int32_t saturate(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Twips a blur radius adds on each side.
std::int32_t blur_padding(swf::Fixed16 radius, float factor) {
  // A negative radius counts as zero, and the result is truncated. Radius 4 with one pass gives 80
  // twips; with two passes it gives 167, not 168, because the float 2.1 lies just below 2.1.
  return trunc_saturating_i32(std::max(0.0, radius.to_f64() * factor) * 20.0);
}

struct Offset {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The angle is in radians and the distance in pixels, so angle 0 with distance 5 gives x = 100 and
// y = 0 twips.
Offset shadow_offset(swf::Fixed16 angle, swf::Fixed16 distance) {
  const double a = angle.to_f64();
  const double d = distance.to_f64();
  return Offset{trunc_saturating_i32(std::cos(a) * d * 20.0), trunc_saturating_i32(std::sin(a) * d * 20.0)};
}

// The amounts are added on each side in 64 bits before saturating, so an edge near the 32-bit
// limit stays there instead of jumping to the opposite sign.
swf::Rectangle grow(const swf::Rectangle& r, std::int64_t left, std::int64_t right, std::int64_t top,
                    std::int64_t bottom) {
  return swf::Rectangle{swf::Twips(saturate(std::int64_t{r.x_min.value} - left)),
                        swf::Twips(saturate(std::int64_t{r.x_max.value} + right)),
                        swf::Twips(saturate(std::int64_t{r.y_min.value} - top)),
                        swf::Twips(saturate(std::int64_t{r.y_max.value} + bottom))};
}

// The part of a radius above one pixel scales; 64-bit product, arithmetic shift.
swf::Fixed16 scale_radius(swf::Fixed16 r, std::int32_t s) {
  // Radius 1.0 is the fixed point of the scaling. Radius 4 at scale 2 becomes (4 - 1) * 2 + 1 = 7,
  // and radius 1 stays 1 at any scale. This agrees with is_noop, where radii up to 1 have no
  // effect.
  const std::int64_t above = std::int64_t{r.raw} - 65536;
  return swf::Fixed16::from_raw(saturate(((std::int64_t{s} * above) >> 16) + 65536));
}

swf::Fixed16 scale_distance(swf::Fixed16 d, std::int32_t s) {
  return swf::Fixed16::from_raw(saturate((std::int64_t{s} * d.raw) >> 16));
}

template <class Shadowed>
void scale_shadowed(Shadowed& f, std::int32_t sx, std::int32_t sy) {
  f.blur_x = scale_radius(f.blur_x, sx);
  f.blur_y = scale_radius(f.blur_y, sy);
  // Distance is a single length along the angle and follows the vertical scale alone, so a purely
  // horizontal stretch leaves it unchanged.
  f.distance = scale_distance(f.distance, sy);
}

GradientFilter gradient_from_swf(const swf::GradientFilter& f) {
  return GradientFilter{f.colors, f.blur_x, f.blur_y, f.angle, f.distance, f.strength, f.flags};
}

}  // namespace

float filter_quality_factor(unsigned passes) {
  // Zero passes count as one and anything above fifteen as fifteen, so the index stays within the
  // table.
  const unsigned index = std::clamp(passes, 1u, 15u) - 1;
  return QUALITY_FACTORS[index];
}

bool ShaderFilter::operator==(const ShaderFilter& other) const {
  // Two null objects match by the first test. The second dereferences both sides, so it runs only
  // when neither is null.
  const bool same_object = shader_object == other.shader_object ||
                           (shader_object && other.shader_object && shader_object->equals(*other.shader_object));
  return bottom_extension == other.bottom_extension && left_extension == other.left_extension &&
         right_extension == other.right_extension && top_extension == other.top_extension && same_object &&
         shader == other.shader && shader_args == other.shader_args;
}

Filter Filter::from_swf_filter(const swf::Filter& filter) {
  // There is no catch-all handler here, so a new SWF filter kind fails to compile until it is
  // converted. The handlers state their return type because std::visit needs the same one from
  // each. Fields are filled by position and must follow the order of the target struct.
  return std::visit(
      base::Overloaded{
          [](const swf::DropShadowFilter& f) -> Filter {
            return DropShadowFilter{f.color, f.blur_x, f.blur_y, f.angle, f.distance, f.strength, f.flags};
          },
          [](const swf::BlurFilter& f) -> Filter {
            return BlurFilter{f.blur_x, f.blur_y, f.flags};
          },
          [](const swf::GlowFilter& f) -> Filter {
            return GlowFilter{f.color, f.blur_x, f.blur_y, f.strength, f.flags};
          },
          [](const swf::BevelFilter& f) -> Filter {
            return BevelFilter{f.shadow_color, f.highlight_color, f.blur_x,   f.blur_y,
                               f.angle,        f.distance,        f.strength, f.flags};
          },
          [](const swf::GradientGlowFilter& f) -> Filter { return GradientGlowFilter{gradient_from_swf(f)}; },
          [](const swf::ConvolutionFilter& f) -> Filter {
            return ConvolutionFilter{
                f.num_matrix_rows, f.num_matrix_cols, f.matrix, f.divisor, f.bias, f.default_color, f.flags};
          },
          [](const swf::ColorMatrixFilter& f) -> Filter { return ColorMatrixFilter{f.matrix}; },
          [](const swf::GradientBevelFilter& f) -> Filter { return GradientBevelFilter{gradient_from_swf(f)}; },
      },
      filter);
}

// Returns the area the filtered image covers. Kinds without a handler of their own keep the source
// rectangle, so a new kind that draws outside its source needs one added here.
swf::Rectangle Filter::calculate_dest_rect(const swf::Rectangle& source) const {
  return std::visit(base::Overloaded{
                        [&](const BlurFilter& f) {
                          const float q = filter_quality_factor(f.num_passes());
                          const std::int32_t px = blur_padding(f.blur_x, q), py = blur_padding(f.blur_y, q);
                          return grow(source, px, px, py, py);
                        },
                        [&](const GlowFilter& f) {
                          const float q = filter_quality_factor(f.flags & swf::filter_flags::GLOW_PASSES);
                          const std::int32_t px = blur_padding(f.blur_x, q), py = blur_padding(f.blur_y, q);
                          return grow(source, px, px, py, py);
                        },
                        [&](const DropShadowFilter& f) {
                          const float q = filter_quality_factor(f.flags & swf::filter_flags::DROP_SHADOW_PASSES);
                          // Held in 64 bits because the offset is added to the padding below, and
                          // both may already sit at the 32-bit limit.
                          const std::int64_t px = blur_padding(f.blur_x, q), py = blur_padding(f.blur_y, q);
                          // With blur 4, one pass, angle 0 and distance 5, the padding is 80 and
                          // the offset 100: the left side grows by 80, the right by 180, top and
                          // bottom by 80.
                          const Offset o = shadow_offset(f.angle, f.distance);
                          // Only the shadow's side grows by the offset.
                          return grow(source, px - std::min(o.x, 0), px + std::max(o.x, 0), py - std::min(o.y, 0),
                                      py + std::max(o.y, 0));
                        },
                        [&](const BevelFilter& f) {
                          const float q = filter_quality_factor(f.flags & swf::filter_flags::BEVEL_PASSES);
                          const Offset o = shadow_offset(f.angle, f.distance);
                          // A bevel has a highlight on one side and a shadow on the opposite one,
                          // so both sides grow by the offset's size. Widening before abs matters,
                          // as the lowest 32-bit value has no positive counterpart.
                          const std::int64_t ax = std::int64_t{blur_padding(f.blur_x, q)} + std::abs(std::int64_t{o.x});
                          const std::int64_t ay = std::int64_t{blur_padding(f.blur_y, q)} + std::abs(std::int64_t{o.y});
                          return grow(source, ax, ax, ay, ay);
                        },
                        [&](const auto&) { return source; },
                    },
                    static_cast<const FilterVariant&>(*this));
}

void Filter::scale(float x, float y) {
  // Converts the factor to 16.16, so 1.5 becomes 98304. Going through double keeps the product
  // exact before truncation.
  const std::int32_t sx = trunc_saturating_i32(static_cast<double>(x) * 65536.0);
  const std::int32_t sy = trunc_saturating_i32(static_cast<double>(y) * 65536.0);
  // Kinds not named here, such as the color matrix, pass through the empty default handler and
  // stay as they are.
  std::visit(base::Overloaded{
                 [&](BevelFilter& f) { scale_shadowed(f, sx, sy); },
                 [&](DropShadowFilter& f) { scale_shadowed(f, sx, sy); },
                 [&](GradientBevelFilter& f) { scale_shadowed(f, sx, sy); },
                 [&](GradientGlowFilter& f) { scale_shadowed(f, sx, sy); },
                 [&](BlurFilter& f) {
                   f.blur_x = scale_radius(f.blur_x, sx);
                   f.blur_y = scale_radius(f.blur_y, sy);
                 },
                 [&](GlowFilter& f) {
                   f.blur_x = scale_radius(f.blur_x, sx);
                   f.blur_y = scale_radius(f.blur_y, sy);
                 },
                 [&](DisplacementMapFilter& f) {
                   // These fields are scaled by the original floats, not by the fixed-point
                   // factors used for radii.
                   f.viewscale_x *= x;
                   f.viewscale_y *= y;
                 },
                 [](auto&) {},
             },
             static_cast<FilterVariant&>(*this));
}

bool Filter::is_noop() const {
  if (const auto* blur = std::get_if<BlurFilter>(this)) {
    // 65536 is a radius of one pixel. Both radii must be that small: a blur of 1 by 3 still counts
    // as work, unless it has zero passes.
    return blur->num_passes() == 0 || (blur->blur_x.raw <= 65536 && blur->blur_y.raw <= 65536);
  }
  if (const auto* cm = std::get_if<ColorMatrixFilter>(this)) {
    for (std::size_t i = 0; i < cm->matrix.size(); ++i) {
      // The matrix is stored as rows of five, four channel weights and an offset, so the diagonal
      // falls on 0, 6, 12 and 18. The offsets at 4, 9, 14 and 19 must be zero too.
      const float identity = (i == 0 || i == 6 || i == 12 || i == 18) ? 1.0f : 0.0f;
      // The comparison is exact, so a matrix that is merely close to identity, or contains a NaN,
      // still counts as having an effect.
      if (!(cm->matrix[i] == identity)) return false;
    }
    return true;
  }
  // The remaining kinds are reported as having an effect without their parameters being looked at.
  return false;
}

}  // namespace render
