/*
 * Checks the arithmetic of PixelRegion, a rectangle of unsigned pixels with an inclusive minimum
 * and an exclusive maximum. Signed input is clipped at zero and sums saturate instead of wrapping,
 * so several cases sit at the ends of the integer ranges. Tables feed the static builders, while
 * one region is changed step by step to check the methods that work in place.
 */
#include "render/pixel_region.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace render {
namespace {

constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::uint32_t UMAX = std::numeric_limits<std::uint32_t>::max();

TEST(PixelRegion, RectanglesOfAnySignClipAtZeroAndSaturate) {
  struct Case {
    std::int32_t x, y, width, height;
    PixelRegion expected;
  };
  // UMAX / 2 equals MAX, so the fourth row expects x to run from MAX - 1 to MAX: one pixel wide
  // instead of ten.
  const Case cases[] = {
      {1, 2, 3, 4, {1, 2, 4, 6}},
      {-5, -5, 10, 10, {0, 0, 5, 5}},
      {10, 0, -4, 2, {6, 0, 10, 2}},             // a negative width counts back from x
      {MAX - 1, 0, 10, 1, {UMAX / 2 - 1, 0, UMAX / 2, 1}},  // x + width saturates at the top
      {MIN + 1, 0, -10, 1, {0, 0, 0, 1}},        // and at the bottom, then clamps
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PixelRegion::from_rect_clamped(c.x, c.y, c.width, c.height), c.expected)
        << c.x << "," << c.y << "," << c.width << "," << c.height;
  }
}

TEST(PixelRegion, EncompassingPixelsHoldsBothAndSaturates) {
  EXPECT_EQ(PixelRegion::encompassing_pixels(5, 1, 2, 7), (PixelRegion{2, 1, 6, 8}));
  // The exclusive maximum would be UMAX + 1, which does not fit, so it stays at UMAX.
  EXPECT_EQ(PixelRegion::encompassing_pixels(UMAX, 0, 0, UMAX), (PixelRegion{0, 0, UMAX, UMAX}));
  EXPECT_EQ(PixelRegion::encompassing_pixels_i32(-3, 4, 2, -1), (PixelRegion{0, 0, 3, 5}));

  PixelRegion region{4, 4, 5, 5};
  region.encompass(1, 9);
  EXPECT_EQ(region, (PixelRegion{1, 4, 5, 10}));
  region.union_with({0, 6, 2, 12});
  EXPECT_EQ(region, (PixelRegion{0, 4, 5, 12}));
  region.clamp(3, 8);
  EXPECT_EQ(region, (PixelRegion{0, 4, 3, 8}));
}

TEST(PixelRegion, RegionsSharingAnEdgeTouch) {
  const PixelRegion dirty{6, 6, 10, 10};
  // This pixel spans 5 to 6 on both axes and dirty starts at 6. Pixel 4 ends at 5, which leaves a
  // gap.
  EXPECT_TRUE(PixelRegion::for_pixel(5, 5).touches(dirty)) << "a shared corner";
  EXPECT_TRUE(PixelRegion::for_pixel(10, 7).touches(dirty)) << "just right of the exclusive maximum";
  EXPECT_FALSE(PixelRegion::for_pixel(4, 4).touches(dirty));
  EXPECT_FALSE(PixelRegion::for_pixel(7, 11).touches(dirty));
}

TEST(PixelRegion, IntersectionKeepsSourceAndDestinationPixelsPaired) {
  struct Case {
    std::int32_t dx, dy, sx, sy, w, h;
    PixelRegion dest, source;
  };
  // Destination 10 x 10, source 4 x 4.
  const Case cases[] = {
      {2, 3, 0, 0, 4, 4, {2, 3, 6, 7}, {0, 0, 4, 4}},
      {-2, -1, 0, 0, 4, 4, {0, 0, 2, 3}, {2, 1, 4, 4}},  // a negative point shifts both
      {8, 8, 1, 1, 4, 4, {8, 8, 10, 10}, {1, 1, 3, 3}},
      {0, 0, -3, 0, 4, 4, {3, 0, 4, 4}, {0, 0, 1, 4}},
      {20, 0, 0, 0, 4, 4, {}, {}},                       // nothing overlaps
      {MIN, MIN, MAX, MAX, MAX, MAX, {}, {}},            // no wrap near the limits
  };
  for (const Case& c : cases) {
    // Both rectangles must shrink together: in the third row only columns 8 and 9 fit in the
    // destination, so the source stops at 3 although it has pixels up to 4.
    const auto [dest, source] = PixelRegion::clamp_with_intersection(c.dx, c.dy, {0, 0, 10, 10}, c.sx, c.sy,
                                                                     {0, 0, 4, 4}, c.w, c.h);
    EXPECT_EQ(dest, c.dest) << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy;
    EXPECT_EQ(source, c.source) << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy;
  }
}

}  // namespace
}  // namespace render
