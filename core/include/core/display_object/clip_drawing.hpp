#pragma once
// A clip's vector drawing as the drawing APIs of both machines reach it.
#include "core/display_object/display_object.hpp"
#include "core/drawing/drawing.hpp"

namespace kestrune::movie_clip {

// The clip's drawing; none when it never drew.
const Drawing* drawing(DisplayObject clip);
// The clip's drawing for writing, made empty on first use. The clip's and its
// ancestors' cached bitmaps go stale first.
Drawing& drawing_for_edit(gc::Mutation& mc, DisplayObject clip);

}  // namespace kestrune::movie_clip
