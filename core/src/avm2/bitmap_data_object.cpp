/*
 * Ties script bitmap objects to the pixel stores they show. The link runs both ways: the object
 * holds the store, and the store is told its object through set_avm2_object, so every path that
 * pairs the two sets both sides. An object either wraps a store that exists already or starts on
 * an empty one from allocate, which attach later replaces.
 */
#include "core/avm2/bitmap_data_object.hpp"

#include <string_view>

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/player_services.hpp"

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

BitmapDataObject BitmapDataObject::allocate(Context& cx, gc::Gc<ClassObjectData> class_object) {
  // A 0 x 0 store takes nothing of the budget, so it is always made.
  auto data = BitmapData::new_filled(cx.mc, 0, 0, false, 0);
  // Disposed at once, so that texture() gives nothing for a fresh object until attach brings in
  // another store.
  data->dispose();
  const BitmapDataWrapper store = BitmapDataWrapper::make(cx.mc, std::move(*data));
  const BitmapDataObject object(ScriptObject::instance_record<BitmapDataObjectData>(cx.mc, class_object, store));
  store.write(cx.mc)->set_avm2_object(Object(object));
  return object;
}

void BitmapDataObject::attach(Context& cx, BitmapDataWrapper store) const {
  store.write(cx.mc)->set_avm2_object(Object(*this));
  BitmapDataObjectData::set_bitmap_data(cx.mc, ptr, store);
}

std::optional<render::BitmapHandle> BitmapDataObject::texture(Context& cx) const {
  const std::optional<BitmapDataWrapper>& store = ptr->bitmap_data();
  render::RenderBackend* backend = cx.player ? cx.player->render_backend() : nullptr;
  // The disposed flag is read before a handle is asked for, so a disposed store gives an empty
  // result without the warning below.
  if (!store || !backend || store->read()->disposed()) return std::nullopt;
  auto handle = store->bitmap_handle(*backend);
  if (!handle) {
    base::log::warn(std::string_view("kestrune_core::avm2::bitmap_data_object"), "BitmapData without a texture: {}",
                    handle.error().message());
    return std::nullopt;
  }
  return std::move(*handle);
}

}  // namespace kestrune::avm2
