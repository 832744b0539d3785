#include "core/display_object/display_object.hpp"

namespace kestrune::display_object {

void render_self(DisplayObject object, RenderContext& context) {
  switch (object.kind) {
    case DisplayObjectKind::Graphic:
      graphic::render_self(object, context);
      return;
    case DisplayObjectKind::MorphShape:
      morph_shape::render_self(object, context);
      return;
    case DisplayObjectKind::Bitmap:
      bitmap::render_self(object, context);
      return;
    default:
      // Containers, buttons and text draw through their own arms where they are built; a video draws nothing here.
      return;
  }
}

}  // namespace kestrune::display_object
