#pragma once
// Bitmap: a display object showing one BitmapData. A timeline bitmap gets
// fresh data for every instance; scripts may show one BitmapData in several
// Bitmaps, so the data lists the Bitmaps showing it (weakly), for a change of
// its pixels to reach them.
//
// BitmapData here is the narrow record a Bitmap needs to show pixels: the
// pixels, their size, transparency, the disposed flag, the list of displaying
// objects and the backend texture made on first draw.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "common/swf_movie.hpp"
#include "core/display_object/base.hpp"
#include "gc/gc.hpp"
#include "render/bitmap.hpp"
#include "render/command_list.hpp"
#include "render/handles.hpp"
#include "swf/types.hpp"

namespace kestrune {

struct RenderContext;
struct DisplayContext;

class BitmapData final : public gc::Object {
public:
  BitmapData(std::uint32_t width, std::uint32_t height, std::vector<swf::Color> pixels, bool transparent);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  bool transparent() const { return transparent_; }
  bool disposed() const { return disposed_; }
  const std::vector<swf::Color>& pixels() const { return pixels_; }
  const std::vector<gc::GcWeak<DisplayObjectNode>>& display_objects() const { return display_objects_; }

  // Frees the pixels and the texture; the data draws nothing from then on.
  void dispose();

  void add_display_object(gc::Mutation& mc, DisplayObject bitmap);
  // Removes every entry of this Bitmap (and entries whose Bitmap is gone).
  void remove_display_object(gc::Mutation& mc, DisplayObject bitmap);

  // Draws the pixels under the context's current transform. Disposed or empty
  // data pushes nothing, so no texture without pixels reaches the backend. The
  // texture is registered on the first draw; a backend that refuses it is
  // named in one warning and the data draws nothing from then on.
  void render(RenderContext& context, bool smoothing, render::PixelSnapping pixel_snapping) const;
  bool has_texture() const { return texture_.has_value(); }

  // The pixels count against the memory budget for as long as they live.
  void trace(gc::Tracer& tracer) const override {
    tracer.count_external(gc::allocator_size(pixels_.capacity() * sizeof(swf::Color)));
  }

private:
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::vector<swf::Color> pixels_;
  bool transparent_ = false;
  bool disposed_ = false;
  std::vector<gc::GcWeak<DisplayObjectNode>> display_objects_;
  mutable std::optional<render::BitmapHandle> texture_;
  mutable bool texture_failed_ = false;
};

// The class bound to a bitmap symbol: none, a subclass of Bitmap, or a subclass of BitmapData.
enum class BitmapClass : std::uint8_t { NoSubclass = 0, Bitmap = 1, BitmapData = 2 };

// The Bitmap kind's own fields. Its pixel size is the node's pixel_width and pixel_height.
struct BitmapDisplayData {
  gc::Gc<BitmapData> bitmap_data;
  BitmapClass bitmap_class = BitmapClass::NoSubclass;
  bool smoothing = true;
  render::PixelSnapping pixel_snapping = render::PixelSnapping::Auto;

  void trace(gc::Tracer& tracer) const { tracer.trace(bitmap_data); }
};

namespace bitmap {

// A Bitmap over new data made from decoded pixels, smoothing on. Only RGB and
// RGBA bitmaps are accepted; the library's decoders make no other.
DisplayObject make(gc::Mutation& mc, std::uint16_t id, const render::Bitmap& decoded,
                   std::shared_ptr<const SwfMovie> movie);
// A Bitmap showing `data` (listed in its displaying objects), pixel snapping "auto".
DisplayObject make_with_bitmap_data(gc::Mutation& mc, std::uint16_t id, gc::Gc<BitmapData> data, bool smoothing,
                                    std::shared_ptr<const SwfMovie> movie);
// Shows other data: the Bitmap leaves the old data's list and joins the new one's.
void set_bitmap_data(gc::Mutation& mc, DisplayObject object, gc::Gc<BitmapData> data);
// A copy made from a prototype shares its data and is listed there too.
void list_copy(gc::Mutation& mc, DisplayObject copy);

void set_smoothing(gc::Mutation& mc, DisplayObject object, bool smoothing);
void set_pixel_snapping(gc::Mutation& mc, DisplayObject object, render::PixelSnapping snapping);

// Culled like a shape, then the data drawn with the Bitmap's smoothing and snapping.
void render_self(DisplayObject object, RenderContext& context);

}  // namespace bitmap
}  // namespace kestrune
