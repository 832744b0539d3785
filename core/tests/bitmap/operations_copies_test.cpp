/*
 * Checks copying between bitmap stores: copy_pixels, copy_pixels_core and
 * copy_pixels_with_alpha_source. The rectangle is clipped against source and destination first,
 * then the pixels are copied or blended depending on the transparency of the stores and the
 * merge-alpha flag, and the written region is recorded as CPU-dirty. Several tests first leave a
 * GPU result pending with gpu_write and count the resolved sync handles, to show when a copy has
 * to wait for the GPU and when it must not. Blending results are compared as stored premultiplied
 * words, plain copies mostly as colours.
 */
#include <gtest/gtest.h>

#include <limits>

#include "bitmap_fixture.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"

namespace kestrune {
namespace copies_test {
namespace {

namespace ops = bitmap::operations;
using bitmap::pack;
using render::PixelRegion;
using test::colours;
using test::row;
using test::words;

// All four are opaque, so premultiplying leaves them unchanged, and none is 0, so a copied pixel
// stands out from an empty one.
constexpr std::uint32_t A = 0xFFFF0000, B = 0xFF00FF00, C = 0xFF0000FF, D = 0xFF808080;
// With these, x + width or a shifted edge passes the int32 range, which the clipping has to
// survive.
constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();

using CopiesTest = test::OperationsFixture;

// Pixels move one at a time from left to right with no temporary copy. Pixel 1 takes A from pixel
// 0, then pixel 2 takes the A just written to pixel 1; a copy through a buffer would give A, A, B.
TEST_F(CopiesTest, ACopyWithinOneStoreReadsWhatItWrote) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper data = row(cx, {A, B, C}, true);
    ops::copy_pixels(cx, data, data, {0, 0, 2, 1}, {1, 0}, false);
    EXPECT_EQ(colours(cx, data), (std::vector<std::uint32_t>{A, A, A}));
    // A PixelRegion holds two corners, the second exclusive, while the rectangle above holds x, y,
    // width and height: width 2 at x 1 ends at 3.
    EXPECT_EQ(test::cpu_region(data), (PixelRegion{1, 0, 3, 1}));

    // Onto itself in place: nothing at all, not even a wait for the GPU.
    const BitmapDataWrapper pending = row(cx, {A, B, C}, true);
    // The pending result makes a needless wait visible: it would raise the handle count and end
    // the GPU-modified state.
    test::gpu_write(cx, pending, {0, 0, 3, 1}, 0, fx.backend);
    ops::copy_pixels(cx, pending, pending, {0, 0, 3, 1}, {0, 0}, false);
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 0u);
    EXPECT_TRUE(std::holds_alternative<dirty::GpuModified>(pending.read()->dirty_state()));
  });
}

// A transparent source blends when the destination is opaque or merge_alpha is set. In the other
// cases the pixel replaces the destination, which also covers merge_alpha with an opaque source.
TEST_F(CopiesTest, BlendingDependsOnTheSourceAndTheDestination) {
  struct Case {
    const char* name;
    bool source_transparent;
    std::uint32_t source;
    bool destination_transparent;
    std::uint32_t destination;
    bool merge_alpha;
    std::uint32_t expected;  // stored word
  };
  // Red at alpha 128 is stored (128, 0, 0, 128); over blue, blue keeps
  // 255 * 127 / 255 = 127.
  const Case cases[] = {
      {"transparent onto opaque blends", true, 0x80FF0000, false, C, false, pack(128, 0, 127, 255)},
      {"merge-alpha blends alpha too", true, 0x80FF0000, true, C, true, pack(128, 0, 127, 255)},
      {"merge-alpha over nothing keeps the alpha", true, 0x80FF0000, true, 0, true, pack(128, 0, 0, 128)},
      {"without merge-alpha the word is copied", true, 0x80FF0000, true, C, false, pack(128, 0, 0, 128)},
      {"merge-alpha from an opaque source copies", false, B, true, 0x80FF0000, true, pack(0, 255, 0, 255)},
      {"a clear source over blue changes nothing", true, 0, true, C, true, pack(0, 0, 255, 255)},
  };
  run([&](BitmapContext& cx) {
    for (const Case& c : cases) {
      const BitmapDataWrapper source = row(cx, {c.source}, c.source_transparent);
      const BitmapDataWrapper destination = row(cx, {c.destination}, c.destination_transparent);
      ops::copy_pixels(cx, destination, source, {0, 0, 1, 1}, {0, 0}, c.merge_alpha);
      // The raw word is compared, as it shows the exact blend without a conversion back to a
      // colour.
      EXPECT_EQ(destination.read()->pixel(0, 0), c.expected) << c.name;
    }
  });
}

TEST_F(CopiesTest, TheCoreCopyKeepsAnOpaqueDestinationOpaque) {
  run([&](BitmapContext& cx) {
    // Without blending, the premultiplied colour bytes stay and alpha is 255.
    const BitmapDataWrapper source = row(cx, {0x80FF0000, C}, true);
    const BitmapDataWrapper opaque = row(cx, {B, B}, false);
    // The core copy takes the source before the destination, the reverse of copy_pixels. It also
    // leaves blending to the caller: copy_pixels with these stores would blend the
    // half-transparent red and keep 127 of the green.
    ops::copy_pixels_core(cx, source, opaque, {0, 0, 2, 1}, {0, 0, 2, 1}, false);
    EXPECT_EQ(words(opaque), (std::vector<std::uint32_t>{pack(128, 0, 0, 255), pack(0, 0, 255, 255)}));

    // Two whole stores of one size: the same words as pixel by pixel.
    const BitmapDataWrapper grid = test::BitmapFixture::store(cx.mc, 3, 2, true, 0);
    // The marked pixel sits in the last column of the last row, so a lost row or a wrong row
    // length changes the result.
    ops::set_pixel32(cx, grid, 2, 1, 0x80FF0000);
    // Filled with A, so a pixel the copy skipped cannot pass for one of the grid's empty ones.
    const BitmapDataWrapper copy = test::BitmapFixture::store(cx.mc, 3, 2, true, A);
    ops::copy_pixels(cx, copy, grid, {0, 0, 3, 2}, {0, 0}, false);
    EXPECT_EQ(words(copy), words(grid));
    EXPECT_EQ(test::cpu_region(copy), (PixelRegion{0, 0, 3, 2}));
  });
}

// Cutting the rectangle on one side moves the point by the same amount, and the other way round.
// For x -1 and width 3, source column -1 is dropped and A lands in column 1, not 0. A point of -2
// drops two source columns, so C lands in column 0.
TEST_F(CopiesTest, TheRectangleAndThePointAreClippedTogether) {
  struct Case {
    ops::Rect rect;
    ops::Point point;
    std::vector<std::uint32_t> expected;
  };
  const Case cases[] = {
      {{-1, 0, 3, 1}, {0, 0}, {0, A, B, 0}},
      {{2, 0, 10, 1}, {0, 0}, {C, D, 0, 0}},
      {{0, 0, 4, 1}, {3, 0}, {0, 0, 0, A}},
      {{0, 0, 4, 1}, {-2, 0}, {C, D, 0, 0}},
      {{0, 0, MAX, MAX}, {1, 0}, {0, A, B, C}},
      {{MAX, 0, MAX, 1}, {0, 0}, {0, 0, 0, 0}},
      {{0, 0, 4, 1}, {MIN, 0}, {0, 0, 0, 0}},
      {{0, 0, -2, 1}, {0, 0}, {0, 0, 0, 0}},
      {{0, 0, 4, 0}, {0, 0}, {0, 0, 0, 0}},
  };
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper source = row(cx, {A, B, C, D}, true);
    for (const Case& c : cases) {
      const BitmapDataWrapper destination = row(cx, {0, 0, 0, 0}, true);
      // The pending result covers the whole destination, so a copy that writes anything has to
      // wait for it.
      test::gpu_write(cx, destination, {0, 0, 4, 1}, 0, fx.backend);
      // The backend's count runs on through the loop, so each case compares with the value just
      // before its copy.
      const std::size_t resolved = fx.backend.resolved_sync_handles();
      ops::copy_pixels(cx, destination, source, c.rect, c.point, false);
      // No source pixel is 0, so four zeros mean that nothing was copied.
      const bool empty = c.expected == std::vector<std::uint32_t>(4, 0);
      EXPECT_EQ(fx.backend.resolved_sync_handles(), resolved + (empty ? 0 : 1))
          << "an empty clip does not even wait for the GPU; rect x " << c.rect.x << " point x " << c.point.x;
      // In the empty cases the result is still pending here. Syncing has to follow the count check
      // above, which it would otherwise upset.
      destination.sync(cx.renderer);
      EXPECT_EQ(colours(cx, destination), c.expected) << "rect x " << c.rect.x << " point x " << c.point.x;
    }
  });
}

TEST_F(CopiesTest, ASourceWaitsForTheGpuOnlyWhereItIsRead) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper source = test::BitmapFixture::store(cx.mc, 4, 1, true, A);
    // Column 3 alone is pending on the GPU, and its blue differs from the A in CPU memory.
    test::gpu_write(cx, source, {3, 0, 4, 1}, pack(0, 0, 255, 255), fx.backend);
    const BitmapDataWrapper destination = test::BitmapFixture::store(cx.mc, 4, 1, true, 0);
    ops::copy_pixels(cx, destination, source, {0, 0, 2, 1}, {0, 0}, false);
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 0u) << "(0..2) does not touch the GPU region (3..4)";
    // Columns 2 and 3 are read now, and the second is pending. The C in the result shows that the
    // read-back came before the copy.
    ops::copy_pixels(cx, destination, source, {2, 0, 2, 1}, {2, 0}, false);
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 1u);
    EXPECT_EQ(colours(cx, destination), (std::vector<std::uint32_t>{A, A, A, C}));
  });
}

// A transparent alpha store supplies the alpha, multiplied by the source's own: (128 * 128) >> 8 =
// 64. An opaque alpha store is ignored and the source keeps its own alpha. The result then blends
// if the destination is opaque or merge_alpha is set, and otherwise replaces the pixel.
TEST_F(CopiesTest, AnAlphaStoreGivesTheCopiedPixelsTheirAlpha) {
  struct Case {
    const char* name;
    bool source_transparent;
    std::uint32_t source;
    bool alpha_transparent;
    std::uint32_t alpha;
    bool destination_transparent;
    std::uint32_t destination;
    bool merge_alpha;
    std::uint32_t expected;  // stored word
  };
  const Case cases[] = {
      {"the alpha store's alpha", false, A, true, 0x80000000, true, 0, false, pack(128, 0, 0, 128)},
      {"times a transparent source's", true, 0x80FF0000, true, 0x80000000, true, 0, false, pack(64, 0, 0, 64)},
      {"an opaque alpha store: the source's", true, 0x80FF0000, false, 0, true, 0, false, pack(128, 0, 0, 128)},
      {"an opaque alpha store and source: 255", false, A, false, 0, true, 0, false, pack(255, 0, 0, 255)},
      {"an opaque destination blends", false, A, true, 0x80000000, false, C, false, pack(128, 0, 127, 255)},
      {"merge-alpha blends", false, A, true, 0x80000000, true, C, true, pack(128, 0, 127, 255)},
  };
  run([&](BitmapContext& cx) {
    for (const Case& c : cases) {
      const BitmapDataWrapper source = row(cx, {c.source}, c.source_transparent);
      const BitmapDataWrapper alpha = row(cx, {c.alpha}, c.alpha_transparent);
      const BitmapDataWrapper destination = row(cx, {c.destination}, c.destination_transparent);
      ops::copy_pixels_with_alpha_source(cx, destination, source, {0, 0, 1, 1}, {0, 0}, alpha, {0, 0},
                                         c.merge_alpha);
      EXPECT_EQ(destination.read()->pixel(0, 0), c.expected) << c.name;
    }
  });
}

TEST_F(CopiesTest, AnAlphaCopyVisitsOnlyPixelsEveryStoreHas) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper source = row(cx, {A, B, C}, false);
    const BitmapDataWrapper small_alpha = row(cx, {0xFF000000}, true);
    const BitmapDataWrapper destination = row(cx, {0, 0, 0}, true);
    // A transparent alpha store of one pixel: only the first pixel has an alpha.
    ops::copy_pixels_with_alpha_source(cx, destination, source, {0, 0, MAX, MAX}, {0, 0}, small_alpha, {0, 0},
                                       false);
    EXPECT_EQ(colours(cx, destination), (std::vector<std::uint32_t>{A, 0, 0}));
    // The recorded region comes from the clip of source and destination, so it covers three pixels
    // although the alpha store let just one be written.
    EXPECT_EQ(test::cpu_region(destination), (PixelRegion{0, 0, 3, 1}));
    // An opaque one is never read, so its size does not matter.
    const BitmapDataWrapper opaque_alpha = row(cx, {0}, false);
    // The rectangle starts at 1, so its right edge, 1 + MAX, passes the int32 range. Two source
    // pixels are left, and the third destination pixel keeps its 0.
    ops::copy_pixels_with_alpha_source(cx, destination, source, {1, 0, MAX, 1}, {0, 0}, opaque_alpha, {0, 0},
                                       false);
    EXPECT_EQ(colours(cx, destination), (std::vector<std::uint32_t>{B, C, 0}));
  });
}

TEST_F(CopiesTest, TheSourceAsItsOwnAlphaAtTheSameOriginIsAPlainCopy) {
  run([&](BitmapContext& cx) {
    // Pixel 0 is clear, so reading colour or alpha from the wrong column would give 0.
    const BitmapDataWrapper source = row(cx, {0, 0x80FF0000}, true);
    const BitmapDataWrapper plain = row(cx, {0, 0}, true);
    // The rectangle and the alpha point both start at (1, 0). Multiplying here would apply the
    // same alpha twice and give 64 instead of 128.
    ops::copy_pixels_with_alpha_source(cx, plain, source, {1, 0, 1, 1}, {0, 0}, source, {1, 0}, false);
    EXPECT_EQ(plain.read()->pixel(0, 0), pack(128, 0, 0, 128));
    // Elsewhere in the same store its alpha multiplies: (128 * 128) >> 8.
    const BitmapDataWrapper offset = row(cx, {0, 0}, true);
    // Both pixels are equal, so the differing origin is the one thing that separates this copy
    // from the plain one.
    const BitmapDataWrapper twice = row(cx, {0x80FF0000, 0x80FF0000}, true);
    ops::copy_pixels_with_alpha_source(cx, offset, twice, {1, 0, 1, 1}, {0, 0}, twice, {0, 0}, false);
    EXPECT_EQ(offset.read()->pixel(0, 0), pack(64, 0, 0, 64));
  });
}

}  // namespace
}  // namespace copies_test
}  // namespace kestrune
