#pragma once
// ShapeTessellator: a shape's paths as triangles ready for the GPU, grouped into
// draws by fill kind (solid colour, gradient, bitmap), with the shape's gradients
// collected once each. Fills go through the GLU tessellator, strokes through our
// own stroker; one tessellator serves every shape of a backend.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "render/bitmap_source.hpp"
#include "render/shape_paths.hpp"
#include "swf/definitions/shape.hpp"

namespace render::tessellator {

// Position in pixels of the shape's space; colour bytes r, g, b, a from low to
// high, not premultiplied.
struct Vertex {
  float x = 0;
  float y = 0;
  std::uint32_t color = 0;
  bool operator==(const Vertex&) const = default;
};
static_assert(sizeof(Vertex) == 12);

// Column by column; maps (x, y, 1) to texture coordinates (u, v, 1).
using TextureMatrix = std::array<float, 9>;

enum class GradientType : std::uint8_t { Linear, Radial, Focal };

struct Gradient {
  GradientType gradient_type = GradientType::Linear;
  std::vector<swf::GradientRecord> records;
  swf::GradientSpread repeat_mode = swf::GradientSpread::Pad;
  swf::Fixed8 focal_point{};  // 0 unless Focal
  swf::GradientInterpolation interpolation = swf::GradientInterpolation::Rgb;
  bool operator==(const Gradient&) const = default;
};

struct ColorDraw {
  bool operator==(const ColorDraw&) const = default;
};
struct GradientDraw {
  TextureMatrix matrix{};
  std::uint32_t gradient = 0;  // index into the mesh's gradients
  bool operator==(const GradientDraw&) const = default;
};
struct BitmapDraw {
  TextureMatrix matrix{};
  std::uint16_t id = 0;
  bool is_smoothed = false;
  bool is_repeating = false;
  bool operator==(const BitmapDraw&) const = default;
};
using DrawType = std::variant<ColorDraw, GradientDraw, BitmapDraw>;

struct Draw {
  DrawType draw_type;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;  // three per triangle
  // How many leading indices draw the shape as a mask: a solid draw's fills
  // without the strokes that follow them; otherwise all.
  std::uint32_t mask_index_count = 0;
};

struct Mesh {
  std::vector<Draw> draws;
  std::vector<Gradient> gradients;
};

// The smallest curve tolerance in pixels, whatever the scale: a huge scale must
// not flatten one curve into millions of segments.
inline constexpr float MIN_TOLERANCE = 0.001f;

// The work one shape's fills and strokes may give the fill tessellator (a
// stroke is filled as the union of its pieces), whose time grows with the
// square of the edges its sweep meets at once. A fill of more than
// `cell_edges` edges is cut into cells of at most that many (the area filled
// stays the same; only the triangles differ), cutting at most `max_split_depth`
// times; a cell that still holds more than `max_cell_edges` is left out. Once
// `shape_edges` edges of a shape have been tessellated its remaining fills are
// left out, with one log line for the shape.
struct Polyline;
struct GeometrySink;

struct FillLimits {
  std::size_t cell_edges = 1024;
  int max_split_depth = 24;
  std::size_t max_cell_edges = 4096;
  std::size_t shape_edges = 150000;
};

class ShapeTessellator {
public:
  explicit ShapeTessellator(FillLimits limits = {});
  ~ShapeTessellator();
  ShapeTessellator(const ShapeTessellator&) = delete;
  ShapeTessellator& operator=(const ShapeTessellator&) = delete;

  Mesh tessellate_shape_with_scale(const ShapePaths& shape, const BitmapSource& bitmap_source, float scale);

  // The host's check, asked before each path and each cell of a cut fill
  // (short pieces of work, whatever the shape): true stops the shape there,
  // drawn as far as it got, with one log line for the first shape it stops
  // (a host that must stop goes on saying so, and each shape after is left
  // out at once). Unset: nothing is asked.
  void set_interrupt(std::function<bool()> interrupt) {
    interrupt_ = std::move(interrupt);
    stop_logged_ = false;
  }

  struct FillKit;

private:
  enum class PathKind : std::uint8_t { Fill, Stroke };
  // What becomes of contours that cross too often for the fill tessellator:
  // a fill is refused, a stroke's pieces are drawn as they are.
  enum class TooManyCrossings : std::uint8_t { Refuse, DrawPieces };

  void flush_draw(DrawType draw_type);
  // Failure text, or none; a fill left out for the budget is no failure.
  std::optional<std::string> fill_path(std::vector<Polyline> lines, FillRule rule, TooManyCrossings too_many,
                                       GeometrySink& sink);
  std::uint32_t add_gradient(Gradient gradient);
  // Whether the host has stopped the current shape (asked once more if not).
  bool interrupted();

  FillLimits limits_;
  std::size_t edges_left_ = 0;  // of the current shape's budget
  bool budget_spent_ = false;   // some fill of the current shape was left out
  std::function<bool()> interrupt_;
  bool stopped_ = false;  // the host stopped the current shape
  bool stop_logged_ = false;  // since the check was set
  std::unique_ptr<FillKit> fill_kit_;
  std::vector<Draw> draws_;
  std::vector<Gradient> gradients_;
  std::unordered_multimap<std::size_t, std::uint32_t> gradient_index_;
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::optional<std::uint32_t> mask_index_count_;
  PathKind last_kind_ = PathKind::Fill;
};

}  // namespace render::tessellator
