// ShapePaths::from_swf_shape: an SWF shape's edge records into fill and stroke
// paths. Each fill style's edges are joined into as few sub-paths as they allow,
// fill 0's edges reversed, since they run the other way around their area.
#include "render/shape_paths.hpp"

#include <algorithm>

#include "base/fatal.hpp"
#include "render/numeric.hpp"

namespace render {
namespace {

// One point of a segment. Segments start and end on anchors, so same_position can ignore
// is_control when two ends are matched.
struct PathPoint {
  swf::Point point;
  bool is_control = false;
  bool same_position(const PathPoint& other) const { return point == other.point; }
};

using Segment = std::vector<PathPoint>;

swf::Point advance(swf::Point pen, swf::PointDelta delta) {
  return swf::Point{wrapping_add(pen.x, delta.dx), wrapping_add(pen.y, delta.dy)};
}

// Collects the points drawn under one style. The list always opens with the pen position, so fewer
// than two points means that no edge was added.
struct SegmentBuilder {
  Segment points;
  std::uint32_t style = 0;  // 1-based; 0: none

  void restart(swf::Point pen) {
    points.clear();
    points.push_back(PathPoint{pen, false});
  }
};

// Needs a non-empty segment with an anchor after each control point. The points P0, control C, P1,
// P2 become a move to P0, a curve through C to P1 and a line to P2.
std::vector<DrawCommand> segment_commands(const Segment& segment) {
  std::vector<DrawCommand> commands;
  commands.reserve(segment.size());
  commands.emplace_back(MoveTo{segment.front().point});
  for (std::size_t i = 1; i < segment.size(); ++i) {
    if (segment[i].is_control) {
      if (i + 1 >= segment.size()) base::fatal("Bezier without endpoint");
      commands.emplace_back(QuadraticCurveTo{segment[i].point, segment[i + 1].point});
      ++i;
    } else {
      commands.emplace_back(LineTo{segment[i].point});
    }
  }
  return commands;
}

// Adds a new segment to a style's list, joined to segments it continues or that
// continue it (each kind of join used at most once).
void join_segment(std::vector<Segment>& list, Segment segment) {
  bool end_join = true;    // an existing segment ends where the new one begins
  bool start_join = true;  // the new one ends where an existing one begins
  std::size_t i = 0;
  // A join removes list[i] by moving the last segment into its place, so i stays put and the moved
  // segment is examined next. Adding [B, C] to {[A, B], [C, D]} first gives [A, B, C], then [A, B,
  // C, D] as a single segment.
  while (i < list.size() && (end_join || start_join)) {
    Segment& other = list[i];
    if (end_join && other.back().same_position(segment.front())) {
      Segment joined = std::move(other);
      // Skipping the first point avoids repeating the position that both segments share.
      joined.insert(joined.end(), segment.begin() + 1, segment.end());
      segment = std::move(joined);
      end_join = false;
    } else if (start_join && segment.back().same_position(other.front())) {
      segment.insert(segment.end(), other.begin() + 1, other.end());
      start_join = false;
    } else {
      ++i;
      continue;
    }
    list[i] = std::move(list.back());
    list.pop_back();
  }
  list.push_back(std::move(segment));
}

// Walks the records with one pen that feeds three builders: two fills and a line. Style changes
// and moves flush the builders into per-style lists, and flush_layer turns those lists into paths.
// The paths point at the shape's own style arrays, so the shape must outlive them.
class ShapeConverter {
public:
  explicit ShapeConverter(const swf::DefineShape& shape)
      : winding_(shape.flags & swf::ShapeFlag::NON_ZERO_WINDING_RULE ? FillRule::NonZero : FillRule::EvenOdd) {
    set_styles(shape.styles);
    for (SegmentBuilder* b : {&fill0_, &fill1_, &line_}) b->restart(pen_);
    out_.reserve(512);
  }

  std::vector<DrawPath> convert(const swf::DefineShape& shape) {
    for (const swf::ShapeRecord& record : shape.shape_records) {
      if (const auto* edge = std::get_if<swf::StraightEdge>(&record)) {
        pen_ = advance(pen_, edge->delta);
        visit(pen_, false);
      } else if (const auto* curve = std::get_if<swf::CurvedEdge>(&record)) {
        pen_ = advance(pen_, curve->control_delta);
        // The control point goes in before its anchor, the order that segment_commands reads.
        visit(pen_, true);
        pen_ = advance(pen_, curve->anchor_delta);
        visit(pen_, false);
      } else {
        style_change(*std::get<swf::StyleChange>(record));
      }
    }
    flush_layer();
    return std::move(out_);
  }

private:
  // Discards segments gathered under the old styles, so flush_layer has to run first.
  void set_styles(const swf::ShapeStyles& styles) {
    styles_ = &styles;
    fill_segments_.assign(styles.fill_styles.size(), {});
    line_segments_.assign(styles.line_styles.size(), {});
  }

  void visit(swf::Point p, bool is_control) {
    for (SegmentBuilder* b : {&fill0_, &fill1_, &line_}) {
      if (b->style != 0) b->points.push_back(PathPoint{p, is_control});
    }
  }

  void style_change(const swf::StyleChangeData& change) {
    if (change.move_to) {
      // The pen moves before the flush because flushing restarts the builders at pen_. The points
      // already collected are not affected.
      pen_ = *change.move_to;
      flush_segments();
    }
    if (change.new_styles) {
      // The old layer must be emitted while styles_ still refers to its own lists.
      flush_layer();
      set_styles(*change.new_styles);
    }
    if (change.fill_style_1) {
      flush_fill(fill1_, false);
      // Indexes are 1-based: with two fills, 2 picks the second, while 3 is past the end and
      // becomes 0, no fill.
      fill1_.style = *change.fill_style_1 <= styles_->fill_styles.size() ? *change.fill_style_1 : 0;
    }
    if (change.fill_style_0) {
      flush_fill(fill0_, true);
      fill0_.style = *change.fill_style_0 <= styles_->fill_styles.size() ? *change.fill_style_0 : 0;
    }
    if (change.line_style) {
      flush_line();
      line_.style = *change.line_style <= styles_->line_styles.size() ? *change.line_style : 0;
    }
  }

  void flush_fill(SegmentBuilder& builder, bool reverse) {
    // A style kept across a new style list may point past it: nothing to fill.
    if (builder.style != 0 && builder.style <= fill_segments_.size() && builder.points.size() >= 2) {
      Segment segment = std::move(builder.points);
      if (reverse) reverse_segment(segment);
      join_segment(fill_segments_[builder.style - 1], std::move(segment));
    }
    // Runs even when nothing was stored, so the next run starts at the current pen.
    builder.restart(pen_);
  }

  // Reversal keeps each control point between its two anchors.
  static void reverse_segment(Segment& segment) { std::reverse(segment.begin(), segment.end()); }

  // Unlike fills, line runs are not joined: each flushed run stays a separate stroke in drawing
  // order.
  void flush_line() {
    if (line_.style != 0 && line_.style <= line_segments_.size() && line_.points.size() >= 2)
      line_segments_[line_.style - 1].push_back(line_.points);
    line_.restart(pen_);
  }

  void flush_segments() {
    flush_fill(fill1_, false);
    flush_fill(fill0_, true);
    flush_line();
  }

  // Emits the layer's fills in style order, then its strokes, and empties both lists. An unused
  // style produces no path.
  void flush_layer() {
    flush_segments();
    for (std::size_t i = 0; i < fill_segments_.size(); ++i) {
      std::vector<Segment>& segments = fill_segments_[i];
      if (segments.empty()) continue;
      FillPath path{&styles_->fill_styles[i], {}, winding_};
      for (const Segment& segment : segments) {
        std::vector<DrawCommand> commands = segment_commands(segment);
        path.commands.insert(path.commands.end(), commands.begin(), commands.end());
      }
      out_.emplace_back(std::move(path));
      segments.clear();
    }
    for (std::size_t i = 0; i < line_segments_.size(); ++i) {
      for (const Segment& segment : line_segments_[i]) {
        if (segment.size() <= 1) continue;
        // The flag is true when the stroke ends where it began.
        out_.emplace_back(StrokePath{&styles_->line_styles[i], segment.front().same_position(segment.back()),
                                     segment_commands(segment)});
      }
      line_segments_[i].clear();
    }
  }

  FillRule winding_;
  // Not owned: refers to the shape's styles or to those inside a style change record.
  const swf::ShapeStyles* styles_ = nullptr;
  std::vector<std::vector<Segment>> fill_segments_;
  std::vector<std::vector<Segment>> line_segments_;
  SegmentBuilder fill0_, fill1_, line_;
  swf::Point pen_{};
  std::vector<DrawPath> out_;
};

}  // namespace

std::optional<FillRule> fill_rule_from_name(std::string_view name) {
  if (name == "evenOdd") return FillRule::EvenOdd;
  if (name == "nonZero") return FillRule::NonZero;
  return std::nullopt;
}

// The result keeps pointers into shape's styles, so a temporary shape would leave them dangling.
ShapePaths ShapePaths::from_swf_shape(const swf::DefineShape& shape) {
  ShapePaths paths;
  paths.id = shape.id;
  paths.shape_bounds = shape.shape_bounds;
  paths.edge_bounds = shape.edge_bounds;
  paths.paths = ShapeConverter(shape).convert(shape);
  return paths;
}

}  // namespace render
