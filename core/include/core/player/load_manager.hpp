#pragma once
// What scripts hand to the loader: a movie fetched into a clip, URL-encoded
// variables fetched into a clip's script object, and the unload of a clip's
// movie. The loading subsystem implements it and installs it in the engine
// hooks; while none is installed, such requests are dropped.
#include "core/display_object/display_object.hpp"
#include "core/player/backend/navigator.hpp"

namespace kestrune {

struct UpdateContext;

class LoadManager {
public:
  virtual ~LoadManager() = default;
  // Each answers the task that runs the load, for the navigator's task pool;
  // an empty task when there is nothing to run.
  virtual LocalTask load_movie_into_clip(UpdateContext& context, DisplayObject clip, Request request) = 0;
  virtual LocalTask load_form_into_clip(UpdateContext& context, DisplayObject clip, Request request) = 0;
  virtual void unload_movie(UpdateContext& context, DisplayObject clip) = 0;
};

}  // namespace kestrune
