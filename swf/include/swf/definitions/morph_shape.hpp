#pragma once
// Morph shapes: a shape given at the start and at the end of a morph, with styles
// pairing a start value with an end value (DefineMorphShape and DefineMorphShape2).
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "swf/definitions/shape.hpp"
#include "swf/error.hpp"
#include "swf/read.hpp"
#include "swf/types.hpp"

namespace swf {

struct MorphShapeState {
  Rectangle shape_bounds;
  Rectangle edge_bounds;
  std::vector<FillStyle> fill_styles;
  std::vector<LineStyle> line_styles;
  std::vector<ShapeRecord> shape_records;
  friend bool operator==(const MorphShapeState&, const MorphShapeState&) = default;
};

// The start and end fill lists have equal lengths and the same alternative at each
// position; so do the line lists, whose entries share flags and miter limit.
struct DefineMorphShape {
  std::uint8_t version = 1;  // 1 or 2
  std::uint16_t id = 0;
  std::uint8_t flags = ShapeFlag::HAS_NON_SCALING_STROKES;
  MorphShapeState start;
  MorphShapeState end;
  friend bool operator==(const DefineMorphShape&, const DefineMorphShape&) = default;
};

namespace read {

[[nodiscard]] base::Result<DefineMorphShape, Error> read_define_morph_shape(Reader& reader, std::uint8_t version);
[[nodiscard]] base::Result<std::pair<FillStyle, FillStyle>, Error> read_morph_fill_style(Reader& reader);
[[nodiscard]] base::Result<std::pair<Gradient, Gradient>, Error> read_morph_gradient(Reader& reader);

}  // namespace read

// The tag body of DefineMorphShape (version 1) or DefineMorphShape2 (version 2).
[[nodiscard]] base::Result<DefineMorphShape, Error> read_define_morph_shape(std::span<const std::uint8_t> body,
                                                                            std::uint8_t swf_version,
                                                                            std::uint8_t morph_version);

}  // namespace swf
