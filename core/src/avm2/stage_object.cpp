/*
 * Ties a script object to the display object it stands for: the factories store the display object
 * in a new record, and display_object_of reads it back from a script value, giving nothing when
 * the value is no such object.
 */
#include "core/avm2/stage_object.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2 {

void StageObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  // Traced here so the collector can reach the display object through its script object.
  if (display_object_) display_object_->trace(tracer);
}

StageObject StageObject::for_display_object(Context& cx, ClassObject class_object, DisplayObject display_object) {
  return StageObject(ScriptObject::instance_record<StageObjectData>(cx.mc, class_object.ptr, display_object));
}

StageObject StageObject::graphics(Context& cx, DisplayObject display_object) {
  return for_display_object(cx, cx.avm2.classes().graphics, display_object);
}

std::optional<DisplayObject> StageObject::display_object_of(const Value& value) {
  const auto object = from(value);
  if (!object) return std::nullopt;
  return (*object)->display_object();
}

}  // namespace kestrune::avm2
