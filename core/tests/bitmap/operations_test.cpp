/*
 * Runs the bitmap operations on stores of a few pixels and checks both the resulting colours and
 * the bookkeeping around them. A test makes a store inside run, calls an operation, then reads the
 * pixels back, mostly with colours or get_pixel32. cpu_region and is_clean tell which part was
 * recorded as changed, and the backend's count of resolved sync handles tells whether a pending
 * GPU result was read back or dropped. No test resets that count, so later checks build on earlier
 * ones. Rectangles are x, y, width and height, while a PixelRegion holds two corners, the second
 * exclusive.
 */
#include "core/bitmap/operations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bitmap_fixture.hpp"
#include "core/bitmap/pixel.hpp"

namespace kestrune {
namespace {

namespace ops = bitmap::operations;
using render::PixelRegion;
using test::BitmapFixture;
using test::colours;

// Opaque colours equal their premultiplied form, so these values read back exactly as they were
// written.
constexpr std::uint32_t A = 0xFFFF0000, B = 0xFF00FF00, C = 0xFF0000FF;

using OperationsTest = test::OperationsFixture;

TEST_F(OperationsTest, SinglePixelsReadAndWriteThroughTheEncoding) {
  run([&](BitmapContext& cx) {
    // Alpha 0x80 scales red 255 down to 128 in the store. The reads below give 255 again because
    // they unpremultiply, and get_pixel also clears the alpha byte.
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 2, 2, true, 0x80FF0000);
    EXPECT_EQ(ops::get_pixel32(cx, data, 0, 0), 0x80FF0000u);
    EXPECT_EQ(ops::get_pixel(cx, data, 0, 0), 0x00FF0000u);
    EXPECT_EQ(ops::get_pixel32(cx, data, 2, 0), 0u) << "outside";
    ops::set_pixel32(cx, data, 5, 5, 0xFFFFFFFF);
    EXPECT_TRUE(test::is_clean(data)) << "a write outside records nothing";

    // setPixel keeps a transparent pixel's alpha: on alpha 0 nothing shows.
    const BitmapDataWrapper clear = BitmapFixture::store(cx.mc, 1, 1, true, 0);
    ops::set_pixel(cx, clear, 0, 0, 0x0000FF);
    // The raw word is checked as well as the script reading, since a pixel with alpha 0 reads as 0
    // whatever its stored channels are.
    EXPECT_EQ(clear.read()->pixel(0, 0), 0u);
    EXPECT_EQ(ops::get_pixel32(cx, clear, 0, 0), 0u);
    ops::set_pixel(cx, data, 1, 1, 0x0000FF);  // store order: red
    EXPECT_EQ(ops::get_pixel32(cx, data, 1, 1), 0x80FF0000u);

    const BitmapDataWrapper opaque = BitmapFixture::store(cx.mc, 1, 1, false, 0);
    // The low byte of the argument is red, so 0x563412 lands as red 0x12, green 0x34 and blue
    // 0x56.
    ops::set_pixel(cx, opaque, 0, 0, 0x563412);
    EXPECT_EQ(ops::get_pixel32(cx, opaque, 0, 0), 0xFF123456u);
    // An opaque store takes the three colour channels and puts 255 in place of the given alpha,
    // here 0.
    ops::set_pixel32(cx, opaque, 0, 0, 0x00ABCDEF);
    EXPECT_EQ(ops::get_pixel32(cx, opaque, 0, 0), 0xFFABCDEFu);
    EXPECT_EQ(test::cpu_region(opaque), (PixelRegion{0, 0, 1, 1}));
  });
}

TEST_F(OperationsTest, FillRectClipsTheRectangleAndDropsAGpuResultItOverwrites) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper small = BitmapFixture::store(cx.mc, 4, 4, true, 0);
    test::gpu_write(cx, small, {0, 0, 4, 4}, 0xFFFFFFFF, fx.backend);
    // The rectangle runs from -5 to 5 on both axes and is clipped to 0 to 4, which is the whole
    // store.
    ops::fill_rect(cx, small, {-5, -5, 10, 10}, 0xFF123456);
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 0u) << "the whole store is overwritten: no read-back";
    EXPECT_EQ(colours(cx, small), std::vector<std::uint32_t>(16, 0xFF123456));
    EXPECT_EQ(test::cpu_region(small), (PixelRegion{0, 0, 4, 4})) << "dropping made it Clean, so the write records";

    const BitmapDataWrapper wide = BitmapFixture::store(cx.mc, 10, 3, true, 0);
    // The GPU result holds row 2 alone, which the fill below does not touch. Dropping it would
    // lose that row, so it has to be read back before the CPU writes.
    test::gpu_write(cx, wide, {0, 2, 10, 3}, 0xFFFFFFFF, fx.backend);
    // A negative width reaches to the left: x runs from 10 back to 6, so the fill covers columns 6
    // to 9 of rows 0 and 1.
    ops::fill_rect(cx, wide, {10, 0, -4, 2}, A);
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 1u) << "a part of the store: the GPU result is read first";
    const auto pixels = colours(cx, wide);
    for (std::uint32_t y = 0; y < 3; ++y) {
      for (std::uint32_t x = 0; x < 10; ++x) {
        const std::uint32_t expected = y == 2 ? 0xFFFFFFFF : (x >= 6 ? A : 0);
        EXPECT_EQ(pixels[y * 10 + x], expected) << x << "," << y;
      }
    }
    // Row 2 came from the GPU and is not a CPU change, so the recorded region is the clipped fill
    // alone.
    EXPECT_EQ(test::cpu_region(wide), (PixelRegion{6, 0, 10, 2}));

    const BitmapDataWrapper untouched = BitmapFixture::store(cx.mc, 4, 4, true, 0);
    // Column 4 is the first one past a width of 4, so clipping leaves nothing. The next rectangle
    // starts inside the store but has no width.
    ops::fill_rect(cx, untouched, {4, 0, 3, 3}, A);
    ops::fill_rect(cx, untouched, {1, 1, 0, 3}, A);
    EXPECT_TRUE(test::is_clean(untouched)) << "empty regions do nothing";
  });
}

TEST_F(OperationsTest, FloodFillReplacesTheConnectedPixelsOfTheStartWord) {
  run([&](BitmapContext& cx) {
    // A ring of A around one B, and a C outside the ring's reach.
    const char* rows[] = {"AAAA.", "A.BA.", "AAAA.", "....C"};
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 5, 4, true, 0);
    for (std::uint32_t y = 0; y < 4; ++y) {
      for (std::uint32_t x = 0; x < 5; ++x) {
        const char c = rows[y][x];
        if (c != '.') ops::set_pixel32(cx, data, x, y, c == 'A' ? A : c == 'B' ? B : C);
      }
    }
    // The set-up writes left the store dirty. Without this step the is_clean check after the next
    // fill could not tell a new write from the old ones.
    data.write(cx.mc)->update_dirty_texture(cx.renderer);  // Clean again (no texture yet)
    ASSERT_TRUE(data.bitmap_handle(cx.renderer));
    ops::flood_fill(cx, data, 0, 0, A);
    EXPECT_TRUE(test::is_clean(data)) << "the start pixel already has the colour";
    // (3, 1) lies on the right side of the ring. The fill goes round all ten A pixels and leaves
    // the B and the empty pixel they enclose.
    ops::flood_fill(cx, data, 3, 1, C);
    // The recorded region is the box around the changed pixels, columns 0 to 3 and rows 0 to 2, so
    // it also takes in the unchanged middle.
    EXPECT_EQ(test::cpu_region(data), (PixelRegion{0, 0, 4, 3}));
    const auto pixels = colours(cx, data);
    for (std::uint32_t y = 0; y < 4; ++y) {
      for (std::uint32_t x = 0; x < 5; ++x) {
        const char c = rows[y][x];
        const std::uint32_t expected = c == 'A' ? C : c == 'B' ? B : c == 'C' ? C : 0;
        EXPECT_EQ(pixels[y * 5 + x], expected) << x << "," << y;
      }
    }
    ops::flood_fill(cx, data, 9, 0, B);  // outside: nothing
  });
}

TEST_F(OperationsTest, ColorBoundsScanThePremultipliedWords) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper opaque = BitmapFixture::store(cx.mc, 6, 4, false, 0x000000);
    // The mask keeps the alpha byte alone. The store was filled with alpha 0 but is opaque, so
    // each pixel has alpha 255 and matches.
    EXPECT_EQ(ops::color_bounds_rect(cx, opaque, true, 0xFF000000, 0xFF000000), (ops::Rect{0, 0, 6, 4}));
    ops::set_pixel32(cx, opaque, 2, 1, 0xFFFFFFFF);
    ops::set_pixel32(cx, opaque, 4, 3, 0xFFFFFFFF);
    // The mask applies to the wanted colour too: its alpha byte lies outside the mask and does not
    // stop the match. The hits at (2, 1) and (4, 3) span 4 - 2 + 1 = 3 columns and 3 - 1 + 1 = 3
    // rows.
    EXPECT_EQ(ops::color_bounds_rect(cx, opaque, true, 0x00FFFFFF, 0xFFFFFFFF), (ops::Rect{2, 1, 3, 3}));
    // With the flag false the box surrounds the pixels that differ from the colour. Those that are
    // not black are the same two.
    EXPECT_EQ(ops::color_bounds_rect(cx, opaque, false, 0xFFFFFFFF, 0xFF000000), (ops::Rect{2, 1, 3, 3}));
    // Without a match the result is the empty rectangle at the origin, not the store's bounds.
    EXPECT_EQ(ops::color_bounds_rect(cx, opaque, true, 0xFFFFFFFF, 0xFF00FF00), (ops::Rect{0, 0, 0, 0}));

    // A half-transparent pixel is needed to tell the two forms apart, since they are equal at
    // alpha 255.
    const BitmapDataWrapper one = BitmapFixture::store(cx.mc, 3, 3, true, 0);
    ops::set_pixel32(cx, one, 0, 0, 0x80FF0000);
    // Matched in the premultiplied form: red 128 at alpha 128.
    EXPECT_EQ(ops::color_bounds_rect(cx, one, true, 0xFFFFFFFF, 0x80FF0000), (ops::Rect{0, 0, 1, 1}));
  });
}

TEST_F(OperationsTest, HitTestsCompareAlphaWithTheirThresholds) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper clear = BitmapFixture::store(cx.mc, 4, 4, true, 0);
    // A pixel hits when its alpha is at least the threshold. Alpha 0 therefore passes 0 in the
    // rectangle test, but fails here, where 0 is raised to 1.
    EXPECT_FALSE(ops::hit_test_point(cx, clear, 0, 1, 1)) << "threshold 0 counts as 1 for a point";
    EXPECT_TRUE(ops::hit_test_rectangle(cx, clear, 0, {1, 1, 1, 1})) << "but not for a rectangle";
    EXPECT_FALSE(ops::hit_test_rectangle(cx, clear, 0, {5, 5, 2, 2})) << "a rectangle outside has no pixel";
    EXPECT_FALSE(ops::hit_test_point(cx, clear, 0, -1, 0));

    ops::set_pixel32(cx, clear, 2, 2, 0x80000000);
    // 0x180 cut to one byte is 0x80, equal to the alpha at (2, 2). Equality is a hit, and 0x81
    // below is the first threshold that misses.
    EXPECT_TRUE(ops::hit_test_point(cx, clear, 0x180, 2, 2)) << "the threshold's low byte";
    EXPECT_FALSE(ops::hit_test_point(cx, clear, 0x81, 2, 2));
    // From 3 back by 2 covers columns and rows 1 and 2, which takes in (2, 2).
    EXPECT_TRUE(ops::hit_test_rectangle(cx, clear, 0x80, {3, 3, -2, -2}));

    // The other store's pixel (1, 1) at (3, 3) meets (2, 2) when placed at (1, 1).
    const BitmapDataWrapper other = BitmapFixture::store(cx.mc, 2, 2, true, 0);
    ops::set_pixel32(cx, other, 1, 1, 0xFF000000);
    EXPECT_TRUE(ops::hit_test_bitmapdata(cx, clear, 0, 0, 0x80, other, 1, 1, 0xFF));
    EXPECT_FALSE(ops::hit_test_bitmapdata(cx, clear, 0, 0, 0x81, other, 1, 1, 0xFF));
    // Moved to (2, 2), the other store's opaque pixel falls on the transparent (3, 3), and its own
    // transparent (0, 0) falls on (2, 2). No position passes both thresholds.
    EXPECT_FALSE(ops::hit_test_bitmapdata(cx, clear, 0, 0, 0x80, other, 2, 2, 0xFF));
    // What counts is the distance between the two positions: from (-1, -1) to (0, 0) is the same
    // (1, 1) as in the first check.
    EXPECT_TRUE(ops::hit_test_bitmapdata(cx, clear, -1, -1, 0x80, other, 0, 0, 0xFF));
    // With both thresholds at 0 any overlapping pair would hit, so the miss has to come from x 9
    // lying past the width of 4.
    EXPECT_FALSE(ops::hit_test_bitmapdata(cx, clear, 0, 0, 0, other, 9, 0, 0)) << "no overlap";
    EXPECT_TRUE(ops::hit_test_bitmapdata(cx, clear, 0, 0, 0x80, clear, 0, 0, 0x80)) << "a store against itself";
  });
}

TEST_F(OperationsTest, ScrollCopiesInAnOrderThatNeverReadsAnOverwrittenPixel) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper row = BitmapFixture::store(cx.mc, 3, 1, true, 0);
    ASSERT_TRUE(ops::set_vector(cx, row, {0, 0, 3, 1}, std::vector<double>{A, B, C}));
    // A move to the right has to copy from the right end. Going from the left would spread the
    // first pixel and give A, A, A. Pixel 0 has no source and keeps its value.
    ops::scroll(cx, row, 1, 0);
    EXPECT_EQ(colours(cx, row), (std::vector<std::uint32_t>{A, A, B}));
    // A move to the left needs the opposite order: from {A, A, B}, copying from the right end
    // would give B, B, B.
    ops::scroll(cx, row, -1, 0);
    EXPECT_EQ(colours(cx, row), (std::vector<std::uint32_t>{A, B, B}));

    const BitmapDataWrapper still = BitmapFixture::store(cx.mc, 3, 1, true, A);
    ops::scroll(cx, still, 3, 0);
    // The smallest 32-bit value has no positive counterpart in 32 bits, so comparing its size with
    // the height cannot rest on a plain 32-bit negation.
    ops::scroll(cx, still, 0, std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(test::is_clean(still)) << "a scroll by the store's size or more does nothing";

    // 2 x 3, down by one and right by one.
    const BitmapDataWrapper grid = BitmapFixture::store(cx.mc, 2, 3, true, 0);
    ASSERT_TRUE(ops::set_vector(cx, grid, {0, 0, 2, 3}, std::vector<double>{1, 2, 3, 4, 5, 6}));
    const std::vector<std::uint32_t> before = colours(cx, grid);
    ops::scroll(cx, grid, 1, 1);
    EXPECT_EQ(colours(cx, grid), (std::vector<std::uint32_t>{before[0], before[1], before[2], before[0], before[4],
                                                             before[2]}));
    EXPECT_EQ(test::cpu_region(grid), (PixelRegion{0, 0, 2, 3}));
  });
}

TEST_F(OperationsTest, ColorTransformSkipsTheIdentityAndRestoresThePremultipliedForm) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 2, 1, true, 0x80FF8000);
    swf::ColorTransform doubled_alpha;
    // Raw 256 is a factor of one, so 512 doubles the alpha.
    doubled_alpha.a_multiply = swf::Fixed8::from_raw(512);
    // The pending GPU result acts as a probe: an operation that touched the pixels would have to
    // read it back first, and the count would rise.
    test::gpu_write(cx, data, {0, 0, 2, 1}, 0xFFFFFFFF, fx.backend);
    ops::color_transform(cx, data, {0, 0, 2, 1}, doubled_alpha);
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 0u) << "(1, 1, 1, 2) with no offsets is no change at all";
    data.sync(cx.renderer);

    ops::fill_rect(cx, data, {0, 0, 2, 1}, 0x80FF8000);
    // Green 128 at alpha 128 is stored as 64 and reads back as 127.
    swf::ColorTransform halve_red;
    halve_red.r_multiply = swf::Fixed8::from_raw(128);
    halve_red.b_add = 16;
    // The rectangle is clipped to the second pixel, which reads as red 255, green 127, blue 0. Red
    // becomes 255 * 128 / 256 = 127, green stays 127 and blue becomes 0 + 16, so the result is
    // 0x807F7F10. The first pixel is outside and shows the plain round trip.
    ops::color_transform(cx, data, {1, 0, 9, 9}, halve_red);
    EXPECT_EQ(colours(cx, data), (std::vector<std::uint32_t>{0x80FF7F00, 0x807F7F10}));

    const BitmapDataWrapper opaque = BitmapFixture::store(cx.mc, 1, 1, false, 0xFF204060);
    swf::ColorTransform fade;
    fade.a_multiply = swf::Fixed8::from_raw(0);
    ops::color_transform(cx, opaque, {0, 0, 1, 1}, fade);
    EXPECT_EQ(ops::get_pixel32(cx, opaque, 0, 0), 0xFF204060u) << "an opaque store stays opaque";
  });
}

TEST_F(OperationsTest, VectorsCheckTheirLengthBeforeAnyWrite) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 2, 2, true, A);
    // Four pixels need four elements. With the length checked up front, the first three pixels are
    // not written before the error.
    EXPECT_EQ(ops::set_vector(cx, data, {0, 0, 2, 2}, std::vector<double>{B, B, B}).error(),
              ops::Error::IndexOutOfBounds);
    EXPECT_EQ(colours(cx, data), std::vector<std::uint32_t>(4, A)) << "one element short changes nothing";
    EXPECT_TRUE(test::is_clean(data));

    // Numbers are taken modulo 2^32 with the fraction dropped: -1 becomes 0xFFFFFFFF, 2^32 + B
    // becomes B, and C + 0.9 becomes C. NaN becomes 0.
    const double numbers[] = {-1.0, 4294967296.0 + 0xFF00FF00, std::nan(""), 0xFF0000FF + 0.9};
    ASSERT_TRUE(ops::set_vector(cx, data, {0, 0, 2, 2}, numbers));
    EXPECT_EQ(colours(cx, data), (std::vector<std::uint32_t>{0xFFFFFFFF, B, 0, C}));
    // The corner (1, 1) with size -1 by -1 covers pixel (0, 0) alone.
    EXPECT_EQ(ops::get_vector(cx, data, {1, 1, -1, -1}), (std::vector<std::uint32_t>{0xFFFFFFFF}));
  });
}

TEST_F(OperationsTest, ByteArraysUseTheStorageByteOrderAndReportTheirFailures) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 2, 1, true, 0x80FF0000);
    std::vector<std::uint8_t> bytes{9};
    std::size_t position = 1;
    // The flag selects big-endian order, which puts alpha first: 80 FF 00 00. The little-endian
    // call after it gives 00 00 FF 80. The position moves from 1 to 5 to 9, and the byte in front
    // of it is kept.
    ASSERT_TRUE(ops::get_pixels_as_byte_array(cx, data, {0, 0, 1, 1}, {bytes, position, true}));
    ASSERT_TRUE(ops::get_pixels_as_byte_array(cx, data, {1, 0, 1, 1}, {bytes, position, false}));
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{9, 0x80, 0xFF, 0, 0, 0, 0, 0xFF, 0x80}));
    EXPECT_EQ(position, 9u);

    std::vector<std::uint8_t> full;
    // This is 4294967292. Four more bytes would end at 2^32, one more than a 32-bit position can
    // hold, so the call fails before the array grows.
    std::size_t at_limit = std::numeric_limits<std::uint32_t>::max() - 3;
    EXPECT_EQ(ops::get_pixels_as_byte_array(cx, data, {0, 0, 1, 1}, {full, at_limit, true}).error(),
              ops::Error::IndexOutOfBounds);
    EXPECT_TRUE(full.empty());
  });
  // A position far past the end would take 4 GiB to reach: the budget says no first.
  fx.arena.set_budget(1 << 20);
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 2, 1, true, 0x80FF0000);
    std::vector<std::uint8_t> empty;
    // This is 4294967287. Eight more bytes end at 2^32 - 1, which still fits, so the position
    // limit passes and the budget of 1 MiB is what refuses.
    std::size_t far = std::numeric_limits<std::uint32_t>::max() - 8;
    EXPECT_EQ(ops::get_pixels_as_byte_array(cx, data, {0, 0, 2, 1}, {empty, far, true}).error(),
              ops::Error::OutOfMemory);
    EXPECT_TRUE(empty.empty());
    // A failed call leaves the position where it was, so the caller's array and position still
    // agree.
    EXPECT_EQ(far, std::size_t{std::numeric_limits<std::uint32_t>::max() - 8});
  });
  fx.arena.clear_over_budget();
  run([&](BitmapContext& cx) {

    // 8 bytes for 3 pixels: two are written and recorded, then end of file.
    const BitmapDataWrapper three = BitmapFixture::store(cx.mc, 3, 1, true, 0);
    std::vector<std::uint8_t> eight{0xFF, 0x11, 0x22, 0x33, 0x80, 0xFF, 0, 0};
    std::size_t read_at = 0;
    EXPECT_EQ(ops::set_pixels_from_byte_array(cx, three, {0, 0, 3, 1}, {eight, read_at, true}).error(),
              ops::Error::EndOfFile);
    EXPECT_EQ(colours(cx, three), (std::vector<std::uint32_t>{0xFF112233, 0x80FF0000, 0}));
    // The bytes of the two complete pixels stay consumed although the call reports an error.
    EXPECT_EQ(read_at, 8u);
    // The region ends at x 2: the third pixel was not written and is not recorded.
    EXPECT_EQ(test::cpu_region(three), (PixelRegion{0, 0, 2, 1}));
  });
}

TEST_F(OperationsTest, SetPixelsDropsAGpuResultOnlyWhenItHoldsTheWholeStore) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper data = BitmapFixture::store(cx.mc, 2, 1, true, 0);
    std::vector<std::uint8_t> one_pixel{0xFF, 1, 2, 3};
    std::size_t position = 0;
    test::gpu_write(cx, data, {0, 0, 2, 1}, 0xFFFFFFFF, fx.backend);
    // Four bytes fill the first pixel, then the data ends. The call reports failure but the first
    // pixel stays written.
    EXPECT_FALSE(ops::set_pixels_from_byte_array(cx, data, {0, 0, 2, 1}, {one_pixel, position, true}));
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 1u) << "too few bytes: the GPU's second pixel is kept";
    EXPECT_EQ(colours(cx, data), (std::vector<std::uint32_t>{0xFF010203, 0xFFFFFFFF}));

    // Uploading the CPU change makes the store Clean again, so that the second GPU write starts
    // from the same state as the first.
    data.write(cx.mc)->update_dirty_texture(cx.renderer);
    test::gpu_write(cx, data, {0, 0, 2, 1}, 0xFFFFFFFF, fx.backend);
    std::vector<std::uint8_t> two_pixels{0xFF, 1, 2, 3, 0xFF, 4, 5, 6};
    // The first call moved the position to 4; the new array has to be read from its start.
    position = 0;
    EXPECT_TRUE(ops::set_pixels_from_byte_array(cx, data, {0, 0, 2, 1}, {two_pixels, position, true}));
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 1u) << "every pixel overwritten: no read-back";
    EXPECT_EQ(colours(cx, data), (std::vector<std::uint32_t>{0xFF010203, 0xFF040506}));
  });
}

}  // namespace
}  // namespace kestrune
