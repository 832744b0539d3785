// ShapeTessellator::tessellate_shape_with_scale: paths to draws. Consecutive
// solid paths share one draw; each gradient or bitmap path is a draw of its own;
// a solid draw whose fills are followed by strokes remembers where the fills end,
// for drawing the shape as a mask.
#include <cmath>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "base/log_span.hpp"
#include "geometry.hpp"
#include "render/log_targets.hpp"

namespace render::tessellator {
namespace {

// Gradient and bitmap vertices keep this colour; only a solid fill replaces it.
constexpr std::uint32_t OPAQUE_WHITE = 0xFFFFFFFF;

// Red lands in the lowest byte: r 0x11, g 0x22, b 0x33, a 0x44 packs to 0x44332211.
std::uint32_t pack_color(swf::Color c) {
  return std::uint32_t{c.r} | (std::uint32_t{c.g} << 8) | (std::uint32_t{c.b} << 16) | (std::uint32_t{c.a} << 24);
}

// Picks candidates only; add_gradient still compares them in full. Gradients that compare equal
// must hash equal, or the same gradient would be stored twice.
std::size_t hash_gradient(const Gradient& g) {
  std::size_t h = static_cast<std::size_t>(g.gradient_type) * 31 + static_cast<std::size_t>(g.repeat_mode);
  h = h * 31 + static_cast<std::size_t>(g.interpolation);
  // The cast to 16 unsigned bits keeps a negative focal point from sign-extending across the whole
  // hash.
  h = h * 31 + static_cast<std::uint16_t>(g.focal_point.raw);
  for (const swf::GradientRecord& r : g.records) h = h * 1000003 + (std::size_t{r.ratio} << 32 | pack_color(r.color));
  return h;
}

// The zero test on a determinant lets tiny values through, and dividing by one can overflow to
// infinity. This check catches those matrices after the division.
bool finite_matrix(const TextureMatrix& m) {
  for (float v : m) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

// Maps a vertex (pixels) back through the gradient matrix into the gradient
// square, -16384..16384 twips becoming 0..1. None when the matrix cannot be inverted.
std::optional<TextureMatrix> gradient_uv_matrix(const swf::Matrix& fill) {
  const float a = fill.a.to_f32(), b = fill.b.to_f32(), c = fill.c.to_f32(), d = fill.d.to_f32();
  const float tx = static_cast<float>(fill.tx.value), ty = static_cast<float>(fill.ty.value);
  const float det = a * d - b * c;
  if (det == 0.0f) return std::nullopt;
  // 20 twips to a pixel, over the square's side of 32768 twips.
  const float k = 20.0f / 32768.0f;
  // Columns are stored one after another: u = m[0]*x + m[3]*y + m[6]. The translation is already
  // in twips, so it is divided by 32768 without the factor 20, and 0.5 moves the centre to the
  // middle. With an identity matrix, x = 819.2 pixels is 16384 twips and gives 0.5 + 0.5 = 1.
  const TextureMatrix m = {d * k / det,
                           -b * k / det,
                           0,
                           -c * k / det,
                           a * k / det,
                           0,
                           (c * ty - d * tx) / (det * 32768.0f) + 0.5f,
                           (b * tx - a * ty) / (det * 32768.0f) + 0.5f,
                           1};
  if (!finite_matrix(m)) return std::nullopt;
  return m;
}

// Maps a vertex back through the fill matrix into bitmap pixels, over the bitmap's size.
std::optional<TextureMatrix> bitmap_uv_matrix(const swf::Matrix& fill, BitmapSize size) {
  // The size is a divisor below.
  if (size.width == 0 || size.height == 0) return std::nullopt;
  const float a = fill.a.to_f32(), b = fill.b.to_f32(), c = fill.c.to_f32(), d = fill.d.to_f32();
  const float tx = static_cast<float>(fill.tx.value), ty = static_cast<float>(fill.ty.value);
  const float det = a * d - b * c;
  if (det == 0.0f) return std::nullopt;
  const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  // Same layout as the gradient matrix, with u divided by the width and v by the height. For a = d
  // = 20, no skew and a width of 100, m[0] is 400 / (400 * 100) = 0.01, so x = 50 gives u = 0.5.
  const TextureMatrix m = {d * 20.0f / (det * w),         -b * 20.0f / (det * h),        0,
                           -c * 20.0f / (det * w),        a * 20.0f / (det * h),         0,
                           (c * ty - d * tx) / (det * w), (b * tx - a * ty) / (det * h), 1};
  if (!finite_matrix(m)) return std::nullopt;
  return m;
}

// The fill's matrix is left out on purpose: it travels in the GradientDraw, so fills that differ
// only in placement can share one stored gradient.
Gradient make_gradient(GradientType type, const swf::Gradient& g, swf::Fixed8 focal) {
  return Gradient{type, g.records, g.spread, focal, g.interpolation};
}

LineCap cap_from_bits(std::uint16_t bits) {
  switch (bits) {
    case 1: return LineCap::Butt;  // SWF "none"
    case 2: return LineCap::Square;
    default: return LineCap::Round;
  }
}

// Converts a line style to pixels and stroker options. Width and tolerance arrive already adjusted
// to the display scale.
StrokeOptions stroke_options(const swf::LineStyle& style, float min_width, float tolerance) {
  StrokeOptions options;
  // A line of width 0 at scale 0.5 has a min_width of 2, which is one pixel on screen.
  options.width = std::max(static_cast<float>(style.width.value) / 20.0f, min_width);
  // The shifts must match the positions of the two masks, so that cap_from_bits sees a value from
  // 0 up.
  options.start_cap = cap_from_bits((style.flags & swf::LineStyleFlag::START_CAP_STYLE) >> 6);
  options.end_cap = cap_from_bits((style.flags & swf::LineStyleFlag::END_CAP_STYLE) >> 8);
  options.tolerance = tolerance;
  switch (style.flags & swf::LineStyleFlag::JOIN_STYLE) {
    case swf::LineStyleFlag::BEVEL: options.join = LineJoin::Bevel; break;
    case swf::LineStyleFlag::MITER: {
      const float limit = style.miter_limit.to_f32();
      // A miter's length is never less than the line's width, so a limit below 1 would admit no
      // miter at all; such joins are bevelled.
      options.join = limit >= 1.0f ? LineJoin::Miter : LineJoin::Bevel;
      options.miter_limit = limit;
      break;
    }
    default: options.join = LineJoin::Round; break;
  }
  return options;
}

}  // namespace

// Returns the index of an equal gradient already stored for this shape, or appends the new one.
// Entries are only appended while paths are read, so indices held by earlier draws stay valid.
std::uint32_t ShapeTessellator::add_gradient(Gradient gradient) {
  const std::size_t hash = hash_gradient(gradient);
  const auto [first, last] = gradient_index_.equal_range(hash);
  // Different gradients may share a hash, so each candidate is compared.
  for (auto it = first; it != last; ++it) {
    if (gradients_[it->second] == gradient) return it->second;
  }
  const auto index = static_cast<std::uint32_t>(gradients_.size());
  gradients_.push_back(std::move(gradient));
  gradient_index_.emplace(hash, index);
  return index;
}

// Closes the collected geometry as one draw and starts empty lists. Fewer than three indices make
// no triangle, so nothing is emitted, but the lists and the mask mark are reset all the same.
void ShapeTessellator::flush_draw(DrawType draw_type) {
  if (!vertices_.empty() && indices_.size() > 2) {
    // Without a mark the whole draw counts for the mask.
    const auto count = mask_index_count_.value_or(static_cast<std::uint32_t>(indices_.size()));
    draws_.push_back(Draw{std::move(draw_type), std::move(vertices_), std::move(indices_), count});
  }
  // The lists may have been moved from, so they are assigned afresh before being reused.
  vertices_ = {};
  indices_ = {};
  vertices_.reserve(512);
  indices_.reserve(1024);
  // A mark belongs to one draw. If it survived, the next fill-then-stroke sequence would hit the
  // assertion in tessellate_shape_with_scale.
  mask_index_count_.reset();
}

// Returns a message only when the geometry must be thrown away. Running out of budget or being
// interrupted returns nothing, keeps what was drawn, and is recorded in budget_spent_ or stopped_.
std::optional<std::string> ShapeTessellator::fill_path(std::vector<Polyline> lines, FillRule rule,
                                                      TooManyCrossings too_many, GeometrySink& sink) {
  const std::size_t edges = fill_edge_count(lines);
  const bool whole = edges <= limits_.cell_edges;
  // A fill drawn whole takes its edges from the budget at once: one the budget
  // cannot hold is left out before its crossings are counted.
  if (whole && edges > edges_left_) {
    budget_spent_ = true;
    return std::nullopt;
  }
  // Tested on the full outline, before any filling or splitting.
  if (exceeds_crossing_budget(lines, CrossingBudget{})) {
    if (too_many == TooManyCrossings::DrawPieces) return draw_pieces(lines, sink);
    return "the fill crosses itself too often";
  }
  if (whole) {
    edges_left_ -= edges;
    return fill_polylines(*fill_kit_, lines, rule, sink);
  }
  // Cells are drawn while the budget lasts; the fill is drawn in part after that.
  for (const std::vector<Polyline>& cell : split_fill(std::move(lines), limits_)) {
    // Cells already written stay in the sink.
    if (interrupted()) break;
    const std::size_t cell_edges = fill_edge_count(cell);
    if (cell_edges > limits_.max_cell_edges || cell_edges > edges_left_) {
      budget_spent_ = true;
      // A later cell may still fit: with 100 edges left, one of 150 is skipped and a following one
      // of 80 is drawn.
      continue;
    }
    edges_left_ -= cell_edges;
    // The caller cuts its lists back to where the path began, so cells drawn before the failure go
    // too.
    if (std::optional<std::string> failure = fill_polylines(*fill_kit_, cell, rule, sink)) return failure;
  }
  return std::nullopt;
}

// Latches: after the callback has once said stop, it is not asked again until the next shape.
// Without a callback nothing stops.
bool ShapeTessellator::interrupted() {
  if (!stopped_ && interrupt_ && interrupt_()) stopped_ = true;
  return stopped_;
}

// Walks the paths in order, appending solid ones to the open lists and closing those lists around
// each gradient or bitmap path. Per-shape state is reset first, so one tessellator can serve many
// shapes.
Mesh ShapeTessellator::tessellate_shape_with_scale(const ShapePaths& shape, const BitmapSource& bitmap_source,
                                                   float scale) {
  const base::log::Span span(LOG_TARGET_TESSELLATOR, base::log::Level::Debug, "tessellate_shape_with_scale");
  draws_.clear();
  gradients_.clear();
  gradient_index_.clear();
  vertices_.clear();
  indices_.clear();
  mask_index_count_.reset();
  // A shape that opens with a solid stroke then marks index 0, leaving its mask empty until a fill
  // starts another draw.
  last_kind_ = PathKind::Fill;
  edges_left_ = limits_.shape_edges;
  budget_spent_ = false;
  stopped_ = false;

  // Both follow the pixels on screen; a scale of 0, negative, NaN or infinite is
  // read as 1, and the tolerance never drops below its floor.
  const bool usable_scale = std::isfinite(scale) && std::abs(scale) > 1e-7f;
  // One screen pixel in shape units. The sign is dropped: scales 2 and -2 both give a minimum
  // width of 0.5 and a tolerance of 0.05, before its floor.
  const float min_width = usable_scale ? 1.0f / std::abs(scale) : 1.0f;
  const float tolerance = std::max(usable_scale ? 0.1f / std::abs(scale) : 0.1f, MIN_TOLERANCE);

  for (const DrawPath& path : shape.paths) {
    if (interrupted()) break;
    const bool is_stroke = std::holds_alternative<StrokePath>(path);
    const swf::FillStyle& fill = is_stroke ? std::get<StrokePath>(path).style->fill_style
                                           : *std::get<FillPath>(path).style;
    const std::vector<DrawCommand>& commands = is_stroke ? std::get<StrokePath>(path).commands
                                                         : std::get<FillPath>(path).commands;

    std::optional<DrawType> own_draw;  // gradient and bitmap paths are draws of their own
    std::uint32_t color = OPAQUE_WHITE;
    if (const auto* solid = std::get_if<swf::ColorFill>(&fill)) {
      color = pack_color(solid->color);
      // A fill after strokes needs a new draw, because the mask is a prefix of the index list and
      // must hold fills only up to the mark.
      if (!is_stroke && last_kind_ == PathKind::Stroke) flush_draw(ColorDraw{});
      if (is_stroke && last_kind_ == PathKind::Fill) {
        // A mark is set only when last_kind_ turns to Stroke, and each way back to Fill flushes,
        // which clears it.
        if (mask_index_count_) base::fatal("assertion failed: self.mask_index_count.is_none()");
        mask_index_count_ = static_cast<std::uint32_t>(indices_.size());
      }
    } else if (const auto* bitmap = std::get_if<swf::BitmapFill>(&fill)) {
      const std::optional<BitmapSize> size = bitmap_source.bitmap_size(bitmap->id);
      if (!size) continue;  // unknown bitmap: nothing drawn, nothing ended
      const std::optional<TextureMatrix> matrix = bitmap_uv_matrix(bitmap->matrix, *size);
      if (!matrix) continue;  // no texture coordinates to give
      own_draw = BitmapDraw{*matrix, bitmap->id, bitmap->is_smoothed, bitmap->is_repeating};
      // The open solid draw must come out before this path to keep the painting order. It is
      // flushed only after the checks above, so a skipped bitmap leaves solid paths on both sides
      // in one draw.
      flush_draw(ColorDraw{});
    } else {
      const swf::Gradient* source = nullptr;
      Gradient gradient;
      if (const auto* linear = std::get_if<swf::LinearGradientFill>(&fill)) {
        source = &linear->gradient;
        gradient = make_gradient(GradientType::Linear, *source, {});
      } else if (const auto* radial = std::get_if<swf::RadialGradientFill>(&fill)) {
        source = &radial->gradient;
        gradient = make_gradient(GradientType::Radial, *source, {});
      } else {
        const auto& focal = std::get<swf::FocalGradientFill>(fill);
        source = &focal.gradient;
        gradient = make_gradient(GradientType::Focal, *source, focal.focal_point);
      }
      const std::optional<TextureMatrix> matrix = gradient_uv_matrix(source->matrix);
      if (!matrix) continue;
      // Stored only once the matrix is known to be usable, so a skipped path adds no gradient.
      own_draw = GradientDraw{*matrix, add_gradient(std::move(gradient))};
      flush_draw(ColorDraw{});
    }
    last_kind_ = is_stroke ? PathKind::Stroke : PathKind::Fill;

    // Taken after any flush above, so for a gradient or bitmap path both marks are 0.
    const std::size_t vertex_mark = vertices_.size();
    const std::size_t index_mark = indices_.size();
    GeometrySink sink{vertices_, indices_, color};
    std::optional<std::string> failure;
    if (is_stroke) {
      // The union of the line's pieces, each pixel covered once.
      const auto& stroke = std::get<StrokePath>(path);
      std::vector<Polyline> pieces = stroke_pieces(flatten_path(commands, tolerance, false, stroke.is_closed),
                                                   stroke_options(*stroke.style, min_width, tolerance));
      failure = fill_path(std::move(pieces), FillRule::NonZero, TooManyCrossings::DrawPieces, sink);
    } else {
      // Unlike a stroke's pieces, a fill's outlines depend on each other for their holes, so they
      // cannot be drawn one by one when they cross too often.
      failure = fill_path(flatten_path(commands, tolerance, true, true), std::get<FillPath>(path).winding_rule,
                          TooManyCrossings::Refuse, sink);
    }
    if (failure) {
      base::log::error(LOG_TARGET_TESSELLATOR, "Tessellation failure: {}", *failure);
      // Drops this path's partial output and keeps the solid paths before it.
      vertices_.resize(vertex_mark);
      indices_.resize(index_mark);
      if (own_draw) flush_draw(ColorDraw{});  // the path's lists are empty: no draw
      continue;
    }
    if (own_draw) flush_draw(std::move(*own_draw));
  }

  // Closes the solid paths still open at the end; with empty lists it emits nothing.
  flush_draw(ColorDraw{});
  if (stopped_) {
    if (!stop_logged_)
      base::log::warn(LOG_TARGET_TESSELLATOR, "Tessellation stopped by the host: the shape is drawn in part");
    // Not reset with the other state, so the warning appears once however many shapes are stopped.
    stop_logged_ = true;
  } else if (budget_spent_) {
    base::log::warn(LOG_TARGET_TESSELLATOR,
                    "Tessellation budget of {} edges spent: the shape is drawn in part", limits_.shape_edges);
  }
  Mesh mesh{std::move(draws_), std::move(gradients_)};
  draws_ = {};
  gradients_ = {};
  gradient_index_.clear();
  return mesh;
}

}  // namespace render::tessellator
