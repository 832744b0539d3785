// Seeded pixels: Perlin noise, random noise and the pixel dissolve.
#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "access.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"
#include "core/bitmap/turbulence.hpp"
#include "paired_regions.hpp"

namespace kestrune::bitmap::operations {

namespace {

// Yields the masked bits, not 0 or 1, so the result is only to be tested for zero.
constexpr std::uint32_t has(std::uint32_t channels, Channel channel) {
  return channels & static_cast<std::uint32_t>(channel);
}

// A turbulence sum as a channel value; NaN (from a frequency of NaN) is 0.
std::uint32_t channel_value(double n, bool fractal_noise) {
  // Fractal sums of -1 to 1 are spread over the whole range: -1 gives 0.25, so 0; 0 gives 127.75,
  // so 127; 1 gives 255.25, clamped to 255. Otherwise negative sums clamp to 0 and 1 gives 255.
  const double v = fractal_noise ? 0.5 * (255 * n + 255 + 0.5) : 255 * n + 0.5;
  // std::clamp passes NaN through, and converting NaN to an integer is undefined, so it has to be
  // caught first.
  if (std::isnan(v)) return 0;
  return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0));
}

}  // namespace

// Fills every pixel from turbulence sums, worked out row by row in pieces. As nothing of the old
// content is read, pending work is dropped.
void perlin_noise(BitmapContext& context, BitmapDataWrapper target, const PerlinNoise& noise) {
  access::write(
      context, target,
      [&](BitmapData& data) -> std::optional<render::PixelRegion> {
        if (data.pixels().empty()) return std::nullopt;
        const Turbulence turbulence = Turbulence::from_seed(noise.seed);
        // A base of 0 becomes a frequency of 0 instead of an infinity.
        const auto frequency = [](double base) { return base == 0 ? 0.0 : 1.0 / base; };
        const Turbulence::Plan plan =
            Turbulence::plan(frequency(noise.base_x), frequency(noise.base_y), noise.octaves, noise.fractal_noise,
                             noise.stitch, {0, 0, double(data.width()), double(data.height())});
        const bool transparent = data.transparent();
        const bool alpha = transparent && has(noise.channels, Channel::Alpha);
        // The channel tables each value comes from: grey and then alpha from
        // 0 and 1; otherwise red, green, blue and alpha each take the next
        // table among the requested channels.
        std::array<int, 4> table{-1, -1, -1, -1};
        std::uint32_t tables = 0;
        if (noise.grayscale) {
          table = {0, 0, 0, alpha ? 1 : -1};
          tables = alpha ? 2 : 1;
        } else {
          const Channel order[] = {Channel::Red, Channel::Green, Channel::Blue, Channel::Alpha};
          for (std::size_t c = 0; c < 4; ++c) {
            // Alpha asked of an opaque store takes no table. With red and blue requested, table
            // becomes {0, -1, 1, -1} and two sums are computed per pixel.
            if (has(noise.channels, order[c]) && (c < 3 || alpha)) table[c] = static_cast<int>(tables++);
          }
        }
        // The sums of a row, a bounded piece at a time.
        constexpr std::uint32_t PIECE = 1024;
        // One buffer serves all pieces, so its size stays bounded however wide the store is.
        std::vector<std::array<double, 4>> sums(std::min(PIECE, data.width()));
        const std::span<std::uint32_t> pixels = data.pixels_mut();
        for (std::uint32_t y = 0; y < data.height(); ++y) {
          for (std::uint32_t x0 = 0; x0 < data.width(); x0 += PIECE) {
            const std::uint32_t n = std::min(PIECE, data.width() - x0);
            turbulence.turbulence_of_row(tables, x0, y, plan, noise.offsets, std::span(sums).first(n));
            for (std::uint32_t i = 0; i < n; ++i) {
              const auto value = [&](std::size_t c, double unrequested) {
                return channel_value(table[c] < 0 ? unrequested : sums[i][static_cast<std::size_t>(table[c])],
                                     noise.fractal_noise);
              };
              const std::uint32_t a = alpha ? value(3, 1) : 255;
              pixels[std::size_t{y} * data.width() + x0 + i] =
                  premultiplied_word({value(0, -1), value(1, -1), value(2, -1), 0}, a);
            }
          }
        }
        return data.whole();
      },
      access::Pending::Drop);
}

// Draws from a single generator in store order, so equal arguments on stores of the same size and
// transparency repeat the same picture.
void noise(BitmapContext& context, BitmapDataWrapper target, std::int32_t seed, std::uint32_t low,
           std::uint32_t high, std::uint32_t channels, bool grayscale) {
  access::write(
      context, target,
      [&](BitmapData& data) -> std::optional<render::PixelRegion> {
        if (data.pixels().empty()) return std::nullopt;
        // In 64 bits: 1 - seed of -2^31 and every product stay exact.
        std::int64_t state = seed <= 0 ? 1 - std::int64_t{seed} : seed;
        // The number of distinct values, 1 to 256, with the difference taken modulo 256 so that
        // low may exceed high. Low 250 and high 5 give -245, then 11, then a range of 12: 250 to
        // 255 followed by 0 to 5.
        const std::int64_t range = ((std::int64_t{high} - low) % 256 + 256) % 256 + 1;
        const auto value = [&] {
          // A multiplicative congruential step modulo 2^31 - 1. The state is at most 2^31 + 1
          // before the first step, so the product stays far below 2^63.
          state = state * 16807 % 2147483647;
          return static_cast<std::uint32_t>((low + static_cast<std::uint64_t>(state % range)) % 256);
        };
        const bool random_alpha = has(channels, Channel::Alpha) && data.transparent();
        for (std::uint32_t& word : data.pixels_mut()) {
          if (grayscale) {
            // Grey takes one draw for all three colours and ignores which colour channels were
            // requested.
            const std::uint32_t v = value();
            word = premultiplied_word({v, v, v, 0}, random_alpha ? value() : 255);
            continue;
          }
          // Separate statements fix the order of draws as red, green, blue, then alpha. An
          // unrequested channel draws nothing, so leaving one out shifts the values of all that
          // follow.
          const std::uint32_t r = has(channels, Channel::Red) ? value() : 0;
          const std::uint32_t g = has(channels, Channel::Green) ? value() : 0;
          const std::uint32_t b = has(channels, Channel::Blue) ? value() : 0;
          word = premultiplied_word({r, g, b, 0}, random_alpha ? value() : 255);
        }
        return data.whole();
      },
      access::Pending::Drop);
}

// Replaces a pseudo-random choice of pixels with those of the source, or with the fill colour when
// source and destination are the same bitmap. The walk over offsets is set by seed, and the state
// it ends in is returned.
std::int32_t pixel_dissolve(BitmapContext& context, BitmapDataWrapper destination, BitmapDataWrapper source,
                            Rect rect, Point point, std::int32_t seed, std::int32_t pixels,
                            std::uint32_t fill_colour) {
  if (rect.width <= 0 || rect.height <= 0) return 0;
  const paired::Regions regions = paired::clamp(destination, source, rect, point);
  if (regions.is_empty()) return 0;
  const render::PixelRegion& d = regions.destination;
  const render::PixelRegion& s = regions.source;
  // The area is below 2^62 (no store holds more pixels), so the domain C
  // below fits in 64 bits.
  const std::uint64_t area = std::uint64_t{d.width()} * d.height();
  // A negative request counts as 0, and no request exceeds the area.
  const std::uint64_t count = std::min<std::uint64_t>(area, static_cast<std::uint64_t>(std::max(pixels, 0)));
  // The bits needed for the largest offset, rounded up to an even number so they split into equal
  // halves. Area 10 needs 4 bits, a domain of 16; area 17 needs 5, rounded to 6, a domain of 64.
  const int bits = (std::bit_width(std::max<std::uint64_t>(area, 2) - 1) + 1) & ~1;
  const std::int64_t domain = std::int64_t{1} << bits;
  const int half = bits / 2;
  const std::int64_t mask = (std::int64_t{1} << half) - 1;
  // A negative seed may leave this negative; the mask in the loop brings it into the domain at the
  // first step.
  std::int64_t state = seed % domain;
  const bool same = source == destination;
  access::write_from(
      context, destination,
      [&](BitmapData& to, const BitmapData& from) {
        const std::uint32_t fill = store_argb(fill_colour, to.transparent());
        const auto dissolve = [&](std::uint64_t offset) {
          const auto i = static_cast<std::uint32_t>(offset % d.width());
          const auto j = static_cast<std::uint32_t>(offset / d.width());
          to.set_pixel_word(d.x_min + i, d.y_min + j, same ? fill : from.pixel(s.x_min + i, s.y_min + j));
        };
        // The loop below rejects offset 0, so it is done here, even when the requested count is 0.
        dissolve(0);
        // Without this return the loop would never end for a positive count, since no offset is
        // both above 0 and below 1.
        if (area == 1) return std::optional(d);  // every further dissolve is of the same pixel
        for (std::uint64_t n = 0; n < count; ++n) {
          // A one-round Feistel permutation of the domain: within `domain`
          // steps every offset below the area comes up once.
          std::int64_t e = 0;
          do {
            state = (state + 1) & (domain - 1);
            const std::int64_t low = state & mask;
            // The low half stays and the high half is XORed with a value made from the low half
            // alone, so distinct states give distinct offsets. With area 10, state 5 has halves 1
            // and 1 and gives 13, which is rejected; state 6 has low 2 and high 1 and gives 2,
            // which is used.
            e = low | (((state >> half) ^ ((low * low + 1) & mask)) << half);
          } while (e <= 0 || static_cast<std::uint64_t>(e) >= area);
          dissolve(static_cast<std::uint64_t>(e));
        }
        return std::optional(d);
      },
      access::Source{source, s});
  // Passed back as the seed for the same regions, this continues the walk where it stopped, as
  // long as the area is at most 2^30 and the state therefore fits.
  return static_cast<std::int32_t>(state);
}

}  // namespace kestrune::bitmap::operations
