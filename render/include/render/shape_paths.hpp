#pragma once
// ShapePaths: the form of a shape handed to shape registration and to the
// tessellator, a list of fill and stroke paths over the shape's own styles.
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "swf/definitions/shape.hpp"
#include "swf/types.hpp"

namespace render {

enum class FillRule : std::uint8_t { EvenOdd, NonZero };

// The drawing API's winding names, matched exactly: "evenOdd", "nonZero".
std::optional<FillRule> fill_rule_from_name(std::string_view name);

struct MoveTo {
  swf::Point point;
  bool operator==(const MoveTo&) const = default;
};
struct LineTo {
  swf::Point point;
  bool operator==(const LineTo&) const = default;
};
struct QuadraticCurveTo {
  swf::Point control;
  swf::Point anchor;
  bool operator==(const QuadraticCurveTo&) const = default;
};
struct CubicCurveTo {
  swf::Point control_a;
  swf::Point control_b;
  swf::Point anchor;
  bool operator==(const CubicCurveTo&) const = default;
};
using DrawCommand = std::variant<MoveTo, LineTo, QuadraticCurveTo, CubicCurveTo>;

// Styles are borrowed from the shape record, which outlives its paths.
struct FillPath {
  const swf::FillStyle* style = nullptr;
  std::vector<DrawCommand> commands;
  FillRule winding_rule = FillRule::EvenOdd;
};
struct StrokePath {
  const swf::LineStyle* style = nullptr;
  bool is_closed = false;  // the path ends where it began
  std::vector<DrawCommand> commands;
};
using DrawPath = std::variant<FillPath, StrokePath>;

struct ShapePaths {
  std::uint16_t id = 0;  // 0 for a drawing
  swf::Rectangle shape_bounds;
  swf::Rectangle edge_bounds;
  std::vector<DrawPath> paths;

  // An SWF shape's records as paths: fill segments joined per style, fill 0
  // reversed, one layer per new style list. Borrows the shape's styles.
  static ShapePaths from_swf_shape(const swf::Shape& shape);
};

}  // namespace render
