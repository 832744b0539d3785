#pragma once
// What scripts hand to the loader: a movie fetched into a clip, URL-encoded
// variables fetched into a clip's script object, and the unload of a clip's
// movie. The loading subsystem implements it and installs it in the engine
// hooks; while none is installed, such requests are dropped.
#include <optional>

#include "core/avm1/object.hpp"
#include "core/display_object/display_object.hpp"
#include "core/runtime/backend/navigator.hpp"

namespace kestrune {

struct UpdateContext;

class LoadManager {
public:
  virtual ~LoadManager() = default;
  // Each answers the task that runs the load, for the navigator's task pool;
  // an empty task when there is nothing to run.
  // `broadcaster`: the MovieClipLoader of an AVM1 load, which the load's
  // events are sent to, and the clip in whose name they run; none for
  // loads that fire no events (loadMovie, getURL).
  struct Avm1Broadcaster {
    avm1::Object loader;
    DisplayObject caller_clip;
  };
  virtual LocalTask load_movie_into_clip(UpdateContext& context, DisplayObject clip, Request request,
                                         std::optional<Avm1Broadcaster> broadcaster) = 0;
  virtual LocalTask load_form_into_clip(UpdateContext& context, DisplayObject clip, Request request) = 0;
  virtual void unload_movie(UpdateContext& context, DisplayObject clip) = 0;
};

}  // namespace kestrune
