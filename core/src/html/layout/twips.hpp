#pragma once
// The layout's number rules. Every twips sum saturates: a hostile size,
// margin or tab stop (up to 1e300 from HTML or scripts) must not overflow.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/font/font_set.hpp"
#include "render/numeric.hpp"

namespace kestrune::html::layout_detail {

// Pixels times 20, truncated toward zero and saturated; NaN gives 0.
inline std::int32_t to_twips(double pixels) { return render::trunc_saturating_i32(pixels * 20.0); }

inline std::int32_t sat(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}
inline std::int32_t add(std::int32_t a, std::int32_t b) { return sat(std::int64_t{a} + b); }
inline std::int32_t sub(std::int32_t a, std::int32_t b) { return sat(std::int64_t{a} - b); }

// A metric in font units scaled by a size in twips, in 32-bit floats.
inline std::int32_t scale_metric(std::int32_t metric, float font_scale, std::int32_t size) {
  return font::detail::saturate(static_cast<float>(metric) * (static_cast<float>(size) / font_scale));
}

struct ScaledMetrics {
  std::int32_t ascent = 0;
  std::int32_t descent = 0;
};
inline ScaledMetrics scaled_metrics(const font::FontSet& font, std::int32_t size) {
  const font::FontMetrics m = font.main_font().get_font_metrics();
  return {scale_metric(m.ascent, m.scale, size), scale_metric(m.descent, m.scale, size)};
}

inline void unite(swf::Rectangle& into, const swf::Rectangle& other) {
  into.x_min = swf::Twips(std::min(into.x_min.value, other.x_min.value));
  into.y_min = swf::Twips(std::min(into.y_min.value, other.y_min.value));
  into.x_max = swf::Twips(std::max(into.x_max.value, other.x_max.value));
  into.y_max = swf::Twips(std::max(into.y_max.value, other.y_max.value));
}
inline void unite(std::optional<swf::Rectangle>& into, const swf::Rectangle& other) {
  if (into) {
    unite(*into, other);
  } else {
    into = other;
  }
}

inline swf::Rectangle rect(std::int32_t x_min, std::int32_t x_max, std::int32_t y_min, std::int32_t y_max) {
  return swf::Rectangle{swf::Twips(x_min), swf::Twips(x_max), swf::Twips(y_min), swf::Twips(y_max)};
}

}  // namespace kestrune::html::layout_detail
