#pragma once
// Bitmap: a display object showing one BitmapData. A timeline bitmap gets
// fresh data for every instance; scripts may show one BitmapData in several
// Bitmaps, so the data lists the Bitmaps showing it (weakly), for a change of
// its pixels to reach them.
//
// The pixels are a BitmapData store (core/bitmap/bitmap_data.hpp), which
// draws itself.
#include <cstdint>
#include <memory>

#include "common/swf_movie.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "core/display_object/base.hpp"
#include "gc/gc.hpp"
#include "render/bitmap.hpp"
#include "render/command_list.hpp"

namespace kestrune {

struct RenderContext;

// The class bound to a bitmap symbol: none, a subclass of Bitmap, or a subclass of BitmapData.
enum class BitmapClass : std::uint8_t { NoSubclass = 0, Bitmap = 1, BitmapData = 2 };

// The Bitmap kind's own fields. Its pixel size is the node's pixel_width and pixel_height.
struct BitmapDisplayData {
  BitmapDataWrapper bitmap_data;
  BitmapClass bitmap_class = BitmapClass::NoSubclass;
  bool smoothing = true;
  render::PixelSnapping pixel_snapping = render::PixelSnapping::Auto;

  void trace(gc::Tracer& tracer) const { tracer.trace(bitmap_data); }
};

namespace bitmap {

// A Bitmap over a new store made from decoded pixels, smoothing on. Only RGB
// and RGBA bitmaps are accepted; the library's decoders make no other. A
// store too large for memory is left empty (0 x 0).
DisplayObject make(gc::Mutation& mc, std::uint16_t id, const render::Bitmap& decoded,
                   std::shared_ptr<const SwfMovie> movie);
// The store of decoded RGB or RGBA pixels (premultiplied already).
base::Result<BitmapData, NewBitmapError> decoded_bitmap_data(gc::Mutation& mc, const render::Bitmap& decoded);
// A Bitmap showing `data` (listed in its displaying objects), pixel snapping "auto".
DisplayObject make_with_bitmap_data(gc::Mutation& mc, std::uint16_t id, BitmapDataWrapper data, bool smoothing,
                                    std::shared_ptr<const SwfMovie> movie);
// Shows another store: the Bitmap leaves the old store's list, takes the new
// one's size and joins its list; its cached bitmap (and its ancestors') is redrawn.
void set_bitmap_data(gc::Mutation& mc, DisplayObject object, BitmapDataWrapper data);
// A copy made from a prototype shares its data and is listed there too.
void list_copy(gc::Mutation& mc, DisplayObject copy);

void set_smoothing(gc::Mutation& mc, DisplayObject object, bool smoothing);
void set_pixel_snapping(gc::Mutation& mc, DisplayObject object, render::PixelSnapping snapping);

// Culled like a shape, then the data drawn with the Bitmap's smoothing and snapping.
void render_self(DisplayObject object, RenderContext& context);

}  // namespace bitmap
}  // namespace kestrune
