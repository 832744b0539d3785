/*
 * Records drawing steps as command lists and turns them into hit tests, bounds and a renderable
 * shape. Each step goes to the open fill and the open line alike; style and fill changes end those
 * lists and move them to the finished paths, a line waiting behind its fill if one is open. The
 * cursor and the fill's start point are shared by all of this and decide what is closed and where
 * a new list begins. Changes drop the cached render handle, and the next render registers the
 * shape again.
 */
#include "core/drawing/drawing.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/drawing/log_targets.hpp"
#include "render/shape_utils.hpp"

namespace kestrune {
namespace {

// The most commands one drawing call can store: a closing line in the fill and
// the stroke, then the step itself in both.
constexpr std::size_t MOST_COMMANDS_PER_CALL = 4;

// The sum is taken in 64 bits and then clamped, so 2147483640 plus 20 gives 2147483647 instead of
// overflowing.
std::int32_t saturating_offset(std::int32_t value, std::int64_t offset) {
  const std::int64_t sum = static_cast<std::int64_t>(value) + offset;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

bool is_invalid(const swf::Rectangle& rect) { return rect.x_min.value == render::INVALID_TWIPS; }

// An invalid rectangle counts as empty: the other one is returned untouched, so the marker value
// never enters the min and max.
swf::Rectangle unite(const swf::Rectangle& a, const swf::Rectangle& b) {
  if (is_invalid(b)) return a;
  if (is_invalid(a)) return b;
  return swf::Rectangle{std::min(a.x_min, b.x_min), std::max(a.x_max, b.x_max), std::min(a.y_min, b.y_min),
                        std::max(a.y_max, b.y_max)};
}

// A negative width (from a script) spreads nothing rather than turning the rectangle inside out.
swf::Rectangle point_bounds(swf::Point p, swf::Twips width) {
  // Integer halving drops an odd twip: a width of 5 spreads 2 to each side.
  const std::int64_t half = std::max(0, width.value / 2);
  return swf::Rectangle{swf::Twips(saturating_offset(p.x.value, -half)), swf::Twips(saturating_offset(p.x.value, half)),
                        swf::Twips(saturating_offset(p.y.value, -half)),
                        swf::Twips(saturating_offset(p.y.value, half))};
}

// Borrows the drawing's bitmaps for shape registration, which wants a mutable
// source while rendering only reads the drawing.
class BitmapLookup final : public render::BitmapSource {
public:
  explicit BitmapLookup(const std::vector<DrawingBitmap>& bitmaps) : bitmaps_(bitmaps) {}
  std::optional<render::BitmapSize> bitmap_size(std::uint16_t id) const override {
    if (id >= bitmaps_.size()) return std::nullopt;
    return render::BitmapSize{bitmaps_[id].width, bitmaps_[id].height};
  }
  std::optional<render::BitmapHandle> bitmap_handle(std::uint16_t id, render::RenderBackend&) override {
    // A bitmap whose texture is not known yet draws as no bitmap.
    if (id >= bitmaps_.size() || !bitmaps_[id].handle) return std::nullopt;
    return bitmaps_[id].handle;
  }

private:
  // Held by reference, so a lookup must not outlive the vector it was made from; the methods below
  // build one for the length of a single call.
  const std::vector<DrawingBitmap>& bitmaps_;
};

}  // namespace

swf::Point end_point(const DrawCommand& command) {
  return std::visit(
      [](const auto& c) -> swf::Point {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, render::MoveTo> || std::is_same_v<T, render::LineTo>) {
          return c.point;
        } else {
          return c.anchor;
        }
      },
      command);
}

// `from` matters only to the curves, whose extent depends on where they start. A move or line adds
// just its own point, so the caller must already have added the start of a line.
swf::Rectangle grow_bounds(const swf::Rectangle& rect, swf::Point from, const DrawCommand& command, swf::Twips width) {
  return std::visit(
      [&](const auto& c) -> swf::Rectangle {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, render::MoveTo> || std::is_same_v<T, render::LineTo>) {
          return unite(rect, point_bounds(c.point, width));
        } else if constexpr (std::is_same_v<T, render::QuadraticCurveTo>) {
          return unite(rect, render::shape_utils::quadratic_curve_bounds(from, width, c.control, c.anchor));
        } else {
          return unite(rect, render::shape_utils::cubic_curve_bounds(from, width, c.control_a, c.control_b, c.anchor));
        }
      },
      command);
}

void Drawing::changed() {
  is_empty_ = false;
  render_handle_.reset();
}

// Callers ask for the most they could append, not for what they will append, so with three places
// left even a single line is refused. That lets the later appends go unchecked. The warning is
// logged once, until clear() resets the flag.
bool Drawing::has_room(std::size_t commands) {
  if (command_count_ + commands <= MAX_COMMANDS) return true;
  if (!warned_full_) {
    warned_full_ = true;
    base::log::warn(LOG_TARGET_DRAWING, "Drawing holds {} commands; further drawing is ignored until it is cleared",
                    command_count_);
  }
  return false;
}

// The count covers all lists together, finished ones included, so a command stored without passing
// through here would escape the limit.
void Drawing::append(std::vector<DrawCommand>& commands, const DrawCommand& command) {
  commands.push_back(command);
  ++command_count_;
}

// The list opens with a move to the cursor so that it stands on its own, without the commands of
// the line before it.
DrawingLine Drawing::restart_line(const swf::LineStyle& style) {
  DrawingLine line{style, {}, false};
  append(line.commands, render::MoveTo{cursor_});
  return line;
}

// Adds the closing line to the open fill and also to the open line, so the outline is stroked
// along the closing edge too. The cursor stays where it was: after drawing to (50, 50) from a
// start at (0, 0), a fill started next begins at (50, 50). Without an open fill nothing is closed.
void Drawing::close_fill_path() {
  if (!current_fill_ || pen_at_start()) return;
  const DrawCommand close = render::LineTo{fill_start_};
  append(current_fill_->commands, close);
  if (current_line_) append(current_line_->commands, close);
  changed();
}

void Drawing::push_command(const DrawCommand& command) {
  if (!has_room(MOST_COMMANDS_PER_CALL)) return;
  changed();
  const bool is_move = std::holds_alternative<render::MoveTo>(command);
  if (is_move) {
    // The old path must be closed before fill_start_ is overwritten, or the closing line would run
    // to the new start.
    close_fill_path();
    fill_start_ = std::get<render::MoveTo>(command).point;
  }
  if (current_fill_) append(current_fill_->commands, command);
  if (current_line_) append(current_line_->commands, command);
  if (!is_move) {
    const swf::Twips width = current_line_ ? current_line_->style.width : swf::Twips(0);
    // A move alone does not grow the bounds; its point is added when the first step leaves it.
    // With a width of 40, a move to (100, 100) and a line to (300, 100) give shape bounds of x 80
    // to 320 and y 80 to 120, while the edge bounds, which ignore the width, are x 100 to 300 and
    // y 100 to 100.
    if (pen_at_start()) {
      shape_bounds_ = grow_bounds(shape_bounds_, cursor_, render::MoveTo{cursor_}, width);
      edge_bounds_ = grow_bounds(edge_bounds_, cursor_, render::MoveTo{cursor_}, swf::Twips(0));
    }
    shape_bounds_ = grow_bounds(shape_bounds_, cursor_, command, width);
    edge_bounds_ = grow_bounds(edge_bounds_, cursor_, command, swf::Twips(0));
  }
  // Updated last, since the bounds above need the point the step started from.
  cursor_ = end_point(command);
}

void Drawing::set_line_style(std::optional<swf::LineStyle> style) {
  if (!has_room(MOST_COMMANDS_PER_CALL)) return;
  changed();
  if (current_line_) {
    DrawingLine line = std::move(*current_line_);
    current_line_.reset();
    // Settled now, because the cursor may move on before the line reaches the finished paths.
    line.is_closed = pen_at_start();
    // While a fill is open its lines wait, so that start_fill can list the fill first and its
    // strokes after it.
    if (current_fill_) {
      pending_lines_.push_back(std::move(line));
    } else {
      paths_.emplace_back(std::move(line));
    }
  }
  if (style) current_line_ = restart_line(*style);
}

// Ends the current line and continues from the cursor with the new fill, keeping width and the
// other settings. Without a current line it does nothing. The style is copied first because
// set_line_style moves the line away.
void Drawing::set_line_fill_style(swf::FillStyle fill) {
  if (!current_line_) return;
  swf::LineStyle style = current_line_->style;
  const bool solid = std::holds_alternative<swf::ColorFill>(fill);
  style.fill_style = std::move(fill);
  // HAS_FILL has to agree with the kind of fill: cleared for a plain colour, set for anything
  // else.
  if (solid) {
    style.flags = static_cast<std::uint16_t>(style.flags & ~swf::LineStyleFlag::HAS_FILL);
  } else {
    style.flags = static_cast<std::uint16_t>(style.flags | swf::LineStyleFlag::HAS_FILL);
  }
  set_line_style(std::move(style));
}

// Ends the open fill and lists it, then the lines that waited for it, then the current line, which
// carries on in a new list with the same style. At most four commands are added: two for closing,
// one to restart the line and one to open the fill. An empty `fill` only ends the old one.
void Drawing::start_fill(std::optional<swf::FillStyle> fill, std::optional<FillRule> rule) {
  if (!has_room(MOST_COMMANDS_PER_CALL)) return;
  changed();
  close_fill_path();
  if (current_fill_) {
    paths_.emplace_back(std::move(*current_fill_));
    current_fill_.reset();
  }
  for (DrawingLine& line : pending_lines_) paths_.emplace_back(std::move(line));
  pending_lines_.clear();
  if (current_line_) {
    DrawingLine line = std::move(*current_line_);
    line.is_closed = pen_at_start();
    // The style is read here, before the next statement moves the line away.
    current_line_ = restart_line(line.style);
    paths_.emplace_back(std::move(line));
  }
  if (fill) {
    current_fill_ = DrawingFill{std::move(*fill), rule.value_or(default_winding_rule_), {}};
    append(current_fill_->commands, render::MoveTo{cursor_});
  }
  // Set last, because closing the fill and judging is_closed above both rely on the old start.
  fill_start_ = cursor_;
}

// Restarts the same fill style under another rule, so what was drawn so far keeps its old rule. An
// empty rule selects the default one. The finished paths are flushed even when no fill is open.
void Drawing::set_fill_rule(std::optional<FillRule> rule) {
  std::optional<swf::FillStyle> style;
  if (current_fill_) style = current_fill_->style;
  start_fill(std::move(style), rule);
}

std::optional<std::uint16_t> Drawing::add_bitmap(DrawingBitmap bitmap) {
  // Ids are 16-bit indexes into the vector, so 65536 bitmaps fit, with ids 0 to 65535.
  if (bitmaps_.size() > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  bitmaps_.push_back(std::move(bitmap));
  changed();
  return static_cast<std::uint16_t>(bitmaps_.size() - 1);
}

// Only the default winding rule survives; the paths, bitmaps, command count and cached handle are
// replaced by those of a fresh drawing.
void Drawing::clear() {
  const FillRule rule = default_winding_rule_;
  *this = Drawing();
  default_winding_rule_ = rule;
}

bool Drawing::hit_test(swf::Point point, const render::Matrix& stage_to_drawing) const {
  using render::shape_utils::draw_command_fill_hit_test;
  using render::shape_utils::draw_command_stroke_hit_test;
  const auto fill_hit = [&](const DrawingFill& fill) {
    return draw_command_fill_hit_test(fill.commands, fill.rule, point);
  };
  const auto line_hit = [&](const DrawingLine& line) {
    return draw_command_stroke_hit_test(line.commands, line.style.width, point, stage_to_drawing);
  };
  for (const DrawingPath& path : paths_) {
    const bool hit = std::visit(
        [&](const auto& p) {
          if constexpr (std::is_same_v<std::decay_t<decltype(p)>, DrawingFill>) {
            return fill_hit(p);
          } else {
            return line_hit(p);
          }
        },
        path);
    if (hit) return true;
  }
  if (current_fill_ && fill_hit(*current_fill_)) return true;
  for (const DrawingLine& line : pending_lines_) {
    if (line_hit(line)) return true;
  }
  if (current_line_ && line_hit(*current_line_)) return true;
  // The open fill's closing edge is not stored yet, so it is tested here as a stroke of its own
  // from the cursor back to the start.
  if (current_fill_ && current_line_ && !pen_at_start()) {
    const DrawCommand closing[] = {render::MoveTo{cursor_}, render::LineTo{fill_start_}};
    return draw_command_stroke_hit_test(closing, current_line_->style.width, point, stage_to_drawing);
  }
  return false;
}

// The result points at styles inside this drawing, so it must be used before the drawing changes
// or goes away. Open paths follow the finished ones in the order start_fill would list them: fill,
// waiting lines, current line. The closing lines go into the returned strokes only; the drawing
// stays as it is.
render::ShapePaths Drawing::shape_paths() const {
  render::ShapePaths shape;
  shape.id = 0;
  shape.shape_bounds = shape_bounds_;
  shape.edge_bounds = edge_bounds_;
  shape.paths.reserve(paths_.size() + pending_lines_.size() + 2);
  auto fill_path = [](const DrawingFill& fill) { return render::FillPath{&fill.style, fill.commands, fill.rule}; };
  for (const DrawingPath& path : paths_) {
    if (const auto* fill = std::get_if<DrawingFill>(&path)) {
      shape.paths.emplace_back(fill_path(*fill));
    } else {
      const auto& line = std::get<DrawingLine>(path);
      shape.paths.emplace_back(render::StrokePath{&line.style, line.is_closed, line.commands});
    }
  }
  if (current_fill_) shape.paths.emplace_back(fill_path(*current_fill_));
  // Strokes still open are shown closed back to the fill's start while a fill is open.
  auto open_stroke = [&](const DrawingLine& line) {
    render::StrokePath stroke{&line.style, pen_at_start(), line.commands};
    if (current_fill_) {
      stroke.commands.push_back(render::LineTo{fill_start_});
      stroke.is_closed = true;
    }
    return stroke;
  };
  for (const DrawingLine& line : pending_lines_) shape.paths.emplace_back(open_stroke(line));
  if (current_line_) shape.paths.emplace_back(open_stroke(*current_line_));
  return shape;
}

// Registers the shape on first use and keeps the handle until changed() drops it. The flag turns a
// call that comes back here during registration into a fatal error rather than endless recursion.
render::ShapeHandle Drawing::render_handle(render::RenderBackend& backend) const {
  if (render_handle_) return *render_handle_;
  if (registering_) base::fatal("reentrant init");
  registering_ = true;
  BitmapLookup bitmaps(bitmaps_);
  render::ShapeHandle handle = backend.register_shape(shape_paths(), bitmaps);
  registering_ = false;
  render_handle_ = handle;
  return handle;
}

void Drawing::render(render::RenderBackend& backend, render::CommandList& commands,
                     const render::Transform& transform) const {
  if (is_empty_) return;
  commands.render_shape(render_handle(backend), transform);
}

std::optional<render::BitmapSize> Drawing::bitmap_size(std::uint16_t id) const {
  return BitmapLookup(bitmaps_).bitmap_size(id);
}

std::optional<render::BitmapHandle> Drawing::bitmap_handle(std::uint16_t id, render::RenderBackend& backend) {
  return BitmapLookup(bitmaps_).bitmap_handle(id, backend);
}

}  // namespace kestrune
