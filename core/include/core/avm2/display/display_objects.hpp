#pragma once
// The AS3 side of display objects that are not clips: the objects shapes,
// static text and morph shapes of AVM2 movies get in their construct step,
// and the catch-up that brings an object made while a frame runs up to the
// frame's phase.
#include "core/display_object/display_object.hpp"

namespace kestrune::avm2 {

// The construct step of a shape, static text or morph shape: in an AVM2
// movie, an object without an AS3 object gets one (a shape's class is the
// one bound to its symbol, else Shape, and its constructor runs; static
// text and morph shapes get theirs without a constructor), then its
// construction completes. Other kinds and AVM1 movies: nothing.
void construct_avm2_object(DisplayContext& ctx, DisplayObject object);

// For an object of an AVM2 movie made while a frame runs: its enter-frame
// step, then, unless the frame is in its enter phase (read before that
// step), its construct-frame step. Objects of AVM1 movies are left alone.
void catchup_display_object_to_frame(DisplayContext& ctx, DisplayObject object);

}  // namespace kestrune::avm2
