#pragma once
// Vector shapes: the DefineShape tags (versions 1 to 4), their fill and line
// styles and gradients, and the bit-packed shape records that outline them. The
// same record reader serves glyph outlines and morph-shape edges.
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "swf/definitions/box.hpp"
#include "swf/error.hpp"
#include "swf/bit_reader.hpp"
#include "swf/read.hpp"
#include "swf/types.hpp"

namespace swf {

struct ShapeFlag {
  static constexpr std::uint8_t HAS_SCALING_STROKES = 0x1;
  static constexpr std::uint8_t HAS_NON_SCALING_STROKES = 0x2;
  static constexpr std::uint8_t NON_ZERO_WINDING_RULE = 0x4;
};

struct LineStyleFlag {
  static constexpr std::uint16_t PIXEL_HINTING = 0x0001;
  static constexpr std::uint16_t NO_V_SCALE = 0x0002;
  static constexpr std::uint16_t NO_H_SCALE = 0x0004;
  static constexpr std::uint16_t HAS_FILL = 0x0008;
  static constexpr std::uint16_t JOIN_STYLE = 0x0030;
  static constexpr std::uint16_t ROUND = 0x0000;
  static constexpr std::uint16_t BEVEL = 0x0010;
  static constexpr std::uint16_t MITER = 0x0020;
  static constexpr std::uint16_t START_CAP_STYLE = 0x00C0;
  static constexpr std::uint16_t END_CAP_STYLE = 0x0300;
  static constexpr std::uint16_t NO_CLOSE = 0x0400;
};

enum class GradientSpread : std::uint8_t { Pad, Reflect, Repeat };
enum class GradientInterpolation : std::uint8_t { Rgb, LinearRgb };

struct GradientRecord {
  std::uint8_t ratio = 0;
  Color color;
  friend bool operator==(const GradientRecord&, const GradientRecord&) = default;
};

struct Gradient {
  Matrix matrix;
  GradientSpread spread = GradientSpread::Pad;
  GradientInterpolation interpolation = GradientInterpolation::Rgb;
  std::vector<GradientRecord> records;  // at most 15
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

struct ColorFill {
  Color color;
  friend bool operator==(const ColorFill&, const ColorFill&) = default;
};
struct LinearGradientFill {
  Gradient gradient;
  friend bool operator==(const LinearGradientFill&, const LinearGradientFill&) = default;
};
struct RadialGradientFill {
  Gradient gradient;
  friend bool operator==(const RadialGradientFill&, const RadialGradientFill&) = default;
};
struct FocalGradientFill {
  Gradient gradient;
  Fixed8 focal_point{};  // -1.0 to 1.0 along the gradient's axis
  friend bool operator==(const FocalGradientFill&, const FocalGradientFill&) = default;
};
struct BitmapFill {
  std::uint16_t id = 0;  // the bitmap character
  Matrix matrix;
  bool is_smoothed = false;
  bool is_repeating = false;
  friend bool operator==(const BitmapFill&, const BitmapFill&) = default;
};

using FillStyle = std::variant<ColorFill, LinearGradientFill, RadialGradientFill, FocalGradientFill, BitmapFill>;

struct LineStyle {
  Twips width;
  FillStyle fill_style = ColorFill{};  // a plain colour unless the line has a fill
  std::uint16_t flags = 0;             // LineStyleFlag bits, as stored
  Fixed8 miter_limit{};                // 0 unless the join is a miter
  friend bool operator==(const LineStyle&, const LineStyle&) = default;
};

struct ShapeStyles {
  std::vector<FillStyle> fill_styles;
  std::vector<LineStyle> line_styles;
  friend bool operator==(const ShapeStyles&, const ShapeStyles&) = default;
};

struct StyleChangeData {
  std::optional<Point> move_to;
  std::optional<std::uint32_t> fill_style_0;  // 0: no fill; n: entry n - 1
  std::optional<std::uint32_t> fill_style_1;
  std::optional<std::uint32_t> line_style;  // 0: no line
  std::optional<ShapeStyles> new_styles;
  friend bool operator==(const StyleChangeData&, const StyleChangeData&) = default;
};

struct StraightEdge {
  PointDelta delta;
  friend bool operator==(const StraightEdge&, const StraightEdge&) = default;
};
struct CurvedEdge {
  PointDelta control_delta;  // from the current point
  PointDelta anchor_delta;   // from the control point
  friend bool operator==(const CurvedEdge&, const CurvedEdge&) = default;
};

// Style changes are boxed: shapes hold far more edges than style changes, and the
// boxed form keeps every record as small as an edge.
using StyleChange = Box<StyleChangeData>;
using ShapeRecord = std::variant<StyleChange, StraightEdge, CurvedEdge>;

struct DefineShape {
  std::uint8_t version = 1;  // 1 to 4
  std::uint16_t id = 0;
  Rectangle shape_bounds;
  Rectangle edge_bounds;  // a copy of shape_bounds before version 4
  std::uint8_t flags = ShapeFlag::HAS_NON_SCALING_STROKES;
  ShapeStyles styles;
  std::vector<ShapeRecord> shape_records;  // without the end record
  friend bool operator==(const DefineShape&, const DefineShape&) = default;
};

namespace read {

// What the record reader needs besides the bits: the movie's and the shape's
// versions and the current widths of style indices, updated on new styles.
struct ShapeContext {
  std::uint8_t swf_version = 0;
  std::uint8_t shape_version = 1;
  std::uint8_t num_fill_bits = 0;
  std::uint8_t num_line_bits = 0;
};

struct ShapeStylesWithBits {
  ShapeStyles styles;
  std::uint8_t num_fill_bits = 0;
  std::uint8_t num_line_bits = 0;
};

[[nodiscard]] base::Result<DefineShape, Error> read_define_shape(Reader& reader, std::uint8_t version);
[[nodiscard]] base::Result<ShapeStylesWithBits, Error> read_shape_styles(Reader& reader, std::uint8_t shape_version);
[[nodiscard]] base::Result<FillStyle, Error> read_fill_style(Reader& reader, std::uint8_t shape_version);
// A gradient whose record count is 0 comes back with no records (a fill style
// turns it into opaque black).
[[nodiscard]] base::Result<Gradient, Error> read_gradient(Reader& reader, std::uint8_t shape_version);
// One record from a run sharing `bits`; absent at the end record.
[[nodiscard]] base::Result<std::optional<ShapeRecord>, Error> read_shape_record(BitCursor& bits, ShapeContext& context);
// Records until the end record, with a fresh bit cursor.
[[nodiscard]] base::Result<std::vector<ShapeRecord>, Error> read_shape_records(Reader& reader, ShapeContext& context);
// LINESTYLE2 join and cap bits with their invalid values cleared (logged).
std::uint16_t clean_line_style_flags(std::uint16_t flags);

}  // namespace read

// The tag body of DefineShape (version 1), DefineShape2 (2), DefineShape3 (3) or
// DefineShape4 (4), in a movie of the given SWF version.
[[nodiscard]] base::Result<DefineShape, Error> read_define_shape(std::span<const std::uint8_t> body,
                                                                 std::uint8_t swf_version, std::uint8_t shape_version);

}  // namespace swf
