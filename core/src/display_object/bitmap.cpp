/*
 * Makes Bitmap display objects from decoded images or existing pixel data, and changes their data,
 * smoothing and snapping. The pixel data keeps a list of the objects showing it, so creating an
 * object, swapping its data and copying it must each update that list. Changes to a live object
 * also drop its cached picture, while setting the same smoothing or snapping again does nothing.
 */
#include "core/display_object/bitmap.hpp"

#include <algorithm>
#include <utility>

#include "base/fatal.hpp"
#include "core/display_object/display_object.hpp"

namespace kestrune {

namespace bitmap {

DisplayObject make(gc::Mutation& mc, std::uint16_t id, const render::Bitmap& decoded,
                   std::shared_ptr<const SwfMovie> movie) {
  const render::BitmapFormat format = decoded.format();
  if (format != render::BitmapFormat::Rgb && format != render::BitmapFormat::Rgba) {
    base::fatal(
        "internal error: entered unreachable code: Bitmap objects can only be constructed from RGB or RGBA source "
        "bitmaps");
  }
  auto data = decoded_bitmap_data(mc, decoded);
  // If the pixels cannot be turned into bitmap data, a 0 by 0 bitmap stands in, so the caller
  // still gets an object.
  if (!data) data = BitmapData::new_filled(mc, 0, 0, format == render::BitmapFormat::Rgba, 0);
  return make_with_bitmap_data(mc, id, BitmapDataWrapper::make(mc, std::move(*data)), true, std::move(movie));
}

base::Result<BitmapData, NewBitmapError> decoded_bitmap_data(gc::Mutation& mc, const render::Bitmap& decoded) {
  return BitmapData::from_pixels(mc, decoded.width(), decoded.height(),
                                 decoded.format() == render::BitmapFormat::Rgba, decoded.collect_pixels_u32(),
                                 BitmapData::SizedBy::Movie);
}

DisplayObject make_with_bitmap_data(gc::Mutation& mc, std::uint16_t id, BitmapDataWrapper data, bool smoothing,
                                    std::shared_ptr<const SwfMovie> movie) {
  const DisplayObject object = display_object::make(mc, DisplayObjectKind::Bitmap, std::move(movie));
  auto& node = object.write(mc);
  node.character_id = id;
  {
    // The read ends with this block, before the same data is opened for writing below. The size is
    // copied to the node because the bounds code measures from there, at 20 twips a pixel: 100
    // pixels give 2000.
    const auto store = data.read();
    node.pixel_width = store->width();
    node.pixel_height = store->height();
  }
  node.bitmap = BitmapDisplayData{data, BitmapClass::NoSubclass, smoothing, render::PixelSnapping::Auto};
  data.write(mc)->add_display_object(mc, object);
  return object;
}

void set_bitmap_data(gc::Mutation& mc, DisplayObject object, BitmapDataWrapper data) {
  auto& node = object.write(mc);
  if (!node.bitmap) return;
  // The object leaves the old data's list before the member is overwritten, as the old data is
  // reached through that member. Passing the data already shown removes and then adds the object
  // again.
  node.bitmap->bitmap_data.write(mc)->remove_display_object(mc, object);
  {
    const auto store = data.read();
    node.pixel_width = store->width();
    node.pixel_height = store->height();
  }
  node.bitmap->bitmap_data = data;
  data.write(mc)->add_display_object(mc, object);
  display_object::invalidate_cached_bitmap(mc, object);
}

// A copied node refers to the same data as its source but is not yet in that data's list; this
// enters it.
void list_copy(gc::Mutation& mc, DisplayObject copy) {
  const auto& data = copy.get().bitmap;
  if (data) data->bitmap_data.write(mc)->add_display_object(mc, copy);
}

void set_smoothing(gc::Mutation& mc, DisplayObject object, bool smoothing) {
  auto& node = object.write(mc);
  if (!node.bitmap || node.bitmap->smoothing == smoothing) return;
  node.bitmap->smoothing = smoothing;
  display_object::invalidate_cached_bitmap(mc, object);
}

void set_pixel_snapping(gc::Mutation& mc, DisplayObject object, render::PixelSnapping snapping) {
  auto& node = object.write(mc);
  if (!node.bitmap || node.bitmap->pixel_snapping == snapping) return;
  node.bitmap->pixel_snapping = snapping;
  display_object::invalidate_cached_bitmap(mc, object);
}

void render_self(DisplayObject object, RenderContext& context) {
  const auto& node = object.get();
  // Objects without data or culled in this context draw nothing.
  if (!node.bitmap || display_object::is_culled(object, context)) return;
  node.bitmap->bitmap_data.render(node.bitmap->smoothing, context, node.bitmap->pixel_snapping);
}

}  // namespace bitmap
}  // namespace kestrune
