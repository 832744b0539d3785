// Single pixels, byte arrays and vectors of colours.
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "base/fatal.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"
#include "gc/budget.hpp"
#include "access.hpp"

namespace kestrune::bitmap::operations {

namespace {

// The result may be empty, and callers test for that before they use its size or read pixels.
render::PixelRegion clipped(Rect rect, const BitmapData& data) {
  render::PixelRegion region = render::PixelRegion::from_rect_clamped(rect.x, rect.y, rect.width, rect.height);
  region.clamp(data.width(), data.height());
  return region;
}

render::PixelRegion clipped(Rect rect, BitmapDataWrapper target) { return clipped(rect, *target.read()); }

// The first `count` pixels of a region, row by row, as the region they cover.
render::PixelRegion first_pixels(const render::PixelRegion& region, std::size_t count) {
  // The region must not be empty, as the width is a divisor here.
  const std::size_t width = region.width();
  const std::size_t full_rows = count / width;
  const std::size_t rest = count % width;
  if (full_rows == 0) {
    // Less than one row: a count of 3 in a region 8 wide gives a region 3 wide and 1 high.
    return {region.x_min, region.y_min, region.x_min + static_cast<std::uint32_t>(rest), region.y_min + 1};
  }
  // A partly written last row is counted in full. At width 4, a count of 6 gives two whole rows,
  // including two pixels that were not written.
  return {region.x_min, region.y_min, region.x_max,
          region.y_min + static_cast<std::uint32_t>(full_rows + (rest != 0 ? 1 : 0))};
}

}  // namespace

// Wraps a number modulo 2^32 after dropping its fraction, as ECMAScript does for unsigned
// integers. NaN and the infinities give 0, -1 gives 4294967295 and 4294967296.5 gives 0.
std::uint32_t uint32_of_number(double value) {
  if (!std::isfinite(value)) return 0;
  // fmod keeps the sign of its first argument, so a negative remainder still needs 2^32 added.
  const double wrapped = std::fmod(std::trunc(value), 4294967296.0);
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(wrapped < 0 ? wrapped + 4294967296.0 : wrapped));
}

// Only a transparent store has its colours divided by alpha; an opaque one is read without that
// step.
std::uint32_t get_pixel32(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y) {
  return access::read_pixel(context, target, x, y, [](std::uint32_t word, bool transparent) {
    return transparent ? unpremultiplied_argb(word) : premultiplied_argb(word);
  });
}

// Returns the straight colour with the alpha bits cleared, so a caller can't tell a translucent
// pixel from an opaque one.
std::uint32_t get_pixel(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y) {
  return access::read_pixel(context, target, x, y,
                            [](std::uint32_t word, bool) { return unpremultiplied_argb(word) & 0x00FFFFFF; });
}

// The conversion runs as a callback because the stored form depends on whether the bitmap is
// transparent.
void set_pixel32(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y,
                 std::uint32_t colour) {
  access::write_pixel(context, target, x, y,
                      [&](const BitmapData& data) { return store_argb(colour, data.transparent()); });
}

void set_pixel(BitmapContext& context, BitmapDataWrapper target, std::uint32_t x, std::uint32_t y,
               std::uint32_t colour) {
  access::write_pixel(context, target, x, y, [&](const BitmapData& data) {
    const std::uint32_t r = colour & 0xFF;
    const std::uint32_t g = (colour >> 8) & 0xFF;
    const std::uint32_t b = (colour >> 16) & 0xFF;
    // The pixel keeps the alpha it had, and the new colour is premultiplied by it. Where that
    // alpha is 0, the colour is lost.
    return premultiplied_word({r, g, b, 0}, data.transparent() ? alpha_of(data.pixel(x, y)) : 255);
  });
}

// Writes four bytes per pixel at the stream's position and moves the position along. The buffer is
// grown once, up front, so the copy loop can index it directly.
base::Result<void, Error> get_pixels_as_byte_array(BitmapContext& context, BitmapDataWrapper target, Rect rect,
                                                   ByteStream storage) {
  // A pixel must start below this position, 4294967292.
  constexpr std::size_t LAST_POSITION = std::size_t{std::numeric_limits<std::uint32_t>::max()} - 3;
  const render::PixelRegion region = clipped(rect, target);
  if (region.is_empty()) return {};
  // The position a script set may lie far beyond the end: the bytes up to the
  // last pixel written are asked of the budget and taken at once.
  const std::size_t start = storage.position;
  // Counts the pixels that start below the limit, rounding up. With 5 bytes left before it, pixels
  // start at 0 and 4 from here, and (5 + 3) / 4 gives 2.
  const std::size_t writable = start >= LAST_POSITION ? 0 : (LAST_POSITION - start + 3) / 4;
  const std::size_t writes = std::min(std::size_t{region.width()} * region.height(), writable);
  const std::size_t end = start + 4 * writes;
  if (writes > 0 && end > storage.bytes.size()) {
    // Only the growth is charged. A refusal returns before any byte or the position has changed.
    if (!context.mc.reserve(gc::allocator_size(end - storage.bytes.size()))) {
      return std::unexpected(Error::OutOfMemory);
    }
    try {
      // Zeroes also fill a gap between the old end of the bytes and a position set beyond it.
      storage.bytes.resize(end, 0);
    } catch (const std::bad_alloc&) {
      return std::unexpected(Error::OutOfMemory);
    }
  }
  const auto data = access::read_region(context, target, region);
  for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
    for (std::uint32_t x = region.x_min; x < region.x_max; ++x) {
      const std::size_t at = storage.position;
      // Reached when the region holds more pixels than fit. Those already copied stay, and the
      // position is just after the last of them.
      if (at >= LAST_POSITION) return std::unexpected(Error::IndexOutOfBounds);
      const std::uint32_t argb = unpremultiplied_argb(data->pixel(x, y));
      for (int i = 0; i < 4; ++i) {
        // Big-endian shifts by 24, 16, 8 and 0, so alpha comes first; little-endian shifts by 0,
        // 8, 16 and 24, so it comes last.
        const int shift = storage.big_endian ? 24 - 8 * i : 8 * i;
        storage.bytes[at + i] = static_cast<std::uint8_t>(argb >> shift);
      }
      storage.position = at + 4;
    }
  }
  return {};
}

// Reads four bytes per pixel until the region is full or the bytes run out. Pixels set before the
// end of the data are kept even though the call then fails.
base::Result<void, Error> set_pixels_from_byte_array(BitmapContext& context, BitmapDataWrapper target, Rect rect,
                                                     ByteStream storage) {
  const render::PixelRegion region = clipped(rect, target);
  if (region.is_empty()) return {};
  const std::size_t count = std::size_t{region.width()} * region.height();
  const std::size_t available =
      storage.position < storage.bytes.size() ? storage.bytes.size() - storage.position : 0;
  // A pending GPU result may be dropped only when every one of its pixels
  // will be overwritten: the whole store, and bytes enough for all of it.
  const bool overwrites_all = region == target.read()->whole() && available / 4 >= count;
  // Set inside the callback and read after it, because the error can be returned only once the
  // write is finished.
  bool ran_out = false;
  access::write(
      context, target,
      [&](BitmapData& data) -> std::optional<render::PixelRegion> {
        std::size_t written = 0;
        // The break below leaves only the inner loop, so the outer condition has to test ran_out
        // too.
        for (std::uint32_t y = region.y_min; y < region.y_max && !ran_out; ++y) {
          for (std::uint32_t x = region.x_min; x < region.x_max; ++x) {
            const std::size_t at = storage.position;
            // The position is compared before the subtraction, which would wrap if it lay past the
            // end. One to three leftover bytes are not consumed.
            if (at >= storage.bytes.size() || storage.bytes.size() - at < 4) {
              ran_out = true;
              break;
            }
            const std::uint8_t* b = storage.bytes.data() + at;
            // The byte shifted by 24 is widened to unsigned first, as it would otherwise be
            // shifted into the sign bit of an int.
            const std::uint32_t argb = storage.big_endian
                                           ? (std::uint32_t{b[0]} << 24) | (b[1] << 16) | (b[2] << 8) | b[3]
                                           : (std::uint32_t{b[3]} << 24) | (b[2] << 16) | (b[1] << 8) | b[0];
            data.set_pixel_word(x, y, store_argb(argb, data.transparent()));
            storage.position = at + 4;
            ++written;
          }
        }
        if (written == 0) return std::nullopt;
        return ran_out ? first_pixels(region, written) : region;
      },
      overwrites_all ? access::Pending::Drop : access::Pending::Resolve);
  if (ran_out) return std::unexpected(Error::EndOfFile);
  return {};
}

// Returns straight colours with alpha, row by row, in the order set_vector takes them. An empty
// region gives an empty vector.
std::vector<std::uint32_t> get_vector(BitmapContext& context, BitmapDataWrapper target, Rect rect) {
  const render::PixelRegion region = clipped(rect, target);
  std::vector<std::uint32_t> colours;
  if (region.is_empty()) return colours;
  const auto data = access::read_region(context, target, region);
  colours.reserve(std::size_t{region.width()} * region.height());
  for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
    for (std::uint32_t x = region.x_min; x < region.x_max; ++x) colours.push_back(unpremultiplied_argb(data->pixel(x, y)));
  }
  return colours;
}

base::Result<void, Error> set_vector(BitmapContext& context, BitmapDataWrapper target, render::PixelRegion region,
                                     std::span<const double> colours) {
  region.clamp(target.read()->width(), target.read()->height());
  // An inverted region is accepted as nothing to do, and must leave here because its width or
  // height would wrap in the count below.
  if (region.x_max < region.x_min || region.y_max < region.y_min) return {};
  const std::size_t count = std::size_t{region.width()} * region.height();
  // Checked before the write, so a list that is too short changes no pixel. Surplus colours are
  // ignored.
  if (colours.size() < count) return std::unexpected(Error::IndexOutOfBounds);
  if (count == 0) return {};
  access::write(context, target, [&](BitmapData& data) {
    std::size_t next = 0;
    for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
      for (std::uint32_t x = region.x_min; x < region.x_max; ++x) {
        if (next >= colours.size()) base::fatal("BitmapData.setVector: Expected element");
        data.set_pixel_word(x, y, store_argb(uint32_of_number(colours[next++]), data.transparent()));
      }
    }
    return std::optional(region);
  });
  return {};
}

}  // namespace kestrune::bitmap::operations
