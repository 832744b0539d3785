#pragma once
// The copy of a display object that duplicateMovieClip and the CloneSprite
// action make: a new instance of the same character (or a new empty clip or
// text field for objects that scripts made) in the same AVM1 parent, with
// the source's transforms and clip-event handlers, set up as made by an AVM1
// script. Script properties of the source are not copied.
#include <cstdint>
#include <optional>

#include "core/display_object/display_object.hpp"

namespace kestrune::movie_clip {

// The highest internal depth a script may place an object at (read unsigned,
// so every negative depth is beyond it too).
inline constexpr std::uint32_t max_script_depth = 2130706428;

// The copy at internal `depth` of the source's AVM1 parent, named `name`;
// none when the source has no clip as AVM1 parent, the depth is beyond
// max_script_depth, or the source's character cannot be made again.
std::optional<DisplayObject> clone_display_object(DisplayContext& ctx, DisplayObject source, wstr::WString name,
                                                  std::int32_t depth,
                                                  const std::optional<Avm1ObjectHandle>& init_object);

}  // namespace kestrune::movie_clip
