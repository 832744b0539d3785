// Fills, flood fill, scrolling and colour transforms.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"
#include "access.hpp"
#include "render/transform.hpp"

namespace kestrune::bitmap::operations {

namespace {

// The 4-connected fill from `start`. A pixel is given the replacement when it
// is pushed, so it is pushed once at most and the stack never holds more
// entries than the store has pixels.
template <class Index>
render::PixelRegion flood(BitmapData& data, Index start, std::uint32_t target, std::uint32_t replacement) {
  // Width and height are widened to Index here so that the neighbour arithmetic below stays in one
  // type, 32 or 64 bits as flood_fill chose.
  const Index width = data.width();
  const Index height = data.height();
  const std::span<std::uint32_t> pixels = data.pixels_mut();
  render::PixelRegion bounds{static_cast<std::uint32_t>(start % width), static_cast<std::uint32_t>(start / width),
                             static_cast<std::uint32_t>(start % width), static_cast<std::uint32_t>(start / width)};
  std::vector<Index> stack{start};
  // The start is painted before the loop, as visit does for the others, so that no neighbour
  // pushes it again. This needs replacement to differ from target: were they equal, a painted
  // pixel would still match and the loop would never end.
  pixels[start] = replacement;
  const auto visit = [&](Index at) {
    if (pixels[at] != target) return;
    pixels[at] = replacement;
    stack.push_back(at);
  };
  while (!stack.empty()) {
    const Index at = stack.back();
    stack.pop_back();
    const Index x = at % width;
    const Index y = at / width;
    bounds.encompass(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
    // The edge tests stop a step from running into another row or out of the store. At width 4,
    // index 4 is x 0 of row 1, and without the test at - 1 would reach index 3, the far end of row
    // 0.
    if (x > 0) visit(at - 1);
    if (y > 0) visit(at - width);
    if (x + 1 < width) visit(at + 1);
    if (y + 1 < height) visit(at + width);
  }
  return bounds;
}

// An alpha multiplier above 256 also counts as identity when nothing else changes, so
// color_transform then leaves translucent pixels as they are.
bool is_identity(const swf::ColorTransform& t) {
  return t.r_multiply.raw == 256 && t.g_multiply.raw == 256 && t.b_multiply.raw == 256 && t.a_multiply.raw >= 256 &&
         t.r_add == 0 && t.g_add == 0 && t.b_add == 0 && t.a_add == 0;
}

}  // namespace

// Clips the rectangle to the store and writes one precomputed word across each row. A rectangle
// wholly outside returns before access::write is called.
void fill_rect(BitmapContext& context, BitmapDataWrapper target, Rect rect, std::uint32_t colour) {
  render::PixelRegion region = render::PixelRegion::from_rect_clamped(rect.x, rect.y, rect.width, rect.height);
  bool whole = false;
  {
    const auto data = target.read();
    region.clamp(data->width(), data->height());
    // Only a fill of the whole store may drop pending work, since a partial fill leaves pixels
    // whose values must still be resolved.
    whole = region == data->whole();
  }
  if (region.is_empty()) return;
  access::write(
      context, target,
      [&](BitmapData& data) {
        const std::uint32_t word = store_argb(colour, data.transparent());
        const std::span<std::uint32_t> pixels = data.pixels_mut();
        for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
          // The row offset is computed as size_t, because a 32-bit product could wrap in a large
          // store.
          auto* row = pixels.data() + std::size_t{y} * data.width();
          std::fill(row + region.x_min, row + region.x_max, word);
        }
        return std::optional(region);
      },
      whole ? access::Pending::Drop : access::Pending::Resolve);
}

void flood_fill(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y,
                std::uint32_t colour) {
  if (!target.read()->contains(x, y)) return;
  access::write(context, target, [&](BitmapData& data) -> std::optional<render::PixelRegion> {
    const std::uint32_t old_word = data.pixel(x, y);
    const std::uint32_t word = store_argb(colour, data.transparent());
    // Both sides are in stored form, so colours that differ as arguments but store alike end here.
    // The flood relies on this test to terminate.
    if (old_word == word) return std::nullopt;
    const std::uint64_t start = std::uint64_t{y} * data.width() + x;
    // 32-bit indices halve the size of the stack, and they suffice while the pixel count itself
    // fits in 32 bits.
    if (data.pixels().size() <= std::numeric_limits<std::uint32_t>::max()) {
      return flood<std::uint32_t>(data, static_cast<std::uint32_t>(start), old_word, word);
    }
    return flood<std::uint64_t>(data, start, old_word, word);
  });
}

// Moves the content by dx and dy within the store. Pixels that no source lands on keep their old
// values.
void scroll(BitmapContext& context, BitmapDataWrapper target, std::int32_t dx, std::int32_t dy) {
  if (dx == 0 && dy == 0) return;
  {
    const auto data = target.read();
    // Widened first, because the absolute value of -2^31 does not fit in 32 bits. A shift of a
    // full width or height leaves no overlap, so nothing is written.
    if (std::abs(std::int64_t{dx}) >= data->width() || std::abs(std::int64_t{dy}) >= data->height()) return;
  }
  access::write(context, target, [&](BitmapData& data) {
    const std::int64_t width = data.width();
    const std::int64_t height = data.height();
    const std::span<std::uint32_t> pixels = data.pixels_mut();
    // Destination columns with a source inside the store; one memmove per
    // row keeps the copy from reading a pixel it already overwrote, and rows
    // go bottom-up when they move down.
    const std::int64_t x0 = std::max<std::int64_t>(dx, 0);
    // At width 10, dx 3 gives columns 3 to 9, read from 0 to 6; dx -3 gives columns 0 to 6, read
    // from 3 to 9.
    const std::int64_t x1 = std::min<std::int64_t>(width, width + dx);
    const std::int64_t y0 = std::max<std::int64_t>(dy, 0);
    const std::int64_t y1 = std::min<std::int64_t>(height, height + dy);
    const auto copy_row = [&](std::int64_t y) {
      std::uint32_t* to = pixels.data() + y * width + x0;
      const std::uint32_t* from = pixels.data() + (y - dy) * width + (x0 - dx);
      std::memmove(to, from, static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t));
    };
    // With height 3 and dy 1, row 2 takes row 1 and then row 1 takes row 0. Going top-down would
    // spread row 0 into both.
    if (dy > 0) {
      for (std::int64_t y = y1 - 1; y >= y0; --y) copy_row(y);
    } else {
      for (std::int64_t y = y0; y < y1; ++y) copy_row(y);
    }
    return std::optional(data.whole());
  });
}

void color_transform(BitmapContext& context, BitmapDataWrapper target, render::PixelRegion region,
                     const swf::ColorTransform& transform) {
  if (is_identity(transform)) return;
  region.clamp(target.read()->width(), target.read()->height());
  // Compared by hand so that a region whose maximum lies below its minimum also counts as nothing
  // to do.
  if (region.x_max <= region.x_min || region.y_max <= region.y_min) return;
  access::write(context, target, [&](BitmapData& data) {
    const bool transparent = data.transparent();
    for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
      for (std::uint32_t x = region.x_min; x < region.x_max; ++x) {
        // The transform works on straight colours, so each pixel is unpremultiplied first and
        // premultiplied again with its new alpha.
        const Channels p = unpremultiplied_channels(data.pixel(x, y));
        const swf::Color straight{static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                                  static_cast<std::uint8_t>(p.b), static_cast<std::uint8_t>(p.a)};
        const swf::Color c = render::transform_argb(transform, straight);
        // An opaque store keeps alpha 255 whatever alpha the transform yields.
        data.set_pixel_word(x, y, premultiplied_word({c.r, c.g, c.b, c.a}, transparent ? c.a : 255));
      }
    }
    return std::optional(region);
  });
}

}  // namespace kestrune::bitmap::operations
