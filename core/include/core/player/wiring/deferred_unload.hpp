#pragma once
// AVM1 unloadMovie on a clip still being loaded: the unload runs later, once,
// as a navigator task that takes the player's lock, unloads the clip, gives it
// an empty movie and runs the action queue.
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::movie_clip {

void spawn_deferred_unload(UpdateContext& context, MovieClip clip);

}  // namespace kestrune::movie_clip
