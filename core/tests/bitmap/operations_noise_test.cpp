/*
 * Checks the seeded generators: perlin_noise, noise and pixel_dissolve. Equal seeds must give
 * equal pixels, so the expected values come from the number sequence itself or from comparing two
 * runs. The order of steps matters throughout: noise takes one step per requested channel, alpha
 * last, so one step too many would shift all later pixels. pixel_dissolve returns the seed at
 * which the next call goes on. Stores start filled with an opaque colour, so pixels left alone can
 * be recognised.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "bitmap_fixture.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"

namespace kestrune {
namespace noise_test {
namespace {

namespace ops = bitmap::operations;
using bitmap::pack;
using render::PixelRegion;
using test::colours;
using test::words;

// Sums of the channel bits 1 red, 2 green, 4 blue and 8 alpha.
constexpr std::uint32_t RGB = 7, RGBA = 15, ALPHA = 8;

struct NoiseTest : test::OperationsFixture {
  static BitmapDataWrapper store(BitmapContext& cx, std::uint32_t width, std::uint32_t height, bool transparent) {
    return test::BitmapFixture::store(cx.mc, width, height, transparent, 0xFF336699);
  }
};

TEST_F(NoiseTest, PerlinNoiseIsTheSameForTheSameSeed) {
  run([&](BitmapContext& cx) {
    const std::vector<bitmap::Turbulence::Offset> offsets{{3, 4}, {-2, 8}};
    // Each run gets its own store, so equal words come from the seed and not from an earlier
    // drawing.
    const auto drawn = [&](std::int32_t seed) {
      const BitmapDataWrapper data = store(cx, 16, 8, true);
      ops::perlin_noise(cx, data, {.base_x = 6, .base_y = 4, .octaves = 2, .seed = seed, .fractal_noise = true,
                                   .channels = RGBA, .offsets = offsets});
      EXPECT_EQ(test::cpu_region(data), (PixelRegion{0, 0, 16, 8}));
      return words(data);
    };
    EXPECT_EQ(drawn(5), drawn(5));
    EXPECT_EQ(drawn(0), drawn(1)) << "both are set up to 1";
    // Without this check, noise that ignored its seed would pass the two above.
    EXPECT_NE(drawn(1), drawn(2));
  });
}

TEST_F(NoiseTest, PerlinNoiseMapsEachRequestedChannel) {
  run([&](BitmapContext& cx) {
    // Fields left out of the initialiser keep their defaults; the calls without octaves rely on a
    // default of 0.
    const auto first = [&](const ops::PerlinNoise& noise, bool transparent) {
      const BitmapDataWrapper data = store(cx, 4, 4, transparent);
      ops::perlin_noise(cx, data, noise);
      return colours(cx, data);
    };
    // No octave: every sum is 0, so fractal noise gives 127 and turbulence 0.
    EXPECT_EQ(first({.base_x = 4, .base_y = 4, .fractal_noise = true, .channels = RGB}, true),
              std::vector<std::uint32_t>(16, 0xFF7F7F7F));
    EXPECT_EQ(first({.base_x = 4, .base_y = 4, .channels = 5}, true), std::vector<std::uint32_t>(16, 0xFF000000))
        << "red and blue requested, turbulence; green unrequested is 0";
    // With alpha alone, the unrequested colours are 0. The calls above show the other half of the
    // rule: an unrequested alpha is 255, not 0.
    EXPECT_EQ(first({.base_x = 4, .base_y = 4, .fractal_noise = true, .channels = ALPHA}, true)[0], 0x7F000000u);
    EXPECT_EQ(first({.base_x = 4, .base_y = 4, .fractal_noise = true, .channels = RGBA}, false)[0], 0xFF7F7F7Fu)
        << "an opaque store keeps alpha 255";

    // Base x of 0: frequency 0 along x, so each row is one colour.
    const std::vector<std::uint32_t> rows =
        first({.base_x = 0, .base_y = 2, .octaves = 3, .seed = 9, .fractal_noise = true, .channels = RGB}, true);
    for (std::size_t y = 0; y < 4; ++y) {
      for (std::size_t x = 1; x < 4; ++x) EXPECT_EQ(rows[y * 4 + x], rows[y * 4]) << x << "," << y;
    }
    // Entry 12 starts the last row. It must differ from the first, or a store of one flat colour
    // would pass the loop above.
    EXPECT_NE(rows[0], rows[12]);

    // Grayscale: one value in all three; an opaque store ignores the alpha
    // flag, and alpha being last, the colours are those without it.
    const ops::PerlinNoise grey{.base_x = 3, .base_y = 3, .octaves = 2, .seed = 4, .channels = RGBA, .grayscale = true};
    for (const std::uint32_t c : first(grey, false)) {
      EXPECT_EQ(c >> 24, 0xFFu);
      EXPECT_EQ((c >> 16) & 0xFF, c & 0xFF);
      EXPECT_EQ((c >> 8) & 0xFF, c & 0xFF);
    }
    ops::PerlinNoise colour{.base_x = 3, .base_y = 3, .octaves = 2, .seed = 4, .channels = RGBA};
    // The two runs differ in the alpha flag alone. The store is opaque, so the flag may change
    // neither the alpha nor the colours.
    const std::vector<std::uint32_t> with_alpha = first(colour, false);
    colour.channels = RGB;
    EXPECT_EQ(with_alpha, first(colour, false));
  });
}

// All pixels are overwritten, so waiting for the old GPU result would be wasted. The state goes
// straight from GPU-modified to CPU-modified over the whole store.
TEST_F(NoiseTest, PerlinNoiseDropsAPendingGpuResult) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper data = store(cx, 4, 4, true);
    test::gpu_write(cx, data, {0, 0, 4, 4}, 0, fx.backend);
    ops::perlin_noise(cx, data, {.base_x = 4, .base_y = 4, .fractal_noise = true, .channels = RGB});
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 0u);
    EXPECT_EQ(test::cpu_region(data), (PixelRegion{0, 0, 4, 4}));
  });
}

TEST_F(NoiseTest, NoiseDrawsFromTheMinimalStandardSequence) {
  run([&](BitmapContext& cx) {
    // Seed 1 steps to 16807, 282475249, 1622650073: mod 256 that is 167, 241, 217.
    const BitmapDataWrapper data = store(cx, 8, 8, true);
    // With low 0 and high 255 there are 256 possible values, so each step is taken mod 256: 0xA7
    // red, 0xF1 green, 0xD9 blue.
    ops::noise(cx, data, 1, 0, 255, RGB, false);
    EXPECT_EQ(colours(cx, data)[0], 0xFFA7F1D9u);
    EXPECT_EQ(test::cpu_region(data), (PixelRegion{0, 0, 8, 8}));
    const BitmapDataWrapper zero = store(cx, 8, 8, true);
    ops::noise(cx, zero, 0, 0, 255, RGB, false);
    EXPECT_EQ(words(zero), words(data)) << "seed 0 starts at 1 - 0";

    const BitmapDataWrapper flat = store(cx, 4, 4, true);
    ops::noise(cx, flat, 42, 77, 77, RGB, false);
    EXPECT_EQ(colours(cx, flat), std::vector<std::uint32_t>(16, 0xFF4D4D4D)) << "low = high: that value";
    // The store still holds grey from the call before, so the zeros show that unrequested colours
    // are cleared and not kept.
    ops::noise(cx, flat, 42, 77, 77, ALPHA, false);
    EXPECT_EQ(colours(cx, flat), std::vector<std::uint32_t>(16, 0x4D000000)) << "alpha alone; colours 0";

    // Low 200, high 100: 157 values from 200, wrapping past 255 to 100.
    const BitmapDataWrapper wrapped = store(cx, 64, 64, false);
    // The range holds 200 to 255, 56 values, and 0 to 100, 101 values. 4096 pixels are enough
    // draws for each to turn up. The seed is the extreme one: 1 - seed would be 2147483649, more
    // than an int32 holds.
    ops::noise(cx, wrapped, std::numeric_limits<std::int32_t>::min(), 200, 100, 1, false);
    std::set<std::uint32_t> reds;
    for (const std::uint32_t c : colours(cx, wrapped)) reds.insert((c >> 16) & 0xFF);
    EXPECT_EQ(reds.size(), 157u);
    EXPECT_TRUE(std::ranges::all_of(reds, [](std::uint32_t r) { return r >= 200 || r <= 100; }));

    // An opaque store draws no alpha step: the flag changes nothing.
    const BitmapDataWrapper opaque = store(cx, 4, 4, false);
    // If the alpha flag cost a step here, the first pixel would still match and the second would
    // start one number late.
    ops::noise(cx, opaque, 3, 0, 255, RGBA, false);
    const BitmapDataWrapper without = store(cx, 4, 4, false);
    ops::noise(cx, without, 3, 0, 255, RGB, false);
    EXPECT_EQ(words(opaque), words(without));
    EXPECT_EQ(colours(cx, opaque)[0] >> 24, 0xFFu);
  });
}

// Grey takes a single step for all three colours, so a pixel uses at most two steps instead of
// four.
TEST_F(NoiseTest, GrayscaleNoiseTakesGreyThenAlpha) {
  run([&](BitmapContext& cx) {
    // Seed 1: grey 167, then alpha 241.
    const BitmapDataWrapper data = store(cx, 2, 1, true);
    ops::noise(cx, data, 1, 0, 255, RGBA, true);
    EXPECT_EQ(words(data)[0], bitmap::premultiplied_word({167, 167, 167, 0}, 241));
    const BitmapDataWrapper opaque_grey = store(cx, 2, 1, true);
    // No alpha is requested, so the second step, 241, becomes the grey of the second pixel. The
    // store is transparent; alpha 255 comes from the missing flag.
    ops::noise(cx, opaque_grey, 1, 0, 255, RGB, true);
    EXPECT_EQ(colours(cx, opaque_grey), (std::vector<std::uint32_t>{0xFFA7A7A7, 0xFFF1F1F1}));
  });
}

TEST_F(NoiseTest, PixelDissolveVisitsEveryPixelOnceInASeededOrder) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper source = store(cx, 4, 4, true);
    // Noise gives the source varied pixels, so one copied to the wrong place is likely to show.
    ops::noise(cx, source, 11, 0, 255, RGBA, false);
    const BitmapDataWrapper all = store(cx, 4, 4, true);
    ops::fill_rect(cx, all, {0, 0, 4, 4}, 0);
    // The last arguments are the seed, the number of pixels and a fill colour, which is not used
    // while source and destination are different stores.
    ops::pixel_dissolve(cx, all, source, {0, 0, 4, 4}, {0, 0}, 3, 16, 0);
    EXPECT_EQ(words(all), words(source)) << "16 of 16 touches every pixel";

    // Five and five more from the returned seed are ten in one call; (0, 0)
    // comes first in each.
    const auto dissolved = [&](std::initializer_list<std::int32_t> counts) {
      const BitmapDataWrapper data = store(cx, 4, 4, true);
      ops::fill_rect(cx, data, {0, 0, 4, 4}, 0);
      std::int32_t seed = 3;
      // The returned seed feeds the next call, which is what lets a dissolve be spread over
      // several calls.
      for (const std::int32_t n : counts) seed = ops::pixel_dissolve(cx, data, source, {0, 0, 4, 4}, {0, 0}, seed, n, 0);
      return words(data);
    };
    // Pixel (0, 0) is not part of the count. Otherwise the second call of five would spend one on
    // it again and reach fewer pixels than a single call of ten.
    EXPECT_EQ(dissolved({5, 5}), dissolved({10}));
    // Ten of 16 must leave some pixels clear, or the equality above would hold for calls that copy
    // everything.
    EXPECT_NE(dissolved({10}), words(all));
    const std::vector<std::uint32_t> none = dissolved({0});
    EXPECT_EQ(none[0], words(source)[0]) << "0 pixels still dissolve (0, 0)";
    EXPECT_EQ(std::count(none.begin(), none.end(), 0u), 15);
  });
}

TEST_F(NoiseTest, PixelDissolveReducesTheSeedKeepingItsSign) {
  run([&](BitmapContext& cx) {
    // 16 pixels: a domain of 16. -5 rem 16 is -5; its first step is 12,
    // which the permutation sends to offset 8, pixel (0, 2).
    const BitmapDataWrapper data = store(cx, 4, 4, true);
    // Source and destination are the same store, so pixels take the fill colour instead of a copy.
    // The 12 returned is the step just taken, ready to be the next seed.
    EXPECT_EQ(ops::pixel_dissolve(cx, data, data, {0, 0, 4, 4}, {0, 0}, -5, 1, 0xFF00FF00), 12);
    const std::vector<std::uint32_t> after = colours(cx, data);
    for (std::size_t i = 0; i < 16; ++i) {
      // A count of 1 changes two pixels: (0, 0), which comes free, and index 8, the start of row 2
      // in a store 4 wide.
      EXPECT_EQ(after[i], i == 0 || i == 8 ? 0xFF00FF00 : 0xFF336699) << i << ": the store filled with its colour";
    }
    const BitmapDataWrapper other = store(cx, 4, 4, true);
    // A count of 0 takes no step, so the reduced seed comes back as it is.
    EXPECT_EQ(ops::pixel_dissolve(cx, other, other, {0, 0, 4, 4}, {0, 0}, 21, 0, 0), 5) << "21 rem 16";
    EXPECT_EQ(ops::pixel_dissolve(cx, other, other, {0, 0, 0, 4}, {0, 0}, 21, 5, 0), 0) << "an empty rectangle";
    // Column 9 lies outside the 4 x 4 store. With nothing left after clipping the result is 0, not
    // the reduced seed 5.
    EXPECT_EQ(ops::pixel_dissolve(cx, other, other, {0, 0, 4, 4}, {9, 0}, 21, 5, 0), 0) << "an empty clip";
  });
}

}  // namespace
}  // namespace noise_test
}  // namespace kestrune
