/*
 * Shrinks bitmaps that exceed a size limit, keeping their aspect ratio to within whole pixels.
 * downscale_to_limit decides whether work is needed, gets the new size from downscaled_size and
 * swaps in the pixels made by resize_catmull_rom. The resampling is separable: taps_for works out
 * weights once per axis, then one pass narrows the rows and a second combines them vertically.
 */
#include "render/gpu/downscale.hpp"

#include <algorithm>
#include <cmath>

#include "base/fatal.hpp"

namespace render::gpu {
namespace {

// Cubic kernel, zero from distance 2 outwards. It is 1 at 0 and 0 at 1 and 2, so a sample exactly
// on an input pixel takes that pixel alone. Between 1 and 2 it is negative, for example -0.0625 at
// 1.5, so sums can fall outside the byte range.
float catmull_rom(float t) {
  t = std::fabs(t);
  if (t < 1.0f) return 1.5f * t * t * t - 2.5f * t * t + 1.0f;
  if (t < 2.0f) return -0.5f * t * t * t + 2.5f * t * t - 4.0f * t + 2.0f;
  return 0.0f;
}

// For each output position the first input index and the normalised weights.
struct Taps {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> count;
  std::vector<float> weights;  // `stride` per output position
  std::uint32_t stride = 0;
};

// Works out which input pixels feed each output pixel along one axis. When shrinking, the kernel
// is stretched by the scale so that no input pixel is skipped. For 8 to 4, scale is 2, support 4
// and stride 9; output 0 has its centre at 0.5 and uses inputs 0 to 4, five taps.
Taps taps_for(std::uint32_t in, std::uint32_t out) {
  const float scale = static_cast<float>(in) / static_cast<float>(out);
  const float widen = std::max(scale, 1.0f);
  const float support = 2.0f * widen;
  Taps taps;
  taps.stride = static_cast<std::uint32_t>(std::ceil(support)) * 2 + 1;
  taps.first.resize(out);
  taps.count.resize(out);
  taps.weights.assign(std::size_t{out} * taps.stride, 0.0f);
  for (std::uint32_t o = 0; o < out; ++o) {
    // Pixel centres lie at half positions, so the half is added before scaling and taken off
    // after. Without it the image would shift.
    const float center = (static_cast<float>(o) + 0.5f) * scale - 0.5f;
    const auto lo = static_cast<std::int64_t>(std::max(0.0f, std::floor(center - support) + 1.0f));
    const auto hi = std::min<std::int64_t>(in - 1, static_cast<std::int64_t>(std::floor(center + support)));
    // At least one tap, so an output pixel always has a source, and at most stride, so the writes
    // stay inside this position's slot.
    const std::int64_t n = std::min<std::int64_t>(std::max<std::int64_t>(hi - lo + 1, 1), taps.stride);
    float* w = &taps.weights[std::size_t{o} * taps.stride];
    float sum = 0.0f;
    for (std::int64_t i = 0; i < n; ++i) {
      w[i] = catmull_rom((static_cast<float>(lo + i) - center) / widen);
      sum += w[i];
    }
    // Dividing by the sum makes the weights add up to 1, which keeps brightness steady at the
    // borders, where part of the kernel is cut off. A zero sum cannot be divided by, so the first
    // tap then takes the full weight.
    if (sum != 0.0f) {
      for (std::int64_t i = 0; i < n; ++i) w[i] /= sum;
    } else {
      w[0] = 1.0f;
    }
    taps.first[o] = static_cast<std::uint32_t>(std::min<std::int64_t>(lo, in - 1));
    taps.count[o] = static_cast<std::uint32_t>(n);
  }
  return taps;
}

// Rounds to the nearest integer and clamps, since a plain cast of an overshoot such as 260 or -3
// would not give a usable byte.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l)); }

}  // namespace

// Fits the size inside a square of side limit. With limit 1000, 4000 x 2000 gives h = 500 and w =
// 1000. For 2000 x 4000, h first becomes 2000, still too tall, so w is 0.5 * 1000 = 500 and h is
// cut to 1000. Fractions are dropped.
std::pair<std::uint32_t, std::uint32_t> downscaled_size(std::uint32_t width, std::uint32_t height,
                                                        std::uint64_t limit) {
  if (width <= limit && height <= limit) return {width, height};
  const float lim = static_cast<float>(limit);
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  float h = width > limit ? lim / aspect : static_cast<float>(height);
  float w = h > lim ? aspect * lim : std::min(static_cast<float>(width), lim);
  h = std::min(h, lim);
  // A sliver (100,000 x 1 under 8,192) keeps one row rather than none.
  auto side = [](float v) { return std::max<std::uint32_t>(1, v <= 0.0f ? 0 : static_cast<std::uint32_t>(v)); };
  return {side(w), side(h)};
}

// Expects four bytes per pixel and at least width * height * 4 bytes in rgba; it does not check
// this itself, the caller below does.
std::vector<std::uint8_t> resize_catmull_rom(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                             std::uint32_t height, std::uint32_t new_width, std::uint32_t new_height) {
  const Taps across = taps_for(width, new_width);
  const Taps down = taps_for(height, new_height);
  // Rows first, into bytes: the intermediate of a large bitmap stays a quarter
  // of its float size.
  std::vector<std::uint8_t> rows(std::size_t{new_width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = rgba.data() + std::size_t{y} * width * 4;
    std::uint8_t* out = rows.data() + std::size_t{y} * new_width * 4;
    for (std::uint32_t x = 0; x < new_width; ++x) {
      const float* w = &across.weights[std::size_t{x} * across.stride];
      float acc[4] = {0, 0, 0, 0};
      for (std::uint32_t i = 0; i < across.count[x]; ++i) {
        const std::uint8_t* p = in + std::size_t{across.first[x] + i} * 4;
        for (int c = 0; c < 4; ++c) acc[c] += w[i] * p[c];
      }
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = to_byte(acc[c]);
    }
  }
  std::vector<std::uint8_t> result(std::size_t{new_width} * new_height * 4);
  // One accumulator for a whole output row, so the vertical pass reads each source row from start
  // to end instead of jumping down columns.
  std::vector<float> acc(std::size_t{new_width} * 4);
  for (std::uint32_t y = 0; y < new_height; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    const float* w = &down.weights[std::size_t{y} * down.stride];
    for (std::uint32_t i = 0; i < down.count[y]; ++i) {
      const std::uint8_t* row = rows.data() + std::size_t{down.first[y] + i} * new_width * 4;
      for (std::size_t k = 0; k < acc.size(); ++k) acc[k] += w[i] * row[k];
    }
    std::uint8_t* out = result.data() + std::size_t{y} * new_width * 4;
    for (std::size_t k = 0; k < acc.size(); ++k) out[k] = to_byte(acc[k]);
    // The filter's negative lobes must not leave a colour above its alpha.
    for (std::size_t k = 0; k < acc.size(); k += 4) {
      for (int c = 0; c < 3; ++c) out[k + c] = std::min(out[k + c], out[k + 3]);
    }
  }
  return result;
}

// Returns true only if the bitmap was replaced. One that already fits is left untouched, whatever
// its format or data length.
bool downscale_to_limit(Bitmap& bitmap, std::uint64_t limit) {
  const std::uint32_t width = bitmap.width();
  const std::uint32_t height = bitmap.height();
  if (width <= limit && height <= limit) return false;
  // The resize reads four bytes per pixel without bounds checks, so data that is too short has to
  // stop here. Longer data is accepted and the excess ignored.
  if (bitmap.data().size() < std::size_t{width} * height * 4) {
    base::fatal("Width and height of bitmap must match bitmap data");
  }
  const auto [new_width, new_height] = downscaled_size(width, height, limit);
  // The new pixels are complete before the assignment, so reading from the bitmap that is about to
  // be overwritten works.
  bitmap = Bitmap::make(new_width, new_height, BitmapFormat::Rgba,
                        resize_catmull_rom(bitmap.data(), width, height, new_width, new_height));
  return true;
}

}  // namespace render::gpu
