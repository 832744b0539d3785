// The Graphics object of a Shape or a Sprite: made on the first read of
// `graphics` and kept by the class, linked to the same display object.
#include "core/avm2/context.hpp"
#include "core/avm2/globals/graphics.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/system_classes.hpp"

namespace kestrune::avm2::globals::flash::display::graphics_owner {

Result<Value> make_graphics(Context& cx, Value receiver, std::span<const Value>) {
  const auto object = StageObject::display_object_of(receiver);
  if (!object) return Value::null();
  return Value(Object(StageObject::for_display_object(cx, cx.avm2.classes().graphics, *object)));
}

}  // namespace kestrune::avm2::globals::flash::display::graphics_owner
