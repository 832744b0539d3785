#pragma once
// The AVM1 frame step of one clip of the execution list (the display
// hook's default), and the limits on timelines placed inside timelines.
#include "core/display_object/display_object.hpp"

namespace kestrune::movie_clip {

// Timelines placed inside timelines deeper than this are refused.
inline constexpr std::uint32_t max_timeline_nesting = 256;
// Clips one timeline placement may make inside it while their first frames
// run (a sprite that places itself twice would otherwise double each level).
inline constexpr std::uint32_t max_nested_placements = 10000;

void run_avm1_timeline(DisplayContext& ctx, DisplayObject clip);

}  // namespace kestrune::movie_clip
