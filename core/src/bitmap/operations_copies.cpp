// Copies of pixels between stores: plain, blended, and through an alpha store.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "access.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"
#include "paired_regions.hpp"

namespace kestrune::bitmap::operations {

namespace {

// A stored colour byte unpremultiplied by its alpha in double precision,
// halves away from zero.
std::uint32_t unpremultiply_exact(std::uint32_t channel, std::uint32_t alpha) {
  // Alpha 0 would divide by zero below, and such a pixel has no colour to recover.
  if (alpha == 0) return 0;
  // Channel 50 at alpha 200 gives 63.75, rounded to 64. A channel larger than its alpha would pass
  // 255, as 200 at alpha 100 gives 510, hence the clamp.
  return static_cast<std::uint32_t>(std::clamp(std::round(channel / (alpha / 255.0)), 0.0, 255.0));
}

// The pixels of one axis that copy_pixels_with_alpha_source visits: offsets c
// in [0, extent) whose destination, source and (when `alpha_size` is given)
// alpha pixels lie inside their stores. Worked in 64 bits.
struct Span {
  // Offsets from `first` up to but not including `end`. An `end` at or below `first` means nothing
  // is visited, and the loops need no further test.
  std::int64_t first = 0;
  std::int64_t end = 0;
};
Span visited(std::int64_t extent, std::int64_t point, std::int64_t destination_size, std::int64_t origin,
             std::int64_t source_size, std::int64_t alpha_origin, std::optional<std::int64_t> alpha_size) {
  // Each store cuts the range at both ends. With extent 10, point -3, a destination of 5 and a
  // source of 100 from origin 0, the range is 3 to 8, so offsets 3 to 7 land on destination pixels
  // 0 to 4.
  Span span{std::max({std::int64_t{0}, -point, -origin}),
            std::min({extent, destination_size - point, source_size - origin})};
  if (alpha_size) {
    span.first = std::max(span.first, -alpha_origin);
    span.end = std::min(span.end, *alpha_size - alpha_origin);
  }
  return span;
}

}  // namespace

// Both regions must already be cut to their stores and matched to each other, as paired::clamp
// leaves them, because no clipping is done here.
void copy_pixels_core(BitmapContext& context, BitmapDataWrapper source, BitmapDataWrapper destination,
                      render::PixelRegion source_region, render::PixelRegion destination_region, bool blend) {
  if (destination_region.is_empty()) return;
  const bool same = source == destination;
  // Blending an opaque source gives the same pixels as a plain copy, so it is turned off, which
  // lets the shortcuts below apply.
  blend = blend && source.read()->transparent();
  // Copying a region onto itself changes nothing, and returning here also spares the store from
  // being marked as changed.
  if (same && !blend && source_region == destination_region) return;
  // Regions holds the destination first, the reverse of this function's parameters. Both have one
  // type, so a swap would still compile.
  const paired::Regions regions{destination_region, source_region};
  access::write_from(
      context, destination,
      [&](BitmapData& to, const BitmapData& from) {
        const bool transparent = to.transparent();
        // Words can be moved as one block only if both stores are wholly covered, equal in size,
        // and the destination can take them unaltered: a transparent one takes any word, an opaque
        // one only words from an opaque source.
        if (!same && !blend && source_region == from.whole() && destination_region == to.whole() &&
            from.whole() == to.whole() && (transparent || !from.transparent())) {
          std::ranges::copy(from.pixels(), to.pixels_mut().begin());
          return std::optional(destination_region);
        }
        // An opaque destination of a transparent source keeps the colour bytes
        // and forces alpha to 255. Left to right, so that a copy within one
        // store reads what it wrote.
        const std::uint32_t opaque = transparent || !from.transparent() ? 0 : 0xFF000000u;
        paired::for_each_row(to, from, regions, [&](std::uint32_t* out, const std::uint32_t* in, std::uint32_t n) {
          for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t word = in[i];
            out[i] = blend ? source_over(word, out[i], transparent) : word | opaque;
          }
        });
        return std::optional(destination_region);
      },
      access::Source{source, source_region});
}

void copy_pixels(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source, Rect rect,
                 Point point, bool merge_alpha) {
  const paired::Regions regions = paired::clamp(destination, source, rect, point);
  if (regions.is_empty()) return;
  // A transparent source is always composited onto an opaque destination, even without
  // merge_alpha, so see-through pixels let the old colour show.
  const bool blend = merge_alpha || (source.read()->transparent() && !destination.read()->transparent());
  copy_pixels_core(context, source, destination, regions.source, regions.destination, blend);
}

void copy_pixels_with_alpha_source(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source,
                                   Rect rect, Point point, BitmapDataWrapper alpha, Point alpha_point,
                                   bool merge_alpha) {
  // With the alpha store equal to the source at the same origin, each pixel would have its alpha
  // multiplied by itself below, 128 becoming 64. The plain copy uses it once.
  if (alpha == source && alpha_point.x == rect.x && alpha_point.y == rect.y) {
    copy_pixels(context, destination, source, rect, point, merge_alpha);
    return;
  }
  if (rect.width <= 0 || rect.height <= 0) return;
  // Cuts the rectangle to one store alone. These regions say what is read and written, while the
  // exact pixels come from the spans, which respect all stores together.
  const auto placed = [&](BitmapDataWrapper store, std::int32_t x, std::int32_t y) {
    render::PixelRegion region = render::PixelRegion::from_rect_clamped(x, y, rect.width, rect.height);
    const auto data = store.read();
    region.clamp(data->width(), data->height());
    return region;
  };
  const render::PixelRegion written = placed(destination, point.x, point.y);
  if (written.is_empty()) return;
  // Only pixels inside every store they read are visited: a rectangle of
  // 2^31 x 2^31 costs no more than the stores hold.
  Span columns, rows;
  bool alpha_transparent = false;
  {
    // These borrows end with the block, before write_from takes its own. The three stores may be
    // one and the same.
    const auto to = destination.read();
    const auto from = source.read();
    const auto mask = alpha.read();
    alpha_transparent = mask->transparent();
    const auto size = [&](std::uint32_t extent) {
      // An opaque alpha store is never sampled, so its size places no limit on the copy.
      return alpha_transparent ? std::optional<std::int64_t>(extent) : std::nullopt;
    };
    columns = visited(rect.width, point.x, to->width(), rect.x, from->width(), alpha_point.x, size(mask->width()));
    rows = visited(rect.height, point.y, to->height(), rect.y, from->height(), alpha_point.y, size(mask->height()));
  }
  access::write_from(
      context, destination,
      [&](BitmapData& to, const BitmapData& from, const BitmapData& mask) {
        // An opaque destination is blended into even without merge_alpha, since it cannot hold a
        // see-through pixel.
        const bool blend = merge_alpha || !to.transparent();
        const bool source_transparent = from.transparent();
        for (std::int64_t r = rows.first; r < rows.end; ++r) {
          for (std::int64_t c = columns.first; c < columns.end; ++c) {
            const auto dx = static_cast<std::uint32_t>(point.x + c);
            const auto dy = static_cast<std::uint32_t>(point.y + r);
            const std::uint32_t s = from.pixel(static_cast<std::uint32_t>(rect.x + c),
                                               static_cast<std::uint32_t>(rect.y + r));
            const std::uint32_t sa = alpha_of(s);
            std::uint32_t a = source_transparent ? sa : 255;
            if (alpha_transparent) {
              a = alpha_of(mask.pixel(static_cast<std::uint32_t>(alpha_point.x + c),
                                      static_cast<std::uint32_t>(alpha_point.y + r)));
              // Both alphas count when both stores are transparent: 128 and 128 give 64. The shift
              // divides by 256, so 255 and 255 give 254.
              if (source_transparent) a = (a * sa) >> 8;
            }
            // The stored colour is scaled by the source's alpha but has to end up scaled by `a`,
            // so the old scaling is undone before the new one is applied.
            const Channels straight{unpremultiply_exact(s & 0xFF, sa), unpremultiply_exact((s >> 8) & 0xFF, sa),
                                    unpremultiply_exact((s >> 16) & 0xFF, sa), 0};
            const std::uint32_t p = premultiplied_word(straight, a);
            to.set_pixel_word(dx, dy, blend ? source_over(p, to.pixel(dx, dy), true) : p);
          }
        }
        return std::optional(written);
      },
      access::Source{source, placed(source, rect.x, rect.y)},
      access::Source{alpha, placed(alpha, alpha_point.x, alpha_point.y)});
}

}  // namespace kestrune::bitmap::operations
