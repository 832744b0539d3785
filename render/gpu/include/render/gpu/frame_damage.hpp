#pragma once
// Which pixels of the kept frame a new frame changes: the device-pixel boxes of
// the draws that differ between the last frame's record and this one's, grown
// by a margin for anti-aliased edges. Pixels outside them are drawn by equal
// draws in the same order over the same background in both frames, so they are
// equal too.
#include <cstdint>
#include <optional>
#include <vector>

#include "gpu/command_encoder.hpp"
#include "render/frame_record.hpp"
#include "render/gpu/mesh.hpp"
#include "render/gpu/recording_stop.hpp"

namespace render::gpu {

// Pixels added on every side of a changed draw: its edges' coverage reaches
// about one pixel beyond its geometry, snapping moves a bitmap by half of one.
inline constexpr float kDamageMargin = 2.0f;
// More areas than this are joined, the pair that grows least first; each area
// is one more render pass (its clear and resolve) and one more walk of the
// frame's list for the draws that reach it.
inline constexpr std::size_t kMaxDamageAreas = 8;
// Past this many boxes (a frame that changes many draws), they are first
// folded into this many in one pass over them, so that the join costs time in
// proportion to the changed draws.
inline constexpr std::size_t kSweepAreas = 64;
// A changed draw is bounded by bands along its longer side, each about this
// many pixels long and at most this many: its mapped box, cut across, hugs a
// long draw turned aslant far closer than the box around it.
inline constexpr double kDamageBandLength = 32.0;
inline constexpr std::size_t kMaxDamageBands = 16;
// Past this share of the frame, one full redraw costs less than the areas.
inline constexpr double kFullRedrawShare = 0.6;

// The same commands as `list`, nested lists copied too and handles shared, for
// drawing one list more than once. Replayed through the list's own
// operations: a recorded list has its masks balanced and no nested mask
// definition, so the replay records every command again.
CommandList copy_command_list(const CommandList& list);

// The first `count` top-level commands of `list`, copied.
CommandList command_list_start(const CommandList& list, std::size_t count);

// The commands of `list` from its top-level command `first` on that can change
// a pixel of `area` (a scissor): the top-level draws whose box misses it are
// left out, everything else is copied. A stop said on the way ends the copy
// there.
CommandList command_list_within(const CommandList& list, const ::gpu::PixelRect& area, std::size_t first = 0,
                                RecordingStop* stop = nullptr);

// The device-pixel box of what an entry draws; none for an entry that draws
// nothing. The box of a marker or an unknown kind is unbounded.
std::optional<Box> entry_bounds(const FrameRecord::Entry& entry);

// What to redraw of a `width` x `height` frame. None: the whole frame (the
// difference cannot bound the change, or bounding it saves too little). An
// empty list: nothing changed. The changed draws are counted on `stop`; a
// stop said on the way answers none at once.
std::optional<std::vector<::gpu::PixelRect>> damaged_areas(const FrameRecord& before, const FrameRecord& after,
                                                           std::uint32_t width, std::uint32_t height,
                                                           RecordingStop* stop = nullptr);

// How many top-level commands, at most `limit`, both records start with over
// the same background that are the same plain draws (shapes, bitmaps,
// rectangles, lines: no marker, nested list or blend). A plain draw is one
// entry, so these are the entries after the background.
std::size_t common_plain_start(const FrameRecord& a, const FrameRecord& b, std::size_t limit = SIZE_MAX);

// Where the plain draws `first` to `end` (top-level commands of a list that
// starts with plain draws) draw, joined as damaged areas are; none when that
// is most of the frame.
std::optional<std::vector<::gpu::PixelRect>> plain_draw_areas(const FrameRecord& record, std::size_t first,
                                                              std::size_t end, std::uint32_t width,
                                                              std::uint32_t height);

}  // namespace render::gpu
