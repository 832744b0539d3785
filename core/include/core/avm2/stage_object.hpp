#pragma once
// StageObject: the AS3 object of a display object (a clip, a sprite, a
// shape, the stage). It holds the display object it stands for; the display
// object holds it back in its own script-object slot.
#include <optional>

#include "core/avm2/object.hpp"
#include "core/display_object/base.hpp"

namespace kestrune::avm2 {

class StageObjectData final : public ObjectBase {
public:
  StageObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                  std::optional<DisplayObject> display_object)
      : ObjectBase(cls, vtable, proto), display_object_(display_object) {}
  void trace(gc::Tracer& tracer) const override;
  const std::optional<DisplayObject>& display_object() const { return display_object_; }

private:
  std::optional<DisplayObject> display_object_;
};

class StageObject : public TypedObject<ObjectKind::StageObject, StageObjectData, StageObject> {
public:
  using TypedObject::TypedObject;
  // An instance of `class_object` linked to the display object; no
  // constructor runs.
  static StageObject for_display_object(Context& cx, ClassObject class_object, DisplayObject display_object);
  // A new flash.display::Graphics object drawing into the object's drawing.
  static StageObject graphics(Context& cx, DisplayObject display_object);
  // The display object behind an AS3 object, if it is one's.
  static std::optional<DisplayObject> display_object_of(const Value& value);
};

}  // namespace kestrune::avm2
