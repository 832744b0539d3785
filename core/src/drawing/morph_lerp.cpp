/*
 * Blends two morph states by weight: each value becomes start times w.a plus end times w.b, with
 * the weights taken from a 16-bit ratio. lerp_twips, lerp_channel and the fixed-point helpers do
 * the arithmetic, and the matrix, gradient, fill and line functions build on them. Where two style
 * lists differ in length, the result stops at the shorter one. lerp_records walks both record
 * lists side by side and keeps an absolute pen for each, because edges are stored as deltas but
 * are blended as points. Nothing is shared between calls, and the inputs are left untouched.
 */
#include "core/drawing/morph_lerp.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "base/log.hpp"
#include "core/drawing/log_targets.hpp"
#include "render/numeric.hpp"

namespace kestrune {
namespace {

using render::wrapping_add;
using render::wrapping_sub;

swf::Point lerp_point(swf::Point s, swf::Point e, MorphWeights w) {
  return swf::Point{swf::Twips(lerp_twips(s.x.value, e.x.value, w)), swf::Twips(lerp_twips(s.y.value, e.y.value, w))};
}

// Sums wrap around on overflow, since plain signed overflow would be undefined behaviour.
// difference does the same, so the two stay exact inverses.
swf::Point offset(swf::Point p, swf::PointDelta d) {
  return swf::Point{swf::Twips(wrapping_add(p.x.value, d.dx.value)), swf::Twips(wrapping_add(p.y.value, d.dy.value))};
}

swf::PointDelta difference(swf::Point to, swf::Point from) {
  return swf::PointDelta{swf::Twips(wrapping_sub(to.x.value, from.x.value)),
                         swf::Twips(wrapping_sub(to.y.value, from.y.value))};
}

// An edge from the pen as a quadratic curve: a straight edge gets its control
// half way (truncated), so it can pair with a curve.
struct CurveOf {
  swf::Point control;
  swf::Point anchor;
};

// The record must be an edge: a style change would make std::get throw. Halving truncates toward
// zero, so a dx of 5 puts the control 2 along and a dx of -5 puts it at -2. A curve's anchor delta
// counts from its control point, not from the pen.
CurveOf as_curve(swf::Point pen, const swf::ShapeRecord& edge) {
  if (const auto* straight = std::get_if<swf::StraightEdge>(&edge)) {
    const swf::PointDelta half{swf::Twips(straight->delta.dx.value / 2), swf::Twips(straight->delta.dy.value / 2)};
    return CurveOf{offset(pen, half), offset(pen, straight->delta)};
  }
  const auto& curved = std::get<swf::CurvedEdge>(edge);
  const swf::Point control = offset(pen, curved.control_delta);
  return CurveOf{control, offset(control, curved.anchor_delta)};
}

swf::Point after_edge(swf::Point pen, const swf::ShapeRecord& edge) { return as_curve(pen, edge).anchor; }

std::int32_t fixed16_weight(float weight) {
  return render::trunc_saturating_i32(static_cast<double>(weight * 65536.0f));
}

// Clamped before the cast, because converting an out-of-range float to an integer is undefined.
// The fraction is cut off, so at ratio 32768 the weights are 127 and 128 and add up to 255, not
// 256.
std::int16_t fixed8_weight(float weight) {
  return static_cast<std::int16_t>(std::clamp(weight * 256.0f, -32768.0f, 32767.0f));
}

// The products need 64 bits, as a 32-bit value times 65536 does not fit in 32. Each side is
// shifted down before the sum, so fractions are lost per side: two raw values of 1 at half weights
// give 0 + 0 = 0, not 1. The sum keeps its low 32 bits.
std::int32_t lerp_fixed16(std::int32_t s, std::int32_t e, std::int32_t fa, std::int32_t fb) {
  const std::int64_t sum = ((static_cast<std::int64_t>(e) * fb) >> 16) + ((static_cast<std::int64_t>(s) * fa) >> 16);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(sum)));
}

// 8.8 products taken in 32 bits and shifted back, then summed with 16-bit
// wrapping, so a focal point at ratio 0 is exactly the start's.
std::int16_t lerp_focal(std::int16_t s, std::int16_t e, MorphWeights w) {
  const auto part = [](std::int16_t value, std::int16_t weight) {
    return static_cast<std::uint16_t>((static_cast<std::int32_t>(value) * weight) >> 8);
  };
  // The parts are unsigned, so a negative value passes through as its two's complement: -256 at
  // full start weight becomes 65280, plus 0, and the last cast turns it back into -256.
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>(part(s, fixed8_weight(w.a)) + part(e, fixed8_weight(w.b))));
}

std::string describe_gradient(std::string_view kind, const swf::Gradient& g) {
  return fmt::format("{} {{ records: {}, spread: {}, interpolation: {} }}", kind, g.records.size(),
                     static_cast<int>(g.spread), static_cast<int>(g.interpolation));
}

}  // namespace

// Ratio 0 gives exactly 1 and 0, and 65535 gives exactly 0 and 1, so both ends of the morph carry
// no trace of the other side. Taking a as 1 - b keeps the pair tied to one rounding.
MorphWeights MorphWeights::at_ratio(std::uint16_t ratio) {
  const float b = static_cast<float>(ratio) / 65535.0f;
  return MorphWeights{1.0f - b, b};
}

// Rounds halves away from zero: 10 and 15 at equal weights give 12.5 and so 13, while -10 and -15
// give -13. A float holds 24 significant bits, so coordinates beyond 16777216 can lose their
// lowest bits even at ratio 0.
std::int32_t lerp_twips(std::int32_t s, std::int32_t e, MorphWeights w) {
  const float value = static_cast<float>(s) * w.a + static_cast<float>(e) * w.b;
  return render::trunc_saturating_i32(static_cast<double>(std::round(value)));
}

// Unlike lerp_twips this truncates: 0 and 255 at ratio 32768 give about 127.502, so 127. The clamp
// keeps the cast in range.
std::uint8_t lerp_channel(std::uint8_t s, std::uint8_t e, MorphWeights w) {
  const float value = static_cast<float>(s) * w.a + static_cast<float>(e) * w.b;
  return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

swf::Color lerp_color(swf::Color s, swf::Color e, MorphWeights w) {
  return swf::Color{lerp_channel(s.r, e.r, w), lerp_channel(s.g, e.g, w), lerp_channel(s.b, e.b, w),
                    lerp_channel(s.a, e.a, w)};
}

// The weights are converted once for the four scale and skew entries, which use fixed-point
// arithmetic. The translation goes through the rounded float path instead, so it lands on the same
// twips as a point blended with the same weights.
swf::Matrix lerp_matrix(const swf::Matrix& s, const swf::Matrix& e, MorphWeights w) {
  const std::int32_t fa = fixed16_weight(w.a);
  const std::int32_t fb = fixed16_weight(w.b);
  auto entry = [&](swf::Fixed16 sv, swf::Fixed16 ev) {
    return swf::Fixed16::from_raw(lerp_fixed16(sv.raw, ev.raw, fa, fb));
  };
  return swf::Matrix{entry(s.a, e.a),
                     entry(s.b, e.b),
                     entry(s.c, e.c),
                     entry(s.d, e.d),
                     swf::Twips(lerp_twips(s.tx.value, e.tx.value, w)),
                     swf::Twips(lerp_twips(s.ty.value, e.ty.value, w))};
}

swf::Gradient lerp_gradient(const swf::Gradient& s, const swf::Gradient& e, MorphWeights w) {
  swf::Gradient out;
  out.matrix = lerp_matrix(s.matrix, e.matrix, w);
  // These modes have no in-between values, so the start's hold for the whole morph, even at the
  // last ratio.
  out.spread = s.spread;
  out.interpolation = s.interpolation;
  const std::size_t count = std::min(s.records.size(), e.records.size());
  out.records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A record's ratio is its position along the gradient, 0 to 255, so color stops slide as well
    // as change color.
    out.records.push_back(swf::GradientRecord{lerp_channel(s.records[i].ratio, e.records[i].ratio, w),
                                              lerp_color(s.records[i].color, e.records[i].color, w)});
  }
  return out;
}

swf::FillStyle lerp_fill(const swf::FillStyle& s, const swf::FillStyle& e, MorphWeights w) {
  // Fills of different kinds cannot be mixed. The start's fill is then used unchanged at every
  // ratio, and the warning names both.
  if (s.index() != e.index()) {
    base::log::warn(LOG_TARGET_MORPH_SHAPE, "Unexpected morph shape fill style combination: {}, {}",
                    describe_fill_style(s), describe_fill_style(e));
    return s;
  }
  return std::visit(
      [&](const auto& start) -> swf::FillStyle {
        using T = std::decay_t<decltype(start)>;
        // Cannot throw: the index check above has shown that both variants hold the same
        // alternative.
        const auto& end = std::get<T>(e);
        if constexpr (std::is_same_v<T, swf::ColorFill>) {
          return swf::ColorFill{lerp_color(start.color, end.color, w)};
        } else if constexpr (std::is_same_v<T, swf::FocalGradientFill>) {
          return swf::FocalGradientFill{
              lerp_gradient(start.gradient, end.gradient, w),
              swf::Fixed8::from_raw(lerp_focal(start.focal_point.raw, end.focal_point.raw, w))};
        } else if constexpr (std::is_same_v<T, swf::BitmapFill>) {
          // Only the matrix moves; the bitmap and its flags come from the start.
          return swf::BitmapFill{start.id, lerp_matrix(start.matrix, end.matrix, w), start.is_smoothed,
                                 start.is_repeating};
        } else {
          return T{lerp_gradient(start.gradient, end.gradient, w)};
        }
      },
      s);
}

std::vector<swf::FillStyle> lerp_fills(std::span<const swf::FillStyle> s, std::span<const swf::FillStyle> e,
                                       MorphWeights w) {
  const std::size_t count = std::min(s.size(), e.size());
  std::vector<swf::FillStyle> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) out.push_back(lerp_fill(s[i], e[i], w));
  return out;
}

std::vector<swf::LineStyle> lerp_line_styles(std::span<const swf::LineStyle> s, std::span<const swf::LineStyle> e,
                                             MorphWeights w) {
  const std::size_t count = std::min(s.size(), e.size());
  std::vector<swf::LineStyle> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Copying the start's line keeps every property that is not blended below.
    swf::LineStyle line = s[i];
    line.width = swf::Twips(lerp_twips(s[i].width.value, e[i].width.value, w));
    line.fill_style = lerp_fill(s[i].fill_style, e[i].fill_style, w);
    // The flag has to agree with the kind of fill held: clear for a plain color, set for anything
    // else.
    if (std::holds_alternative<swf::ColorFill>(line.fill_style)) {
      line.flags = static_cast<std::uint16_t>(line.flags & ~swf::LineStyleFlag::HAS_FILL);
    } else {
      line.flags = static_cast<std::uint16_t>(line.flags | swf::LineStyleFlag::HAS_FILL);
    }
    out.push_back(std::move(line));
  }
  return out;
}

// Style changes need not line up between the two lists. When only one side has one, it is emitted
// alone and the other side waits on its edge, so edges pair with edges. The walk ends as soon as
// either list runs out, and what is left in the other is dropped.
std::vector<swf::ShapeRecord> lerp_records(std::span<const swf::ShapeRecord> s, std::span<const swf::ShapeRecord> e,
                                           MorphWeights w) {
  std::vector<swf::ShapeRecord> out;
  // Only a first guess: unpaired style changes can make the output longer than the shorter list.
  out.reserve(std::min(s.size(), e.size()));
  swf::Point start_pen;
  swf::Point end_pen;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < s.size() && j < e.size()) {
    const auto* start_style = std::get_if<swf::StyleChange>(&s[i]);
    const auto* end_style = std::get_if<swf::StyleChange>(&e[j]);
    if (start_style && end_style) {
      swf::StyleChange copy = *start_style;
      if ((*start_style)->move_to) start_pen = *(*start_style)->move_to;
      if ((*end_style)->move_to) end_pen = *(*end_style)->move_to;
      // A move on one side is enough. The other side contributes the place its pen already has: a
      // start move to x = 100 with the end pen at 200 gives 150 at half weights.
      if ((*start_style)->move_to || (*end_style)->move_to) {
        copy->move_to = lerp_point(start_pen, end_pen, w);
      } else {
        copy->move_to.reset();
      }
      out.emplace_back(std::move(copy));
      ++i;
      ++j;
    } else if (start_style) {
      swf::StyleChange copy = *start_style;
      if ((*start_style)->move_to) {
        start_pen = *(*start_style)->move_to;
        copy->move_to = lerp_point(start_pen, end_pen, w);
      }
      out.emplace_back(std::move(copy));
      ++i;
    } else if (end_style) {
      swf::StyleChange copy = *end_style;
      if ((*end_style)->move_to) {
        end_pen = *(*end_style)->move_to;
        copy->move_to = lerp_point(start_pen, end_pen, w);
      }
      out.emplace_back(std::move(copy));
      ++j;
    } else {
      // Taken before the pens advance, as both kinds of edge below are measured from it.
      const swf::Point from = lerp_point(start_pen, end_pen, w);
      const auto* start_line = std::get_if<swf::StraightEdge>(&s[i]);
      const auto* end_line = std::get_if<swf::StraightEdge>(&e[j]);
      if (start_line && end_line) {
        // Blends absolute end points and then subtracts, so rounding does not build up. Three
        // edges of dx 1 and 2 at half weights end at 2, 3 and 5, giving deltas 2, 1 and 2;
        // blending the deltas themselves would give 2 each and end at 6.
        const swf::Point to = lerp_point(offset(start_pen, start_line->delta), offset(end_pen, end_line->delta), w);
        out.emplace_back(swf::StraightEdge{difference(to, from)});
      } else {
        // At least one side is curved, so both are treated as curves and the result is a curve.
        const CurveOf a = as_curve(start_pen, s[i]);
        const CurveOf b = as_curve(end_pen, e[j]);
        const swf::Point control = lerp_point(a.control, b.control, w);
        const swf::Point anchor = lerp_point(a.anchor, b.anchor, w);
        out.emplace_back(swf::CurvedEdge{difference(control, from), difference(anchor, control)});
      }
      // The pens follow the unblended edges; blending happens only on output.
      start_pen = after_edge(start_pen, s[i]);
      end_pen = after_edge(end_pen, e[j]);
      ++i;
      ++j;
    }
  }
  return out;
}

std::string describe_fill_style(const swf::FillStyle& fill) {
  return std::visit(
      [](const auto& f) -> std::string {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, swf::ColorFill>) {
          return fmt::format("Color(rgba({}, {}, {}, {}))", f.color.r, f.color.g, f.color.b, f.color.a);
        } else if constexpr (std::is_same_v<T, swf::LinearGradientFill>) {
          return describe_gradient("LinearGradient", f.gradient);
        } else if constexpr (std::is_same_v<T, swf::RadialGradientFill>) {
          return describe_gradient("RadialGradient", f.gradient);
        } else if constexpr (std::is_same_v<T, swf::FocalGradientFill>) {
          return fmt::format("{}, focal_point: {}", describe_gradient("FocalGradient", f.gradient),
                             f.focal_point.to_f32());
        } else {
          // The last branch takes whatever kind is left, so a new fill type without these bitmap
          // fields fails to compile here.
          return fmt::format("Bitmap {{ id: {}, smoothed: {}, repeating: {} }}", f.id, f.is_smoothed, f.is_repeating);
        }
      },
      fill);
}

}  // namespace kestrune
