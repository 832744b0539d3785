#pragma once
// The style rules of the script drawing API: colours with alpha, the names a
// script gives caps, joints, scale modes, gradient kinds, spreads,
// interpolations, windings and triangle culling (one table each, matched
// exactly), line styles, gradient records and fill matrices. Both machines'
// Graphics objects build their Drawing's styles through these.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "render/matrix.hpp"
#include "render/shape_paths.hpp"
#include "swf/definitions/shape.hpp"
#include "swf/types.hpp"
#include "wstr/wstr.hpp"

namespace kestrune::graphics {

// A script name and what it stands for.
template <class T>
struct NamedValue {
  std::string_view name;
  T value;
};

template <class T>
std::optional<T> lookup_name(std::span<const NamedValue<T>> table, wstr::WStr name) {
  for (const NamedValue<T>& row : table)
    if (name == wstr::WStr::from_latin1(row.name)) return row.value;
  return std::nullopt;
}

enum class CapStyle : std::uint8_t { Round, None, Square };
enum class JointStyle : std::uint8_t { Round, Bevel, Miter };
enum class GradientType : std::uint8_t { Linear, Radial };
enum class TriangleCulling : std::uint8_t { None, Positive, Negative };

// Which scalings of the stage a stroke's width follows.
struct ScaleMode {
  bool horizontal = true;
  bool vertical = true;
};

inline constexpr NamedValue<ScaleMode> kScaleModes[] = {
    {"none", {false, false}}, {"horizontal", {true, false}}, {"vertical", {false, true}}};
inline constexpr NamedValue<CapStyle> kCapStyles[] = {{"none", CapStyle::None}, {"square", CapStyle::Square}};
inline constexpr NamedValue<JointStyle> kJointStyles[] = {{"miter", JointStyle::Miter}, {"bevel", JointStyle::Bevel}};
inline constexpr NamedValue<GradientType> kGradientTypes[] = {{"linear", GradientType::Linear},
                                                              {"radial", GradientType::Radial}};
inline constexpr NamedValue<swf::GradientSpread> kSpreadMethods[] = {{"repeat", swf::GradientSpread::Repeat},
                                                                     {"reflect", swf::GradientSpread::Reflect}};
inline constexpr NamedValue<swf::GradientInterpolation> kInterpolationMethods[] = {
    {"linearRGB", swf::GradientInterpolation::LinearRgb}};
inline constexpr NamedValue<render::FillRule> kWindings[] = {{"evenOdd", render::FillRule::EvenOdd},
                                                             {"nonZero", render::FillRule::NonZero}};
inline constexpr NamedValue<TriangleCulling> kCullings[] = {
    {"none", TriangleCulling::None}, {"positive", TriangleCulling::Positive}, {"negative", TriangleCulling::Negative}};

// Names outside a table fall back where the API gives a default: any other
// scale mode scales both ways, any other cap or joint (or none) is round, any
// other spread pads, any other interpolation is plain RGB.
ScaleMode parse_scale_mode(wstr::WStr name);
CapStyle parse_caps(std::optional<wstr::WStr> name);
JointStyle parse_joints(std::optional<wstr::WStr> name);
swf::GradientSpread parse_spread(wstr::WStr name);
swf::GradientInterpolation parse_interpolation(wstr::WStr name);

// 0xRRGGBB (the top byte ignored) with an alpha byte.
swf::Color rgb_color(std::uint32_t rgb, std::uint8_t alpha);
// 0xRRGGBB (the top byte ignored) with alpha x 255, truncated, clamped to
// 0..255, NaN giving 0.
swf::Color color_with_alpha(std::uint32_t rgb, double alpha);

// n x 256 clamped to 16 bits and truncated, NaN giving 0.
swf::Fixed8 fixed8_saturated(double value);
// n x 65536 clamped to 32 bits and truncated, NaN giving 0.
swf::Fixed16 fixed16_saturated(double value);

struct LineStyleParams {
  double thickness = 0;  // pixels, clamped to 0..255
  swf::FillStyle fill = swf::ColorFill{swf::Color{0, 0, 0, 255}};
  CapStyle caps = CapStyle::Round;
  JointStyle joints = JointStyle::Round;
  double miter_limit = 3;  // used by a miter joint only
  ScaleMode scale{};
  bool pixel_hinting = false;
};
// The stroke as a drawing keeps it: never closed by the renderer, HAS_FILL
// for a fill other than a plain colour.
swf::LineStyle make_line_style(const LineStyleParams& params);

// A script array's gradient can name billions of colours (a sparse array's
// length); a gradient keeps this many records, the rest are dropped.
inline constexpr std::size_t kMaxGradientRecords = 256;

// Record i of n: ratio given (the smaller of it and 255) or evenly spaced
// from 0 to 255 (a lone record at 0); alpha through a 32-bit float x 255,
// opaque when none is given.
swf::GradientRecord gradient_record(std::uint32_t rgb, std::optional<double> alpha, std::optional<std::uint32_t> ratio,
                                    std::size_t i, std::size_t n);

// A gradient's matrix from a script matrix (a to d in 16.16, saturated).
swf::Matrix gradient_matrix(const render::Matrix& matrix);
// A bitmap fill's matrix: one bitmap pixel spans 20 twips at scale 1, so a
// to d are scaled by 20 as well (saturating, where 16.16 times 20 would wrap).
swf::Matrix bitmap_matrix(const render::Matrix& matrix);
swf::Matrix default_bitmap_matrix();

// Linear, radial, or focal when the focal ratio is not 0 (NaN too).
swf::FillStyle gradient_fill(GradientType type, swf::Gradient gradient, double focal_point_ratio);

}  // namespace kestrune::graphics
