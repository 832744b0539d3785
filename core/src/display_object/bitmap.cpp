#include "core/display_object/bitmap.hpp"

#include <algorithm>
#include <utility>

#include "base/fatal.hpp"
#include "base/log.hpp"
#include "core/display_object/display_object.hpp"

namespace kestrune {

namespace {
constexpr std::string_view LOG_TARGET_BITMAP = "kestrune_core::display_object::bitmap";
}  // namespace

BitmapData::BitmapData(std::uint32_t width, std::uint32_t height, std::vector<swf::Color> pixels, bool transparent)
    : width_(width), height_(height), pixels_(std::move(pixels)), transparent_(transparent) {}

void BitmapData::dispose() {
  disposed_ = true;
  pixels_ = {};
  texture_.reset();
}

void BitmapData::add_display_object(gc::Mutation& mc, DisplayObject bitmap) {
  display_objects_.push_back(bitmap.node.downgrade(mc));
}

void BitmapData::remove_display_object(gc::Mutation& mc, DisplayObject bitmap) {
  std::erase_if(display_objects_, [&](const gc::GcWeak<DisplayObjectNode>& weak) {
    const auto held = weak.upgrade(mc);
    return !held || *held == bitmap.node;
  });
}

void BitmapData::render(RenderContext& context, bool smoothing, render::PixelSnapping pixel_snapping) const {
  if (disposed_ || width_ == 0 || height_ == 0 || texture_failed_) return;
  if (!texture_) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pixels_.size() * 4);
    for (const swf::Color& c : pixels_) bytes.insert(bytes.end(), {c.r, c.g, c.b, c.a});
    auto registered = context.backend.register_bitmap(
        render::Bitmap::make(width_, height_, render::BitmapFormat::Rgba, std::move(bytes)));
    if (!registered) {
      base::log::warn(LOG_TARGET_BITMAP, "Failed to register bitmap of {} x {}: {}", width_, height_,
                      registered.error().message());
      texture_failed_ = true;
      return;
    }
    texture_ = std::move(*registered);
  }
  context.commands.render_bitmap(*texture_, context.transforms.transform(), smoothing, pixel_snapping);
}

namespace bitmap {

DisplayObject make(gc::Mutation& mc, std::uint16_t id, const render::Bitmap& decoded,
                   std::shared_ptr<const SwfMovie> movie) {
  const render::BitmapFormat format = decoded.format();
  if (format != render::BitmapFormat::Rgb && format != render::BitmapFormat::Rgba) {
    base::fatal(
        "internal error: entered unreachable code: Bitmap objects can only be constructed from RGB or RGBA source "
        "bitmaps");
  }
  const gc::Gc<BitmapData> data = mc.make<BitmapData>(decoded.width(), decoded.height(), decoded.as_colors(),
                                                      format == render::BitmapFormat::Rgba);
  mc.add_external_debt(data->pixels().size() * sizeof(swf::Color));
  return make_with_bitmap_data(mc, id, data, true, std::move(movie));
}

DisplayObject make_with_bitmap_data(gc::Mutation& mc, std::uint16_t id, gc::Gc<BitmapData> data, bool smoothing,
                                    std::shared_ptr<const SwfMovie> movie) {
  const DisplayObject object = display_object::make(mc, DisplayObjectKind::Bitmap, std::move(movie));
  auto& node = object.write(mc);
  node.character_id = id;
  node.pixel_width = data->width();
  node.pixel_height = data->height();
  node.bitmap = BitmapDisplayData{data, BitmapClass::NoSubclass, smoothing, render::PixelSnapping::Auto};
  gc::Gc<BitmapData>::write(mc, data).add_display_object(mc, object);
  return object;
}

void set_bitmap_data(gc::Mutation& mc, DisplayObject object, gc::Gc<BitmapData> data) {
  auto& node = object.write(mc);
  if (!node.bitmap) return;
  gc::Gc<BitmapData>::write(mc, node.bitmap->bitmap_data).remove_display_object(mc, object);
  node.pixel_width = data->width();
  node.pixel_height = data->height();
  node.bitmap->bitmap_data = data;
  gc::Gc<BitmapData>::write(mc, data).add_display_object(mc, object);
  display_object::invalidate_cached_bitmap(mc, object);
}

void list_copy(gc::Mutation& mc, DisplayObject copy) {
  const auto& data = copy.get().bitmap;
  if (data) gc::Gc<BitmapData>::write(mc, data->bitmap_data).add_display_object(mc, copy);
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
  if (!node.bitmap || display_object::is_culled(object, context)) return;
  node.bitmap->bitmap_data->render(context, node.bitmap->smoothing, node.bitmap->pixel_snapping);
}

}  // namespace bitmap
}  // namespace kestrune
