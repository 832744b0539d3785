#pragma once
// Drawing: the vector picture a script builds with the Graphics API (fills,
// strokes, moves, lines and curves), and the glyph and text drawings of the
// text engine. It keeps finished paths in drawing order, the fill and stroke
// being drawn now, the strokes that wait for the open fill to be committed so
// that they land above it, the bitmaps its bitmap fills use, and its running
// bounds. It registers itself with the render backend as one shape, once per
// change.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "render/backend.hpp"
#include "render/bitmap_source.hpp"
#include "render/command_list.hpp"
#include "render/handles.hpp"
#include "render/matrix.hpp"
#include "render/shape_paths.hpp"
#include "render/transform.hpp"
#include "swf/definitions/shape.hpp"
#include "swf/types.hpp"

namespace kestrune {

using render::DrawCommand;
using render::FillRule;

struct DrawingFill {
  swf::FillStyle style;
  FillRule rule = FillRule::EvenOdd;
  std::vector<DrawCommand> commands;
};

struct DrawingLine {
  swf::LineStyle style;
  std::vector<DrawCommand> commands;
  bool is_closed = false;
};

using DrawingPath = std::variant<DrawingFill, DrawingLine>;

// A bitmap a bitmap fill refers to by its index in the drawing's list.
struct DrawingBitmap {
  render::BitmapHandle handle;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class Drawing final : public render::BitmapSource {
public:
  // Beyond this many stored commands a drawing takes no more: a script that
  // draws every frame without clearing would otherwise grow it without end.
  static constexpr std::size_t MAX_COMMANDS = std::size_t{1} << 20;

  Drawing() = default;
  // Copies every path and style; bitmaps and the registered shape are shared.
  Drawing clone() const { return *this; }

  // beginFill and its relatives with a style; endFill without one.
  void start_fill(std::optional<swf::FillStyle> fill, std::optional<FillRule> rule = std::nullopt);
  // Begins the current fill again (or no fill) under `rule`, or under the
  // default rule for none; the open fill path is committed first.
  void set_fill_rule(std::optional<FillRule> rule);
  // lineStyle; none ends stroking.
  void set_line_style(std::optional<swf::LineStyle> style);
  // lineGradientStyle and lineBitmapStyle: nothing without a current line.
  void set_line_fill_style(swf::FillStyle fill);
  void push_command(const DrawCommand& command);
  // Back to the subpath's start with a line, when the pen is elsewhere.
  void close_fill_path();
  // Appends a bitmap for bitmap fills; its index is the fill's id. None once
  // every 16-bit id is taken.
  std::optional<std::uint16_t> add_bitmap(DrawingBitmap bitmap);
  // Removes every path, the open fill and stroke, the pending strokes and the
  // bitmaps; bounds, cursor and fill start back to a new drawing's. The
  // default winding rule stays.
  void clear();
  // Whether the point (twips, in the drawing's space) lies in a fill by its
  // winding rule or on a stroke by its width; the stage-to-drawing matrix sets
  // the width of hairlines. While both a fill and a stroke are open, the
  // segment that would close the fill counts as part of the stroke.
  bool hit_test(swf::Point point, const render::Matrix& stage_to_drawing) const;

  // The shape registered with the backend, built on first need after a change.
  render::ShapeHandle render_handle(render::RenderBackend& backend) const;
  // Draws the drawing under the transform; nothing while it is empty.
  void render(render::RenderBackend& backend, render::CommandList& commands, const render::Transform& transform) const;
  // The shape as the backend receives it (styles borrowed from this drawing).
  render::ShapePaths shape_paths() const;

  std::optional<render::BitmapSize> bitmap_size(std::uint16_t id) const override;
  std::optional<render::BitmapHandle> bitmap_handle(std::uint16_t id, render::RenderBackend& backend) override;

  bool is_empty() const { return is_empty_; }
  const swf::Rectangle& shape_bounds() const { return shape_bounds_; }
  const swf::Rectangle& edge_bounds() const { return edge_bounds_; }
  const std::vector<DrawingPath>& paths() const { return paths_; }
  const std::optional<DrawingFill>& current_fill() const { return current_fill_; }
  const std::optional<DrawingLine>& current_line() const { return current_line_; }
  const std::vector<DrawingLine>& pending_lines() const { return pending_lines_; }
  const std::vector<DrawingBitmap>& bitmaps() const { return bitmaps_; }
  swf::Point cursor() const { return cursor_; }
  swf::Point fill_start() const { return fill_start_; }
  FillRule default_winding_rule() const { return default_winding_rule_; }
  void set_default_winding_rule(FillRule rule) { default_winding_rule_ = rule; }
  bool has_render_handle() const { return render_handle_.has_value(); }
  std::size_t command_count() const { return command_count_; }

private:
  void changed();
  // False, with one warning per drawing, once the drawing is full.
  bool has_room(std::size_t commands);
  void append(std::vector<DrawCommand>& commands, const DrawCommand& command);
  DrawingLine restart_line(const swf::LineStyle& style);
  bool pen_at_start() const { return cursor_ == fill_start_; }

  mutable std::optional<render::ShapeHandle> render_handle_;
  mutable bool registering_ = false;
  swf::Rectangle shape_bounds_ = render::invalid_rectangle();
  swf::Rectangle edge_bounds_ = render::invalid_rectangle();
  std::vector<DrawingPath> paths_;
  std::vector<DrawingBitmap> bitmaps_;
  std::optional<DrawingFill> current_fill_;
  std::optional<DrawingLine> current_line_;
  std::vector<DrawingLine> pending_lines_;
  swf::Point cursor_;
  swf::Point fill_start_;
  FillRule default_winding_rule_ = FillRule::EvenOdd;
  bool is_empty_ = true;
  std::size_t command_count_ = 0;
  bool warned_full_ = false;
};

// Grows a rectangle by a path step from `from` with stroke width `width`: the
// point spread by half the width (truncated) on each side for moves and lines,
// the curve's bounds for curves. An invalid rectangle becomes the step's own.
swf::Rectangle grow_bounds(const swf::Rectangle& rect, swf::Point from, const DrawCommand& command, swf::Twips width);
// The end point of a step: the point of a move or line, the anchor of a curve.
swf::Point end_point(const DrawCommand& command);

}  // namespace kestrune
