// flash.display::Bitmap natives over the engine's Bitmap display object.
#include "bitmap_data_seam.hpp"
#include "display_object_support.hpp"

#include "base/log.hpp"
#include "core/avm2/bitmap_data_object.hpp"
#include "core/avm2/error_messages.hpp"
#include "core/avm2/globals/display.hpp"
#include "core/display_object/bitmap.hpp"
#include "core/display_object/display_object.hpp"
#include "core/runtime/enum_names.hpp"

namespace kestrune::avm2 {

namespace bitmap_data_seam {

// Links script BitmapData and Bitmap objects to the engine's pixel stores and bitmap display
// objects. The seam functions go from a script value to its store and back, and make stores from
// image symbols, with a disposed empty store standing in where there are no pixels. The Bitmap
// natives resolve their receiver through bitmap_of, read its fields directly and make changes
// through the engine's own setters. A receiver that is not a bitmap is left alone, and the native
// returns a default Value.
std::optional<BitmapDataWrapper> store_of(const Value& value) {
  const auto object = BitmapDataObject::from(value);
  return object ? (*object)->bitmap_data() : std::nullopt;
}

// Gives null when the store has no script object; none is made here.
Value object_of(const BitmapDataWrapper& store) {
  const auto object = Object::from_handle(store.read()->avm2_object());
  return object ? Value(*object) : Value::null();
}

// Can fail in three places: the budget test before decoding, the decoding itself, and the making
// of the store. Each gives nullopt, and the last two also log an error.
std::optional<BitmapDataWrapper> decode_symbol(Context& cx, std::uint16_t id, const BitmapCharacter& image) {
  // A few bytes may declare a huge image: the decoded pixels and the store's
  // copy are asked of the budget before anything is decoded.
  if (!image.fits_budget(id, cx.mc)) return std::nullopt;
  auto decoded = image.decode();
  if (!decoded) {
    base::log::error("kestrune_core::avm2::globals::flash::display::bitmap", "Failed to decode bitmap symbol: {}",
                     decoded.error().message());
    return std::nullopt;
  }
  auto data = BitmapData::from_pixels(cx.mc, decoded->width(), decoded->height(), true, decoded->collect_pixels_u32(),
                                      BitmapData::SizedBy::Movie);
  if (!data) {
    base::log::error("kestrune_core::avm2::globals::flash::display::bitmap",
                     "Bitmap symbol of {} x {} pixels exceeds the pixel budget", decoded->width(), decoded->height());
    return std::nullopt;
  }
  return BitmapDataWrapper::make(cx.mc, std::move(*data));
}

// Gives the caller a store in any case: a symbol that cannot be decoded yields the disposed empty
// one, and no script object is made for it here.
BitmapDataWrapper from_symbol(Context& cx, std::uint16_t id, const BitmapCharacter& image) {
  const auto store = decode_symbol(cx, id, image);
  if (!store) return empty(cx.mc);
  BitmapDataObject::from_bitmap_data(cx, *store);
  return *store;
}

BitmapDataWrapper empty(gc::Mutation& mc) {
  // A 0 x 0 store takes nothing of the budget, so it is always made.
  auto data = BitmapData::new_filled(mc, 0, 0, false, 0);
  // Disposed before it is wrapped, so the store is already in that state when a caller first sees
  // it.
  data->dispose();
  return BitmapDataWrapper::make(mc, std::move(*data));
}

}  // namespace bitmap_data_seam

namespace globals::flash::display::bitmap {

namespace {

using display_natives::arg;

// The kind test is what allows bitmap_data to follow the bitmap pointer without checking it, so a
// native must come through here first.
std::optional<DisplayObject> bitmap_of(const Value& receiver) {
  const auto object = StageObject::display_object_of(receiver);
  if (!object || object->kind != DisplayObjectKind::Bitmap) return std::nullopt;
  return object;
}

const BitmapDisplayData& bitmap_data(DisplayObject object) { return *object.get().bitmap; }

// A script name of pixel snapping (null reads "null", which no name is).
Result<render::PixelSnapping> pixel_snapping_arg(Context& cx, const Value& value) {
  const AvmString name = OSTREL_TRY(value.coerce_to_string(cx));
  const auto snapping = enum_names::PixelSnapping::from_name(name.as_wstr());
  if (!snapping) return std::unexpected(error_messages::make_error_2008(cx, "pixelSnapping"));
  return *snapping;
}

}  // namespace

Result<Value> get_bitmap_data(Context&, Value receiver, std::span<const Value>) {
  const auto object = bitmap_of(receiver);
  if (!object) return Value();
  return bitmap_data_seam::object_of(bitmap_data(*object).bitmap_data);
}

Result<Value> set_bitmap_data(Context& cx, Value receiver, std::span<const Value> args) {
  const auto object = bitmap_of(receiver);
  if (!object) return Value();
  const auto store = bitmap_data_seam::store_of(arg(args, 0));
  // Null, or a value without a store, detaches the old pixels by putting a new empty store in
  // their place. init differs: there a missing store leaves the current one untouched.
  kestrune::bitmap::set_bitmap_data(cx.mc, *object, store ? *store : bitmap_data_seam::empty(cx.mc));
  return Value();
}

Result<Value> get_pixel_snapping(Context& cx, Value receiver, std::span<const Value>) {
  const auto object = bitmap_of(receiver);
  if (!object) return Value();
  return Value(AvmString::new_utf8(cx.mc, enum_names::PixelSnapping::name(bitmap_data(*object).pixel_snapping)));
}

Result<Value> set_pixel_snapping(Context& cx, Value receiver, std::span<const Value> args) {
  const auto object = bitmap_of(receiver);
  if (!object) return Value();
  // A name that is not known returns error 2008 before the setter runs, so the old snapping stays.
  // With a receiver that is not a bitmap the name is never looked at.
  kestrune::bitmap::set_pixel_snapping(cx.mc, *object, OSTREL_TRY(pixel_snapping_arg(cx, arg(args, 0))));
  return Value();
}

Result<Value> get_smoothing(Context&, Value receiver, std::span<const Value>) {
  const auto object = bitmap_of(receiver);
  if (!object) return Value();
  return Value(bitmap_data(*object).smoothing);
}

Result<Value> set_smoothing(Context& cx, Value receiver, std::span<const Value> args) {
  const auto object = bitmap_of(receiver);
  // Conversion to boolean cannot fail, so no error path is needed here.
  if (object) kestrune::bitmap::set_smoothing(cx.mc, *object, arg(args, 0).coerce_to_boolean());
  return Value();
}

// The constructor's three values: the data (none keeps the allocator's),
// then smoothing and snapping, all checked before anything changes.
Result<Value> init(Context& cx, Value receiver, std::span<const Value> args) {
  const auto store = bitmap_data_seam::store_of(arg(args, 0));
  // Converted ahead of the receiver test, so a bad name is an error here even when the receiver is
  // not a bitmap. It also has to precede the setters below, or a failure would leave the bitmap
  // half changed.
  const render::PixelSnapping snapping = OSTREL_TRY(pixel_snapping_arg(cx, arg(args, 1)));
  const auto object = bitmap_of(receiver);
  if (!object) return Value();
  if (store) kestrune::bitmap::set_bitmap_data(cx.mc, *object, *store);
  // The script passes snapping as the second argument and smoothing as the third, but smoothing is
  // applied first.
  kestrune::bitmap::set_smoothing(cx.mc, *object, arg(args, 2).coerce_to_boolean());
  kestrune::bitmap::set_pixel_snapping(cx.mc, *object, snapping);
  return Value();
}

}  // namespace globals::flash::display::bitmap

}  // namespace kestrune::avm2
