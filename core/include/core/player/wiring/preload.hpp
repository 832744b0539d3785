#pragma once
// The player's side of preloading: a PreloadContext over an update context,
// the root clip's preload of each frame, and the load of a movie that an
// ImportAssets tag imports from, run as a navigator task.
#include <optional>

#include "core/display_object/movie_clip/preload.hpp"
#include "core/player/engine_hooks.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::movie_clip {

// Lives no longer than `context`. Imports load through the context's navigator.
PreloadContext preload_context(UpdateContext& context);

// The clip at depth 0 of the stage, if it is one.
std::optional<MovieClip> root_clip(UpdateContext& context);

// Preloads the root clip with the budget of `limit`; none without a root clip.
std::optional<bool> preload_root(UpdateContext& context, const WorkLimit& limit);

// Sets the player's root preload to preload_root.
void install_preload_hooks(EngineHooks& hooks);

}  // namespace kestrune::movie_clip
