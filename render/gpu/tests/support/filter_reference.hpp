/*
 * Works out on the CPU what each filter should give, so a test can hold GPU output against it.
 * Bytes become an Image of doubles through image_of, a filter function returns a new Image of the
 * same size, and bytes_of rounds that back to bytes for expect_near. Glow and bevel blur their
 * input first and take just the alpha of the result. Passes, weights and colours come from helpers
 * such as blur_passes and glow_uniform, so what is worked out here is the arithmetic done with
 * those values, not the values themselves.
 */
#pragma once
// The bitmap filters worked out on the CPU, pixel by pixel, in the arithmetic
// the shaders promise: premultiplied channels from 0 to 1, a box blur of
// fractional size floored to steps of 1/255, and results rounded to bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gpu_test_support.hpp"
#include "render/gpu/filters.hpp"

namespace render::gpu::testing::reference {

using ::gpu::testing::Rgba;
using Pixel = std::array<double, 4>;

// Pixel (x, y) lies at y · width + x. Nothing checks that pixels holds width · height entries, so
// whoever fills it has to keep to that.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<Pixel> pixels;

  // Clamped to the edge, as the filters' clamping samplers read.
  const Pixel& at(std::int64_t x, std::int64_t y) const {
    // Signed coordinates let a tap left of the image stay negative until it is clamped: at width
    // 4, x = -2 reads column 0 and x = 6 column 3. The image needs at least one pixel.
    x = std::clamp<std::int64_t>(x, 0, width - 1);
    y = std::clamp<std::int64_t>(y, 0, height - 1);
    return pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)];
  }
  // Writable and unclamped, picked for a non-const image with unsigned coordinates; callers stay
  // inside the size.
  Pixel& at(std::uint32_t x, std::uint32_t y) { return pixels[std::size_t{y} * width + x]; }
};

inline Image image_of(std::uint32_t width, std::uint32_t height, const std::vector<Rgba>& rgba) {
  Image out{width, height, {}};
  for (const Rgba& c : rgba) out.pixels.push_back({c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0});
  return out;
}

// Clamps before the cast, because a value past 1 would wrap in eight bits: 1.01 would round to 258
// and come out as 2.
inline std::vector<Rgba> bytes_of(const Image& image) {
  auto q = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  std::vector<Rgba> out;
  for (const Pixel& p : image.pixels) out.push_back({q(p[0]), q(p[1]), q(p[2]), q(p[3])});
  return out;
}

// Premultiplied pixels from a fixed seed: varied colour, alpha and clear pixels.
inline std::vector<Rgba> noise(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  std::vector<Rgba> out;
  std::uint32_t state = seed;
  auto next = [&] {
    // Unsigned overflow wraps by definition, so a seed gives the same pixels everywhere. The top
    // byte is taken because the low bits of such a generator repeat quickly.
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>(state >> 24);
  };
  for (std::uint32_t i = 0; i < width * height; ++i) {
    // A first number below 40 makes a clear pixel, about one in six; otherwise a second number is
    // the alpha.
    const std::uint8_t a = next() < 40 ? 0 : next();
    // The remainder keeps a channel at or below alpha, as premultiplied colour requires: with
    // alpha 100, the number 250 gives 250 % 101 = 48. Clear pixels use up no numbers here.
    auto channel = [&] { return static_cast<std::uint8_t>(a == 0 ? 0 : next() % (a + 1)); };
    const std::uint8_t r = channel(), g = channel(), b = channel();
    out.push_back({r, g, b, a});
  }
  return out;
}

// A filtered read of an 8-bit texture between two texels, as the device
// filters: the weight in steps of 1/256 and the result in steps of 1/255.
inline double filtered_byte(double a, double b, double weight) {
  // A weight of 0.3 becomes 77/256, so a read between 0 and 1 gives 76.7 steps, rounded to 77/255.
  const double w = std::round(weight * 256.0) / 256.0;
  return std::round((a * (1.0 - w) + b * w) * 255.0) / 255.0;
}

// One blur pass over the image in the pass's direction, sample by sample as
// the shader takes them: the end texel, a filtered read between each pair of
// full-weight texels, and one filtered read for the last texel and the far end.
inline Image blur_pass(const Image& in, const BlurPass& pass) {
  const BlurUniform u = blur_uniform(pass, in.width, in.height);
  const int m = static_cast<int>(u.m);
  // Results go to a copy, since the taps must read the pass's input and not pixels already
  // blurred.
  Image out = in;
  for (std::uint32_t y = 0; y < in.height; ++y) {
    for (std::uint32_t x = 0; x < in.width; ++x) {
      auto tap = [&](int k) { return pass.horizontal ? in.at(std::int64_t{x} + k, y) : in.at(x, std::int64_t{y} + k); };
      for (int c = 0; c < 4; ++c) {
        // With m = 2 the taps are texel -3, the pairs (-2, -1) and (0, 1), then the pair (2, 3)
        // split by last_offset. With m = 0 the loop is skipped and texels -1, 0 and 1 remain.
        double sum = u.first_weight * tap(-m - 1)[c];
        // A read halfway between two texels is their average, so it counts twice to give each its
        // full weight.
        for (int k = -m; k < m; k += 2) sum += 2.0 * filtered_byte(tap(k)[c], tap(k + 1)[c], 0.5);
        sum += u.last_weight * filtered_byte(tap(m)[c], tap(m + 1)[c], u.last_offset);
        out.at(x, y)[c] = std::floor(sum / u.full_size * 255.0) / 255.0;
      }
    }
  }
  return out;
}

// Each pass reads the floored output of the one before, so the order of passes affects the result.
// Without passes the image comes back unchanged.
inline Image blur(Image image, const BlurFilter& filter) {
  for (const BlurPass& pass : blur_passes(filter)) image = blur_pass(image, pass);
  return image;
}

// The blurred alpha at a pixel's centre moved by an offset in pixels, read
// unfiltered, 0 outside the image.
inline double alpha_at(const Image& blurred, std::uint32_t x, std::uint32_t y, FilterPoint offset) {
  // For x = 3 and an offset of 1.5, px is 5.0 and column 5 is read. A point exactly on the far
  // edge counts as inside, and at() clamps it to the last texel.
  const double px = x + 0.5 + offset.x, py = y + 0.5 + offset.y;
  if (px < 0 || py < 0 || px > blurred.width || py > blurred.height) return 0.0;
  return blurred.at(static_cast<std::int64_t>(std::floor(px)), static_cast<std::int64_t>(std::floor(py)))[3];
}

// The offset moves just the place where blurred alpha is read; the source pixel stays where it is.
inline Image glow(const Image& input, const GlowFilter& filter, FilterPoint offset) {
  const Image blurred = blur(input, glow_blur(filter));
  const GlowUniform u = glow_uniform(filter);
  Image out = input;
  for (std::uint32_t y = 0; y < input.height; ++y) {
    for (std::uint32_t x = 0; x < input.width; ++x) {
      const double b = alpha_at(blurred, x, y, offset);
      const Pixel& dest = input.pixels[std::size_t{y} * input.width + x];
      const Pixel c = {u.color[0], u.color[1], u.color[2], 1.0};
      // Strength applies before the clamp: a blurred alpha of 0.4 at strength 2 gives 0.8 outside,
      // while the inner glow's 0.6 becomes 1.2 and is cut to 1.
      const double alpha = u.color[3] * std::clamp((u.inner ? 1.0 - b : b) * u.strength, 0.0, 1.0);
      double keep = 0, mix = 0;  // out = c · alpha · mix + dest · keep
      if (u.inner) {
        // An inner glow is held within the source by its alpha and replaces that share of the
        // source beneath it.
        mix = dest[3];
        keep = !u.knockout && u.composite_source ? 1.0 - alpha : 0.0;
      } else {
        // Knocked out or composited, an outer glow shows where the source is transparent.
        // Composited over alpha 0.25, a glow of 0.8 gives 0.8 · 0.75 + 0.25 = 0.85.
        mix = u.knockout || u.composite_source ? 1.0 - dest[3] : 1.0;
        keep = !u.knockout && u.composite_source ? 1.0 : 0.0;
      }
      for (int k = 0; k < 4; ++k) out.at(x, y)[k] = c[k] * alpha * mix + dest[k] * keep;
    }
  }
  return out;
}

inline Image bevel(const Image& input, const BevelFilter& filter) {
  const Image blurred = blur(input, bevel_blur(filter));
  const BevelUniform u = bevel_uniform(filter);
  const FilterPoint d = bevel_offset(filter);
  Image out = input;
  for (std::uint32_t y = 0; y < input.height; ++y) {
    for (std::uint32_t x = 0; x < input.width; ++x) {
      const double l = alpha_at(blurred, x, y, d);
      const double r = alpha_at(blurred, x, y, {-d.x, -d.y});
      // The two differences are opposites, so at most one of highlight and shadow is above zero: l
      // = 0.75 and r = 0.25 at strength 1 give a highlight of 0.5 and no shadow.
      const double highlight = std::clamp((l - r) * u.strength, 0.0, 1.0);
      const double shadow = std::clamp((r - l) * u.strength, 0.0, 1.0);
      const Pixel& dest = input.pixels[std::size_t{y} * input.width + x];
      Pixel g;
      for (int k = 0; k < 4; ++k) g[k] = u.highlight_color[k] * highlight + u.shadow_color[k] * shadow;
      for (int k = 0; k < 4; ++k) {
        double v = 0;
        // Full lays g over the source, Inner first limits g to the source's alpha, and Outer
        // limits it to what that alpha leaves free. Knockout drops the source's own term. Over an
        // opaque source Inner equals Full, and Outer leaves the source as it was.
        switch (u.bevel_type) {
          case BevelType::Full: v = u.knockout ? g[k] : dest[k] - dest[k] * g[3] + g[k]; break;
          case BevelType::Inner: v = u.knockout ? g[k] * dest[3] : g[k] * dest[3] + dest[k] * (1 - g[3]); break;
          case BevelType::Outer: v = u.knockout ? g[k] - g[k] * dest[3] : dest[k] + g[k] - g[k] * dest[3]; break;
        }
        out.at(x, y)[k] = v;
      }
    }
  }
  return out;
}

inline Image color_matrix(const Image& input, const std::array<float, 20>& m) {
  Image out = input;
  for (Pixel& p : out.pixels) {
    const double a = p[3];
    // The matrix works on unpremultiplied colour, so 0.25 at alpha 0.5 enters as 0.5. A clear
    // pixel enters as zeros instead of dividing by zero, and the row offsets can still give it
    // colour.
    const Pixel c = {a > 0 ? p[0] / a : 0, a > 0 ? p[1] / a : 0, a > 0 ? p[2] / a : 0, a};
    Pixel o;
    for (int row = 0; row < 4; ++row) {
      const float* f = &m[row * 5];
      // Each row is four factors and an offset in byte steps, so an offset of 51 adds 0.2.
      o[row] = std::clamp(f[0] * c[0] + f[1] * c[1] + f[2] * c[2] + f[3] * c[3] + f[4] / 255.0, 0.0, 1.0);
    }
    // Premultiplies with the new alpha, not the old one.
    p = {o[0] * o[3], o[1] * o[3], o[2] * o[3], o[3]};
  }
  return out;
}

// Bilinear with repeating edges, at a point in pixels (texel centres at +0.5).
inline Pixel sample_repeat(const Image& image, double px, double py) {
  const double fx = px - 0.5, fy = py - 0.5;
  const double x0 = std::floor(fx), y0 = std::floor(fy);
  const double tx = fx - x0, ty = fy - y0;
  auto wrap = [](double v, std::uint32_t size) {
    const auto s = static_cast<std::int64_t>(size);
    // The remainder keeps the sign of v, so -1 at size 4 gives -1, and adding the size makes it 3.
    return ((static_cast<std::int64_t>(v) % s) + s) % s;
  };
  auto texel = [&](double x, double y) { return image.at(wrap(x, image.width), wrap(y, image.height)); };
  Pixel out;
  for (int k = 0; k < 4; ++k) {
    const double top = texel(x0, y0)[k] * (1 - tx) + texel(x0 + 1, y0)[k] * tx;
    const double bottom = texel(x0, y0 + 1)[k] * (1 - tx) + texel(x0 + 1, y0 + 1)[k] * tx;
    out[k] = top * (1 - ty) + bottom * ty;
  }
  return out;
}

inline Image displacement_map(const Image& input, const Image& map, const DisplacementMapFilter& filter) {
  const double w = input.width, h = input.height;
  // Codes other than these four give the neutral 128, which means no shift on that axis.
  auto channel = [](const Pixel& m, std::uint8_t code) {
    switch (code) {
      case 1: return m[0] * 255.0;
      case 2: return m[1] * 255.0;
      case 4: return m[2] * 255.0;
      case 8: return m[3] * 255.0;
      default: return 128.0;
    }
  };
  Image out = input;
  for (std::uint32_t y = 0; y < input.height; ++y) {
    for (std::uint32_t x = 0; x < input.width; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double mx = (px - filter.map_point_x) / filter.viewscale_x;
      const double my = (py - filter.map_point_y) / filter.viewscale_y;
      const bool in_map = mx >= 0 && my >= 0 && mx <= map.width && my <= map.height;
      // Outside the map a channel reads 127.5, not 128, so a shift of -0.5 · scale / 256 remains,
      // times the view scale.
      const Pixel m = in_map ? map.at(static_cast<std::int64_t>(mx), static_cast<std::int64_t>(my))
                             : Pixel{0.5, 0.5, 0.5, 0.5};
      // A channel of 192 with scale 64 and view scale 1 moves the read by 64 · 64 / 256 = 16
      // pixels.
      double qx = px + (channel(m, filter.component_x) - 128.0) * filter.viewscale_x * filter.scale_x / 256.0;
      double qy = py + (channel(m, filter.component_y) - 128.0) * filter.viewscale_y * filter.scale_y / 256.0;
      const bool outside = qx < 0 || qy < 0 || qx > w || qy > h;
      Pixel result;
      switch (filter.mode) {
        case DisplacementMapFilterMode::Clamp:
          qx = std::clamp(qx, 0.0, w);
          qy = std::clamp(qy, 0.0, h);
          // The sampler still repeats: at qx = 0 it mixes column 0 and the last column in equal
          // parts.
          result = sample_repeat(input, qx, qy);
          break;
        case DisplacementMapFilterMode::Ignore:
          // Leaving the image on either axis drops the whole shift, and a read at the pixel's own
          // centre returns it unmixed.
          result = outside ? sample_repeat(input, px, py) : sample_repeat(input, qx, qy);
          break;
        case DisplacementMapFilterMode::Color: {
          const double a = filter.color.a / 255.0;
          result = outside
                       ? Pixel{filter.color.r / 255.0 * a, filter.color.g / 255.0 * a, filter.color.b / 255.0 * a, a}
                       : sample_repeat(input, qx, qy);
          break;
        }
        case DisplacementMapFilterMode::Wrap: result = sample_repeat(input, qx, qy); break;
      }
      out.at(x, y) = result;
    }
  }
  return out;
}

// Every channel within `tolerance` steps of 255; the first few misses are named.
inline void expect_near(const std::vector<Rgba>& actual, const std::vector<Rgba>& expected, std::uint32_t width,
                        int tolerance, const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  int misses = 0;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    const std::array<int, 4> a = {actual[i].r, actual[i].g, actual[i].b, actual[i].a};
    const std::array<int, 4> e = {expected[i].r, expected[i].g, expected[i].b, expected[i].a};
    for (int k = 0; k < 4; ++k) {
      // The count rises just for channels beyond the tolerance. The first five misses are named,
      // one per pixel; after that the break no longer applies and each further channel counts.
      if (std::abs(a[k] - e[k]) > tolerance && ++misses <= 5) {
        ADD_FAILURE() << what << ": pixel (" << i % width << ", " << i / width << ") is " << actual[i] << ", expected "
                      << expected[i];
        break;
      }
    }
  }
  EXPECT_EQ(misses, 0) << what;
}

}  // namespace render::gpu::testing::reference
