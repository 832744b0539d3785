#pragma once
// The AS3 side of display objects that are not clips: the objects shapes,
// static text, morph shapes and bitmaps of AVM2 movies get in their
// construct step, and the AS3 button's object and constructor.
#include "core/display_object/display_object.hpp"

namespace kestrune::avm2 {

// The construct step of a shape, static text or morph shape: in an AVM2
// movie, an object without an AS3 object gets one (a shape's class is the
// one bound to its symbol, else Shape, and its constructor runs; static
// text and morph shapes get theirs without a constructor), then its
// construction completes. Other kinds and AVM1 movies: nothing.
void construct_avm2_object(DisplayContext& ctx, DisplayObject object);

// The AS3 button's object, of the class bound to its symbol (else
// SimpleButton), made without a constructor; then that constructor run,
// a throw reported as uncaught and the button kept.
void allocate_button_object(DisplayContext& ctx, DisplayObject button);
void construct_button_object(DisplayContext& ctx, DisplayObject button);

}  // namespace kestrune::avm2
