/*
 * Checks how script-style values, such as names, pixel sizes, ratios and float matrices, become
 * the fixed-point numbers and flag bits of SWF styles. Names are looked up exactly; the table
 * lookup reports an unknown name, while the parse functions fall back to a default. Parsed values
 * then go into a parameter struct from which the line style is built. Numbers out of range are
 * clamped or saturated, and NaN becomes 0.
 */
#include "core/drawing/graphics_styles.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>

namespace kestrune::graphics {
namespace {

wstr::WStr name(std::string_view text) { return wstr::WStr::from_latin1(text); }

// The input 0x11223344 loses its top byte 0x11 and leaves 0x22, 0x33, 0x44. Alpha is clamped to
// 0..1 and scaled by 255, so 0.5 gives 127.5 and is cut to 127.
TEST(GraphicsStyles, ColoursIgnoreTheTopByteAndTruncateAlpha) {
  struct Case {
    double alpha;
    std::uint8_t expected;
  };
  const Case cases[] = {{0.5, 127}, {2, 255}, {-1, 0}, {std::nan(""), 0}, {1, 255}};
  for (const Case& c : cases) {
    const swf::Color color = color_with_alpha(0x11223344, c.alpha);
    EXPECT_EQ(color, (swf::Color{0x22, 0x33, 0x44, c.expected})) << c.alpha;
  }
}

// Thickness is limited to 0..255 pixels before the conversion to twips, so 1000 gives 255 x 20 =
// 5100. The miter limit is 8.8 fixed point, 2.5 x 256 = 640, and is stored for miter joints only:
// the bevel row passes 2.5 and gets 0.
TEST(GraphicsStyles, LineStylesFromTheirNames) {
  struct Case {
    double thickness;
    std::optional<std::string_view> caps;
    std::optional<std::string_view> joints;
    double miter;
    std::string_view scale;
    std::int32_t width;
    std::uint16_t flags;
    std::int16_t miter_raw;
  };
  const Case cases[] = {
      {1000, std::nullopt, std::nullopt, 3, "normal", 5100, 0x400, 0},
      {-5, std::nullopt, std::nullopt, 3, "normal", 0, 0x400, 0},
      {2, "none", "miter", 2.5, "normal", 40, 0x140 | 0x20 | 0x400, 640},
      {2, "square", "bevel", 2.5, "none", 40, 0x280 | 0x10 | 0x400 | 0x6, 0},
      // Names are exact: capital letters fall back to round; null reads as "null".
      {2, "ROUND", "MITER", 2.5, "null", 40, 0x400, 0},
      {2, std::nullopt, "miter", 1e9, "horizontal", 40, 0x20 | 0x400 | 0x2, 32767},
      {2, std::nullopt, "miter", std::nan(""), "vertical", 40, 0x20 | 0x400 | 0x4, 0},
  };
  for (const Case& c : cases) {
    LineStyleParams params{.thickness = c.thickness, .fill = swf::ColorFill{}};
    // An absent name and an unknown one lead to the same round caps, but they are passed
    // differently: absent as an empty optional, unknown as text that matches no entry.
    params.caps = parse_caps(c.caps ? std::optional(name(*c.caps)) : std::nullopt);
    params.joints = parse_joints(c.joints ? std::optional(name(*c.joints)) : std::nullopt);
    params.miter_limit = c.miter;
    params.scale = parse_scale_mode(name(c.scale));
    const swf::LineStyle style = make_line_style(params);
    EXPECT_EQ(style.width.value, c.width) << c.thickness;
    EXPECT_EQ(style.flags, c.flags) << c.thickness << " " << c.scale;
    EXPECT_EQ(style.miter_limit.raw, c.miter_raw) << c.miter;
  }
  // A fill that isn't a solid colour adds 0x8 and pixel hinting adds 0x1, on top of the 0x400 that
  // the rows above carry too.
  LineStyleParams hinted{.thickness = 1, .fill = swf::LinearGradientFill{}, .pixel_hinting = true};
  EXPECT_EQ(make_line_style(hinted).flags, 0x400 | 0x8 | 0x1);
}

TEST(GraphicsStyles, GradientRecords) {
  // Ratios given: the smaller of the ratio and 255.
  EXPECT_EQ(gradient_record(0xFF0000, std::nullopt, 300, 1, 2).ratio, 255);
  EXPECT_EQ(gradient_record(0xFF0000, std::nullopt, 0, 0, 2).ratio, 0);
  // No ratios: evenly spaced by integer division; a lone record sits at 0.
  EXPECT_EQ(gradient_record(0, std::nullopt, std::nullopt, 1, 3).ratio, 127);
  // The spacing is index x 255 / (count - 1), so index 1 of 3 gives 127 and index 2 gives 255. A
  // lone record needs its own case, as the divisor would be 0.
  EXPECT_EQ(gradient_record(0, std::nullopt, std::nullopt, 2, 3).ratio, 255);
  EXPECT_EQ(gradient_record(0, std::nullopt, std::nullopt, 0, 1).ratio, 0);
  // Alpha through a 32-bit float: 0.3f x 255 is 76.5000..., truncated.
  EXPECT_EQ(gradient_record(0x102030, 0.3, 0, 0, 1).color, (swf::Color{0x10, 0x20, 0x30, 76}));
  EXPECT_EQ(gradient_record(0x102030, std::nullopt, 0, 0, 1).color.a, 255);
}

TEST(GraphicsStyles, FocalRatiosChooseTheRadialKind) {
  // Returns the raw focal point, or an empty optional for a plain radial fill. Any other kind of
  // fill fails the check inside.
  const auto focal = [](double ratio) -> std::optional<std::int16_t> {
    const swf::FillStyle fill = gradient_fill(GradientType::Radial, {}, ratio);
    if (const auto* f = std::get_if<swf::FocalGradientFill>(&fill)) return f->focal_point.raw;
    EXPECT_TRUE(std::holds_alternative<swf::RadialGradientFill>(fill));
    return std::nullopt;
  };
  EXPECT_EQ(focal(0.5), 128);
  // The ratio is stored in 8.8 fixed point without being limited to 1: 10 x 256 = 2560.
  EXPECT_EQ(focal(10), 2560);
  EXPECT_EQ(focal(0), std::nullopt);
  // NaN doesn't compare equal to 0, so it still picks the focal kind, with a focal point of 0.
  EXPECT_EQ(focal(std::nan("")), 0);
  EXPECT_TRUE(std::holds_alternative<swf::LinearGradientFill>(gradient_fill(GradientType::Linear, {}, 0.5)));
}

TEST(GraphicsStyles, FillMatricesIn16Dot16) {
  EXPECT_EQ(default_bitmap_matrix().a.raw, 0x140000);
  EXPECT_EQ(default_bitmap_matrix().d.raw, 0x140000);
  // A bitmap matrix is scaled by 20, for twips per pixel, so 2 becomes 40 in 16.16. The offsets
  // are twips already and pass unchanged, and a gradient matrix gets no such factor.
  const render::Matrix doubled{2, 0, 0, 2, swf::Twips(100), swf::Twips(100)};
  const swf::Matrix bitmap = bitmap_matrix(doubled);
  EXPECT_EQ(bitmap.a.raw, 40 << 16);
  EXPECT_EQ(bitmap.d.raw, 40 << 16);
  EXPECT_EQ(bitmap.tx.value, 100);
  EXPECT_EQ(gradient_matrix(doubled).a.raw, 2 << 16);
  // Past 1638.4 the bitmap scale times 20 no longer fits 32 bits: it saturates.
  const render::Matrix huge{2000, -2000, 1e30f, std::nanf(""), {}, {}};
  // 2000 x 20 = 40000 is above the 16.16 limit of just under 32768, so it stops at the largest
  // value, and its negative at the smallest.
  const swf::Matrix saturated = bitmap_matrix(huge);
  EXPECT_EQ(saturated.a.raw, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturated.b.raw, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(saturated.c.raw, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(saturated.d.raw, 0);
}

TEST(GraphicsStyles, NameTablesMatchExactly) {
  EXPECT_EQ(lookup_name<GradientType>(kGradientTypes, name("radial")), GradientType::Radial);
  EXPECT_EQ(lookup_name<GradientType>(kGradientTypes, name("LINEAR")), std::nullopt);
  EXPECT_EQ(lookup_name<GradientType>(kGradientTypes, name("null")), std::nullopt);
  EXPECT_EQ(parse_spread(name("reflect")), swf::GradientSpread::Reflect);
  EXPECT_EQ(parse_spread(name("pad")), swf::GradientSpread::Pad);
  EXPECT_EQ(parse_interpolation(name("linearRGB")), swf::GradientInterpolation::LinearRgb);
  // A wrong capital isn't an error here: the name matches nothing and the result falls back to
  // Rgb.
  EXPECT_EQ(parse_interpolation(name("linearrgb")), swf::GradientInterpolation::Rgb);
  EXPECT_EQ(lookup_name<render::FillRule>(kWindings, name("NonZero")), std::nullopt);
  EXPECT_EQ(lookup_name<TriangleCulling>(kCullings, name("POSITIVE")), std::nullopt);
  // The tables must match text held in 16-bit units as well as Latin-1, since the lookup compares
  // characters and not storage.
  const std::u16string wide = u"negative";
  EXPECT_EQ(lookup_name<TriangleCulling>(kCullings, wstr::WStr::from_wide(wide)), TriangleCulling::Negative);
}

}  // namespace
}  // namespace kestrune::graphics
