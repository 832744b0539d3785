/*
 * Writes element transforms as debug text, with optional values shown as Some(...) or None and
 * fields listed in braces. debug_text on a transform visits TransformWriter, which combines the
 * expressions' own debug_text with the helpers for floats, strings, points and fades.
 */
#include "morvath/metadata/clock_element.hpp"

#include <cmath>

#include <fmt/format.h>

namespace morvath::metadata {

std::string debug_float(float value) {
  // NaN and the infinities leave early, because the suffix step below would turn them into texts
  // such as "inf.0".
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  std::string text = fmt::format("{}", value);  // shortest text that reads back
  // A whole value gets a fraction so that it still reads as a float: 5 becomes "5.0", while
  // "1e+20" has an exponent and stays as it is.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string debug_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Quotes and backslashes are the only characters escaped; line breaks go out unchanged.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string debug_text(FadeDuration duration) {
  std::uint64_t ms = duration.count();
  if (ms < 1000) return fmt::format("{}ms", ms);
  std::uint64_t seconds = ms / 1000;
  std::uint64_t fraction = ms % 1000;
  if (fraction == 0) return fmt::format("{}s", seconds);
  // Padding to three digits keeps the place value: 1050 ms leaves 50, written "050" and trimmed to
  // "05", so the result is "1.05s" and not "1.5s". The trimming ends because the fraction is not 0
  // here.
  std::string digits = fmt::format("{:03}", fraction);
  while (digits.back() == '0') digits.pop_back();
  return fmt::format("{}.{}s", seconds, digits);
}

namespace {

template <class T, class F>
std::string optional_text(const std::optional<T>& value, F&& write) {
  if (!value) return "None";
  return fmt::format("Some({})", write(*value));
}

std::string point_text(const Point& p) { return fmt::format("({}, {})", debug_float(p.first), debug_float(p.second)); }

struct TransformWriter {
  std::string operator()(const Rotate& r) const {
    return fmt::format("Rotate {{ angle_expr: {}, center: {}, pivot: {} }}", r.angle_expr.debug_text(),
                       optional_text(r.center, point_text), optional_text(r.pivot, debug_string));
  }
  std::string operator()(const Text& t) const {
    return fmt::format("Text {{ value_expr: {} }}", t.value_expr.debug_text());
  }
  std::string operator()(const Sprite& s) const {
    // The lambda picks the overload, since an overloaded name such as debug_text cannot be passed
    // as a template argument by itself.
    return fmt::format("Sprite {{ value_expr: {}, glyphs: {} }}", s.value_expr.debug_text(),
                       optional_text(s.glyphs, [](const GlyphPlacement& g) { return debug_text(g); }));
  }
  std::string operator()(const Visibility& v) const {
    return fmt::format("Visibility {{ condition_expr: {} }}", v.condition_expr.debug_text());
  }
};

}  // namespace

std::string debug_text(const GlyphPlacement& g) {
  return fmt::format("GlyphPlacement {{ prefix: {}, marker: {}, position: {}, fade: {} }}", debug_string(g.prefix),
                     debug_string(g.marker), optional_text(g.position, point_text),
                     optional_text(g.fade, [](FadeDuration d) { return debug_text(d); }));
}

std::string debug_text(const ElementTransform& transform) { return std::visit(TransformWriter{}, transform); }

}  // namespace morvath::metadata
