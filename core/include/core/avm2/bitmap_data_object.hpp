#pragma once
// BitmapDataObject: the AS3 object of a BitmapData store. It holds the store
// (shared with Bitmaps and fills through its wrapper) and the store records
// it back as its AS3 object.
#include <optional>

#include "core/avm2/object.hpp"
#include "core/bitmap/bitmap_data.hpp"

namespace kestrune::avm2 {

class BitmapDataObjectData final : public ObjectBase {
public:
  BitmapDataObjectData(gc::Gc<Class> cls, gc::Gc<VTable> vtable, std::optional<avm2::Object> proto,
                       std::optional<BitmapDataWrapper> bitmap_data)
      : ObjectBase(cls, vtable, proto), bitmap_data_(bitmap_data) {}
  void trace(gc::Tracer& tracer) const override;
  const std::optional<BitmapDataWrapper>& bitmap_data() const { return bitmap_data_; }

private:
  std::optional<BitmapDataWrapper> bitmap_data_;
};

class BitmapDataObject
    : public TypedObject<ObjectKind::BitmapDataObject, BitmapDataObjectData, BitmapDataObject> {
public:
  using TypedObject::TypedObject;
  // An instance of flash.display.BitmapData around an existing store, made
  // without running the class's constructor, and recorded as the store's AS3
  // object. The store must not be borrowed meanwhile.
  static BitmapDataObject from_bitmap_data(Context& cx, BitmapDataWrapper bitmap_data);
  // The same with another class (a symbol's subclass of BitmapData).
  static BitmapDataObject from_bitmap_data_and_class(Context& cx, BitmapDataWrapper bitmap_data,
                                                     ClassObject class_object);
};

}  // namespace kestrune::avm2
