#pragma once
// The two steps that timeline actions share with the movie-clip natives:
// choosing the target clip (SetTarget, SetTarget2) and the script goto by
// number, label or "path:frame" (GotoFrame2, gotoAndPlay, gotoAndStop).
#include <cstdint>

#include "core/avm1/activation.hpp"

namespace kestrune::avm1 {

// The target clip named by a path from the base clip: the base clip for the
// empty path, none (with the warning "SetTarget failed: {} not found") when
// the path names no display object or the base clip has been unloaded. The
// scope chain's target link follows the new target, or the base clip's root
// while the target is empty. Only an error of a path segment's read fails.
Result<void> set_target(Activation& activation, AvmString path);

namespace globals::movie_clip {

// Moves `clip` to a frame, stopped when `stop`. An integral Number is a
// frame number (modulo 2^32, read as signed); any other value is read as
// text "[path:]frame" whose frame part is a number or a label of the clip
// the path names. The scene bias is added, saturating; a result below 1,
// a path that names no movie clip and an unknown label do nothing. Errors of
// the text conversion and of the path's reads are returned.
Result<void> goto_frame(Activation& activation, DisplayHandle clip, Value frame, bool stop, std::uint16_t scene_bias);

}  // namespace globals::movie_clip

}  // namespace kestrune::avm1
