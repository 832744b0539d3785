#pragma once
// The display object behind an AS3 flash.display::Loader: a plain container
// for the content the loader loaded (a movie's root clip or an image). It
// draws nothing of its own; its bounds, hit test, frame steps and unload are
// the container's, over its children.
#include <memory>

#include "common/swf_movie.hpp"
#include "core/display_object/display_object.hpp"

namespace kestrune::loader_display {

// A new empty loader display of `movie` (the movie whose script made it),
// placed by script and on the list of objects outside the display list, so
// that it takes part in the frame steps while it is referenced.
DisplayObject empty(DisplayContext& ctx, std::shared_ptr<const SwfMovie> movie);

}  // namespace kestrune::loader_display
