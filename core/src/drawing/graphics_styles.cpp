/*
 * Converts style settings given as names and floating-point numbers into the fixed-point line
 * styles, fills, gradients and matrices of the swf types. The functions keep no state and report
 * no errors: unknown names fall back to a default, and numbers out of range are held at the
 * nearest limit. Line styles are assembled from the cap and join bits, and the bitmap matrix is
 * the gradient matrix scaled up.
 */
#include "core/drawing/graphics_styles.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/numeric.hpp"

namespace kestrune::graphics {

namespace {

std::uint16_t cap_bits(CapStyle caps) {
  switch (caps) {
    case CapStyle::Round: return 0;
    case CapStyle::None: return 0x140;
    case CapStyle::Square: return 0x280;
  }
  return 0;
}

std::uint16_t join_bits(JointStyle joints) {
  switch (joints) {
    case JointStyle::Round: return swf::LineStyleFlag::ROUND;
    case JointStyle::Bevel: return swf::LineStyleFlag::BEVEL;
    case JointStyle::Miter: return swf::LineStyleFlag::MITER;
  }
  return 0;
}

// Takes a value already scaled to 0 to 255 and drops the fraction, so 127.5 gives 127. NaN is
// caught first because clamp would let it through, and converting it to an integer is undefined.
std::uint8_t unit_byte(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

// Values above 107374182 no longer fit once multiplied and end at the 32-bit limit.
std::int32_t times_20_saturated(std::int32_t value) {
  const std::int64_t scaled = std::int64_t{value} * 20;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(scaled, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

ScaleMode parse_scale_mode(wstr::WStr name) {
  return lookup_name<ScaleMode>(kScaleModes, name).value_or(ScaleMode{});
}

// A missing name and an unknown one both give Round.
CapStyle parse_caps(std::optional<wstr::WStr> name) {
  if (!name) return CapStyle::Round;
  return lookup_name<CapStyle>(kCapStyles, *name).value_or(CapStyle::Round);
}

JointStyle parse_joints(std::optional<wstr::WStr> name) {
  if (!name) return JointStyle::Round;
  return lookup_name<JointStyle>(kJointStyles, *name).value_or(JointStyle::Round);
}

swf::GradientSpread parse_spread(wstr::WStr name) {
  return lookup_name<swf::GradientSpread>(kSpreadMethods, name).value_or(swf::GradientSpread::Pad);
}

swf::GradientInterpolation parse_interpolation(wstr::WStr name) {
  return lookup_name<swf::GradientInterpolation>(kInterpolationMethods, name)
      .value_or(swf::GradientInterpolation::Rgb);
}

// The top byte of `rgb` is ignored: 0x00FF8040 gives 255, 128, 64.
swf::Color rgb_color(std::uint32_t rgb, std::uint8_t alpha) {
  return swf::Color{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb), alpha};
}

swf::Color color_with_alpha(std::uint32_t rgb, double alpha) { return rgb_color(rgb, unit_byte(alpha * 255.0)); }

// Eight fraction bits: 1.5 becomes 384, while 200 would be 51200 and stops at 32767, just under
// 128.
swf::Fixed8 fixed8_saturated(double value) {
  const double scaled = value * 256.0;
  if (std::isnan(scaled)) return swf::Fixed8::zero();
  return swf::Fixed8::from_raw(static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0)));
}

swf::Fixed16 fixed16_saturated(double value) {
  return swf::Fixed16::from_raw(render::trunc_saturating_i32(value * 65536.0));
}

swf::LineStyle make_line_style(const LineStyleParams& params) {
  // Thickness is held between 0 and 255 pixels, so 300 is stored as 255 and NaN as 0.
  const double pixels = std::isnan(params.thickness) ? 0.0 : std::clamp(params.thickness, 0.0, 255.0);
  std::uint16_t flags = cap_bits(params.caps) | join_bits(params.joints) | swf::LineStyleFlag::NO_CLOSE;
  if (!params.scale.horizontal) flags |= swf::LineStyleFlag::NO_H_SCALE;
  if (!params.scale.vertical) flags |= swf::LineStyleFlag::NO_V_SCALE;
  if (params.pixel_hinting) flags |= swf::LineStyleFlag::PIXEL_HINTING;
  // Must match the kind of fill, the same rule Drawing::set_line_fill_style keeps when it swaps
  // the fill later.
  if (!std::holds_alternative<swf::ColorFill>(params.fill)) flags |= swf::LineStyleFlag::HAS_FILL;
  // The limit is stored for miter joins only; other joins get zero whatever was passed.
  const swf::Fixed8 miter =
      params.joints == JointStyle::Miter ? fixed8_saturated(params.miter_limit) : swf::Fixed8::zero();
  return swf::LineStyle{render::pixels_to_twips_trunc(pixels), params.fill, flags, miter};
}

// `i` is the entry's position among `n` and must be below it. A missing alpha means opaque.
swf::GradientRecord gradient_record(std::uint32_t rgb, std::optional<double> alpha, std::optional<std::uint32_t> ratio,
                                    std::size_t i, std::size_t n) {
  swf::GradientRecord record;
  record.color = color_with_alpha(rgb, 1.0);
  // Going through float can change the byte: 0.99999999 rounds to 1 and gives 255, where the
  // double alone would truncate to 254.
  if (alpha) record.color.a = unit_byte(static_cast<double>(static_cast<float>(*alpha)) * 255.0);
  if (ratio) {
    record.ratio = static_cast<std::uint8_t>(std::min<std::uint32_t>(*ratio, 255));
  } else {
    // Missing ratios are spread evenly: three entries get 0, 127 and 255. A single entry gets 0,
    // which also avoids dividing by zero.
    record.ratio = n > 1 ? static_cast<std::uint8_t>(i * 255 / (n - 1)) : 0;
  }
  return record;
}

swf::Matrix gradient_matrix(const render::Matrix& matrix) {
  return swf::Matrix{fixed16_saturated(matrix.a), fixed16_saturated(matrix.b), fixed16_saturated(matrix.c),
                     fixed16_saturated(matrix.d), matrix.tx, matrix.ty};
}

swf::Matrix bitmap_matrix(const render::Matrix& matrix) {
  swf::Matrix m = gradient_matrix(matrix);
  // One bitmap pixel covers 20 twips, so the four scale entries grow while the translation,
  // already in twips, stays. An entry of 1.0 goes from 65536 to 1310720, the value
  // default_bitmap_matrix uses.
  for (swf::Fixed16* entry : {&m.a, &m.b, &m.c, &m.d}) entry->raw = times_20_saturated(entry->raw);
  return m;
}

swf::Matrix default_bitmap_matrix() {
  return swf::Matrix{swf::Fixed16::from_raw(20 << 16), {}, {}, swf::Fixed16::from_raw(20 << 16), {}, {}};
}

swf::FillStyle gradient_fill(GradientType type, swf::Gradient gradient, double focal_point_ratio) {
  if (type == GradientType::Linear) return swf::LinearGradientFill{std::move(gradient)};
  // NaN differs from 0.0, so it selects the focal fill, and fixed8_saturated then stores its ratio
  // as zero.
  if (focal_point_ratio != 0.0)  // NaN included
    return swf::FocalGradientFill{std::move(gradient), fixed8_saturated(focal_point_ratio)};
  return swf::RadialGradientFill{std::move(gradient)};
}

}  // namespace kestrune::graphics
