#pragma once
// The operations on one BitmapData store that read or write its pixels
// directly: single pixels, rectangles, byte arrays and vectors of colours,
// fills, flood fill, the colour-bounds search, the hit tests, scrolling and
// colour transforms. The natives of both script machines convert their
// arguments, check disposal and raise the script errors; these fix what
// happens to the store. Colours are script colours 0xAARRGGBB unless said;
// rectangles (x, y, width, height) are signed and clipped to the store, so no
// operation fails on geometry.
#include <cstdint>
#include <span>
#include <vector>

#include "base/result.hpp"
#include "core/bitmap/bitmap_data.hpp"
#include "swf/types.hpp"

namespace kestrune::bitmap::operations {

// The script errors an operation reports to its native: RangeError #2006
// "The supplied index is out of bounds.", EOFError #2030 "End of file was
// encountered." and Error #1000 "The system is out of memory." (a byte array
// that would grow past the arena's budget).
enum class Error : std::uint8_t { IndexOutOfBounds, EndOfFile, OutOfMemory };

struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const Rect&) const = default;
};

// A byte array's storage as the operations see it: the bytes, the position
// (which may lie beyond the end) and the byte order.
struct ByteStream {
  std::vector<std::uint8_t>& bytes;
  std::size_t& position;
  bool big_endian = true;
};

// The pixel as 0x00RRGGBB (always unpremultiplied) or 0xAARRGGBB; 0 outside.
std::uint32_t get_pixel(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y);
std::uint32_t get_pixel32(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y);
// `colour` in store order (red in the low byte); a transparent store keeps
// the pixel's alpha. Nothing happens outside the store.
void set_pixel(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y,
               std::uint32_t colour);
void set_pixel32(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y,
                 std::uint32_t colour);

void fill_rect(BitmapContext& context, BitmapDataWrapper target, Rect rect, std::uint32_t colour);
// Replaces the 4-connected pixels holding exactly the start pixel's word.
void flood_fill(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y,
                std::uint32_t colour);

// Four bytes per pixel (alpha, red, green, blue when big-endian) at the
// stream's position, row by row; #2006 once the position reaches 2^32 - 4.
// The growth of the array is asked of the budget before any byte is written.
base::Result<void, Error> get_pixels_as_byte_array(BitmapContext& context, BitmapDataWrapper target, Rect rect,
                                                   ByteStream storage);
// Reads four bytes per pixel from the stream's position; #2030 when they run
// out, after storing (and recording) the pixels that were complete.
base::Result<void, Error> set_pixels_from_byte_array(BitmapContext& context, BitmapDataWrapper target, Rect rect,
                                                     ByteStream storage);
std::vector<std::uint32_t> get_vector(BitmapContext& context, BitmapDataWrapper target, Rect rect);
// `region` is already cut to the store; `colours` are script numbers (a
// Number is truncated and wrapped to 32 bits, a non-finite one is 0). Too few
// colours is #2006 and changes nothing.
base::Result<void, Error> set_vector(BitmapContext& context, BitmapDataWrapper target, render::PixelRegion region,
                                     std::span<const double> colours);

// The bounds of the pixels whose premultiplied 0xAARRGGBB value masked equals
// (or, with find_colour false, differs from) the colour's stored form.
Rect color_bounds_rect(BitmapContext& context, BitmapDataWrapper target, bool find_colour, std::uint32_t mask,
                       std::uint32_t colour);
// Whether the pixel's alpha reaches the threshold's low byte (0 counts as 1).
bool hit_test_point(BitmapContext& context, BitmapDataWrapper target, std::uint32_t alpha_threshold, std::int32_t x,
                    std::int32_t y);
// Whether any pixel of the rectangle reaches the threshold (0 is not raised).
bool hit_test_rectangle(BitmapContext& context, BitmapDataWrapper target, std::uint32_t alpha_threshold, Rect rect);
// Whether the two stores, placed at their points, overlap in a pixel that
// reaches both thresholds.
bool hit_test_bitmapdata(BitmapContext& context, BitmapDataWrapper target, std::int32_t x, std::int32_t y,
                         std::uint32_t threshold, BitmapDataWrapper other, std::int32_t other_x,
                         std::int32_t other_y, std::uint32_t other_threshold);

// Moves the pixels by (dx, dy); pixels with no source keep their values.
void scroll(BitmapContext& context, BitmapDataWrapper target, std::int32_t dx, std::int32_t dy);
void color_transform(BitmapContext& context, BitmapDataWrapper target, render::PixelRegion region,
                     const swf::ColorTransform& transform);

}  // namespace kestrune::bitmap::operations
