#pragma once
// MorphShapeStatic: the shared definition of a morph shape, a start and an end
// shape of the same structure, and the frames interpolated between them at the
// ratios the timeline asked for, each registered with the renderer on its
// first draw.
//
// A ratio is interpolated once while its frame is cached. The cache is bounded:
// at most MAX_FRAMES frames (fewer for large shapes, so that the records kept
// stay within MAX_CACHED_RECORDS), the least recently drawn dropped with its
// render handle. A dropped frame is rebuilt when asked for again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/swf_movie.hpp"
#include "render/backend.hpp"
#include "render/bitmap_source.hpp"
#include "render/handles.hpp"
#include "swf/definitions/morph_shape.hpp"
#include "swf/definitions/shape.hpp"

namespace kestrune {

// The shape at one ratio: version 4, id 0, scaling strokes, both bounds those
// of the interpolated records' geometry.
struct MorphFrame {
  swf::DefineShape shape;
  std::optional<render::ShapeHandle> render_handle;
};

// The frame of two states at a ratio, without caching.
swf::DefineShape interpolate_morph(const swf::MorphShapeState& start, const swf::MorphShapeState& end,
                                   std::uint16_t ratio);

class MorphShapeStatic {
public:
  static constexpr std::size_t MAX_FRAMES = 256;
  static constexpr std::size_t MAX_CACHED_RECORDS = std::size_t{1} << 20;

  MorphShapeStatic(std::uint16_t id, swf::MorphShapeState start, swf::MorphShapeState end,
                   std::shared_ptr<const SwfMovie> movie);
  static MorphShapeStatic from_swf_tag(const swf::DefineMorphShape& tag, std::shared_ptr<const SwfMovie> movie);

  // The frame at the ratio, built when it is not cached, and marked as the most
  // recently drawn. The reference holds until the next call that builds a frame.
  const MorphFrame& frame_at_ratio(std::uint16_t ratio);
  // The frame's shape handle, registered on first need with the library as the
  // bitmap source.
  render::ShapeHandle render_handle(std::uint16_t ratio, render::RenderBackend& backend, render::BitmapSource& library);
  // For hit tests, which never build a new ratio: the cached frame, a dropped
  // one rebuilt, or none (with the warning "Missing ratio for morph shape")
  // for a ratio never built.
  const MorphFrame* built_frame(std::uint16_t ratio);

  std::uint16_t id() const { return id_; }
  const swf::MorphShapeState& start() const { return start_; }
  const swf::MorphShapeState& end() const { return end_; }
  const std::shared_ptr<const SwfMovie>& movie() const { return movie_; }
  std::size_t cached_frames() const { return slots_.size(); }
  // How many frames this definition keeps at most.
  std::size_t frame_capacity() const { return capacity_; }
  bool is_cached(std::uint16_t ratio) const { return index_.contains(ratio); }

private:
  struct Slot {
    std::uint16_t ratio = 0;
    std::uint64_t last_drawn = 0;
    MorphFrame frame;
  };
  Slot& slot_for(std::uint16_t ratio);

  std::uint16_t id_ = 0;
  swf::MorphShapeState start_;
  swf::MorphShapeState end_;
  std::shared_ptr<const SwfMovie> movie_;
  std::size_t capacity_ = MAX_FRAMES;
  std::vector<Slot> slots_;
  std::unordered_map<std::uint16_t, std::uint32_t> index_;
  std::uint64_t clock_ = 0;
  // One bit per ratio, made on the first drop: which ratios were built before.
  std::vector<bool> dropped_;
};

}  // namespace kestrune
