#include "core/avm2/bitmap_data_object.hpp"

#include "core/avm2/context.hpp"

namespace kestrune::avm2 {

void BitmapDataObjectData::trace(gc::Tracer& tracer) const {
  ObjectBase::trace(tracer);
  tracer.trace(bitmap_data_);
}

BitmapDataObject BitmapDataObject::from_bitmap_data(Context& cx, BitmapDataWrapper bitmap_data) {
  return from_bitmap_data_and_class(cx, bitmap_data, cx.avm2.classes().bitmap_data);
}

BitmapDataObject BitmapDataObject::from_bitmap_data_and_class(Context& cx, BitmapDataWrapper bitmap_data,
                                                              ClassObject class_object) {
  const BitmapDataObject object(
      ScriptObject::instance_record<BitmapDataObjectData>(cx.mc, class_object.ptr, bitmap_data));
  bitmap_data.write(cx.mc)->set_avm2_object(Object(object));
  return object;
}

}  // namespace kestrune::avm2
