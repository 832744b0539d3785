#pragma once
// The timeline half of an AVM1 clip's frame step, for players whose AVM1
// side installs no frame step of its own: a clip that plays runs one frame.
#include "core/display_object/display_object.hpp"

namespace kestrune::movie_clip {

// Timelines placed inside timelines deeper than this are refused.
inline constexpr std::uint32_t max_timeline_nesting = 256;

void run_avm1_timeline(DisplayContext& ctx, DisplayObject clip);

}  // namespace kestrune::movie_clip
