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
  // The store the object holds from now on (init's new store).
  static void set_bitmap_data(gc::Mutation& mc, gc::Gc<BitmapDataObjectData> self, BitmapDataWrapper store) {
    gc::Gc<BitmapDataObjectData>::write(mc, self).bitmap_data_ = store;
  }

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
  // What the class's allocator makes: an instance holding a 0 x 0 opaque
  // disposed store, recorded as its object, until init replaces the store.
  static BitmapDataObject allocate(Context& cx, gc::Gc<ClassObjectData> class_object);
  // Makes `store` the object's store and the object the store's object.
  void attach(Context& cx, BitmapDataWrapper store) const;
  // The store's texture on the player's render backend, registered or
  // brought up to date with the CPU pixels first, for the consumers that
  // keep only a handle (bitmap fills, displacement maps). None without a
  // backend, for a disposed store, or when the backend refuses the store
  // (logged).
  std::optional<render::BitmapHandle> texture(Context& cx) const;
};

}  // namespace kestrune::avm2
