// The per-kind shape test: the point in stage twips against what the object draws.
#include "core/display_object/display_object.hpp"

namespace kestrune::display_object {

bool hit_test_shape(DisplayObject object, swf::Point point, std::uint8_t options) {
  switch (object.kind) {
    case DisplayObjectKind::Graphic:
      return graphic::hit_test_shape(object, point, options);
    case DisplayObjectKind::MorphShape:
      return morph_shape::hit_test_shape(object, point, options);
    case DisplayObjectKind::Stage:
    case DisplayObjectKind::Bitmap:
    case DisplayObjectKind::EditText:
    case DisplayObjectKind::Video:
    case DisplayObjectKind::LoaderDisplay:
      return hit_test_bounds(object, point, options);
    default:
      // Clips, buttons and text answer with their own tests where they are built.
      return false;
  }
}

}  // namespace kestrune::display_object
