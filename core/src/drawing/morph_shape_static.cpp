/*
 * Builds the in-between shapes of a morph on demand and keeps the recently used ones in a bounded
 * cache keyed by ratio. Lookups go through slot_for, which returns a cached frame or interpolates
 * one, evicting the least recently used when full. The slots hold the frames, index_ maps a ratio
 * to its slot, and dropped_ remembers evicted ratios so that built_frame can tell them from ratios
 * never built.
 */
#include "core/drawing/morph_shape_static.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/log.hpp"
#include "core/drawing/log_targets.hpp"
#include "core/drawing/morph_lerp.hpp"
#include "render/shape_paths.hpp"
#include "render/shape_utils.hpp"

namespace kestrune {

swf::DefineShape interpolate_morph(const swf::MorphShapeState& start, const swf::MorphShapeState& end,
                                   std::uint16_t ratio) {
  const MorphWeights weights = MorphWeights::at_ratio(ratio);
  swf::DefineShape shape;
  shape.version = 4;
  shape.id = 0;
  shape.flags = swf::ShapeFlag::HAS_SCALING_STROKES;
  shape.styles.fill_styles = lerp_fills(start.fill_styles, end.fill_styles, weights);
  shape.styles.line_styles = lerp_line_styles(start.line_styles, end.line_styles, weights);
  shape.shape_records = lerp_records(start.shape_records, end.shape_records, weights);
  // Bounds come from the blended records, so this has to follow lerp_records.
  shape.shape_bounds = render::shape_utils::calculate_shape_bounds(shape.shape_records);
  shape.edge_bounds = shape.shape_bounds;
  return shape;
}

MorphShapeStatic::MorphShapeStatic(std::uint16_t id, swf::MorphShapeState start, swf::MorphShapeState end,
                                   std::shared_ptr<const SwfMovie> movie)
    : id_(id), start_(std::move(start)), end_(std::move(end)), movie_(std::move(movie)) {
  // Minimum plus maximum is the sum of both lengths, an upper limit on what lerp_records can emit.
  // The floor of 1 avoids dividing by zero when both are empty.
  const std::size_t records_per_frame = std::max<std::size_t>(
      1, std::min(start_.shape_records.size(), end_.shape_records.size()) +
             std::max(start_.shape_records.size(), end_.shape_records.size()));
  // At least one slot is kept, so slot_for has something to evict even for a huge shape.
  capacity_ = std::clamp<std::size_t>(MAX_CACHED_RECORDS / records_per_frame, 1, MAX_FRAMES);
  // The vector never grows past this, so a returned frame reference stays valid until its own slot
  // is reused.
  slots_.reserve(capacity_);
}

MorphShapeStatic MorphShapeStatic::from_swf_tag(const swf::DefineMorphShape& tag,
                                                std::shared_ptr<const SwfMovie> movie) {
  return MorphShapeStatic(tag.id, tag.start, tag.end, std::move(movie));
}

MorphShapeStatic::Slot& MorphShapeStatic::slot_for(std::uint16_t ratio) {
  ++clock_;
  if (const auto found = index_.find(ratio); found != index_.end()) {
    Slot& slot = slots_[found->second];
    slot.last_drawn = clock_;
    return slot;
  }
  MorphFrame frame{interpolate_morph(start_, end_, ratio), std::nullopt};
  std::uint32_t position = 0;
  if (slots_.size() < capacity_) {
    position = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(Slot{ratio, clock_, std::move(frame)});
  } else {
    const auto oldest = std::min_element(slots_.begin(), slots_.end(),
                                         [](const Slot& a, const Slot& b) { return a.last_drawn < b.last_drawn; });
    position = static_cast<std::uint32_t>(oldest - slots_.begin());
    if (dropped_.empty()) dropped_.resize(std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1);
    // The old ratio is still needed here, so both steps come before the slot is overwritten.
    dropped_[oldest->ratio] = true;
    index_.erase(oldest->ratio);
    *oldest = Slot{ratio, clock_, std::move(frame)};
  }
  index_.emplace(ratio, position);
  return slots_[position];
}

const MorphFrame& MorphShapeStatic::frame_at_ratio(std::uint16_t ratio) { return slot_for(ratio).frame; }

render::ShapeHandle MorphShapeStatic::render_handle(std::uint16_t ratio, render::RenderBackend& backend,
                                                    render::BitmapSource& library) {
  MorphFrame& frame = slot_for(ratio).frame;
  // Registered once per cached frame. Eviction discards the handle with the frame, so a ratio that
  // returns is registered again.
  if (!frame.render_handle) {
    frame.render_handle = backend.register_shape(render::ShapePaths::from_swf_shape(frame.shape), library);
  }
  return *frame.render_handle;
}

// Does not build a ratio that was never asked for: that gives a warning and null. An evicted one
// is rebuilt, which can evict another frame.
const MorphFrame* MorphShapeStatic::built_frame(std::uint16_t ratio) {
  if (const auto found = index_.find(ratio); found != index_.end()) return &slots_[found->second].frame;
  if (!dropped_.empty() && dropped_[ratio]) return &frame_at_ratio(ratio);
  base::log::warn(LOG_TARGET_MORPH_SHAPE, "Missing ratio for morph shape");
  return nullptr;
}

}  // namespace kestrune
