#pragma once
// The clock metadata of an SVG face once it has been read: which groups of the
// drawing are hands, digits or sprites, and which settings hide which elements.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "morvath/metadata/expression.hpp"

namespace morvath::metadata {

using Point = std::pair<float, float>;
// Fade lengths are whole milliseconds and may be as large as the metadata's
// unsigned 64-bit number allows.
using FadeDuration = std::chrono::duration<std::uint64_t, std::milli>;

// Where the digits of a glyph sprite come from and where they go.
struct GlyphPlacement {
  std::string prefix;             // glyph groups are prefix + "_" + digit
  std::string marker;             // id of the element whose centre is the glyph position
  std::optional<Point> position;  // the marker's centre, once resolved
  std::optional<FadeDuration> fade;
  bool operator==(const GlyphPlacement&) const = default;
};

// The group turns about `center` (absent: the middle of the drawing) by
// `angle_expr` degrees, clockwise.
struct Rotate {
  Expression angle_expr;
  std::optional<Point> center;
  std::optional<std::string> pivot;
  bool operator==(const Rotate&) const = default;
};
// The group's text element shows the value as a decimal whole number.
struct Text {
  Expression value_expr;
  bool operator==(const Text&) const = default;
};
// One of ten frame groups, or with `glyphs` one of ten shared glyphs at a marker.
struct Sprite {
  Expression value_expr;
  std::optional<GlyphPlacement> glyphs;
  bool operator==(const Sprite&) const = default;
};
// Shown or hidden by a condition; read, but no renderer draws it yet.
struct Visibility {
  Expression condition_expr;
  bool operator==(const Visibility&) const = default;
};

using ElementTransform = std::variant<Rotate, Text, Sprite, Visibility>;

struct ClockElement {
  std::string id;
  ElementTransform transform;
  bool operator==(const ClockElement&) const = default;
};

struct ClockOption {
  std::string name;               // the setting it follows ("seconds", "glass")
  std::vector<std::string> hide;  // ids left out when that setting is explicitly off
  bool operator==(const ClockOption&) const = default;
};

// Debug texts for log lines and error messages:
// Rotate { angle_expr: TimeField("minute"), center: Some((150.0, 150.0)), pivot: None }
std::string debug_text(const ElementTransform& transform);
std::string debug_text(const GlyphPlacement& placement);
std::string debug_text(FadeDuration duration);
// 6.0, 0.5, inf, NaN: floats always carry a fractional part.
std::string debug_float(float value);
// A text in double quotes with quotes and backslashes escaped.
std::string debug_string(std::string_view text);

}  // namespace morvath::metadata
