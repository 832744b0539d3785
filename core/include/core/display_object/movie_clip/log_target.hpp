#pragma once
#include <string_view>

namespace kestrune {

// The log target of the timeline.
inline constexpr std::string_view movie_clip_target = "kestrune_core::display_object::movie_clip";

}  // namespace kestrune
