/*
 * Reads a clip's script drawing, null when it has none, or opens it for editing, which marks the
 * cached bitmaps stale and creates the drawing on first use.
 */
#include "core/display_object/clip_drawing.hpp"

#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune::movie_clip {

const Drawing* drawing(DisplayObject clip) {
  const auto& data = MovieClip::expect(clip).data();
  return data.drawing ? &*data.drawing : nullptr;
}

Drawing& drawing_for_edit(gc::Mutation& mc, DisplayObject clip) {
  display_object::invalidate_cached_bitmap(mc, clip);
  auto& data = MovieClip::expect(clip).data_mut(mc);
  if (!data.drawing) data.drawing.emplace();
  return *data.drawing;
}

}  // namespace kestrune::movie_clip
