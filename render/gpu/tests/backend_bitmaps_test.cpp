/*
 * Tests how the backend scales, registers, updates, draws into and reads back bitmaps. The fixture
 * makes a small backend for its tests, and pixels come back either through read_bitmap or by
 * resolving the sync handle of an offscreen render. Several tests also watch pending_count and
 * last_submission, which show whether work is still being gathered or has been flushed to the GPU.
 */
#include <gtest/gtest.h>

#include "render/gpu/backend.hpp"
#include "render/gpu/downscale.hpp"
#include "support/backend_fixture.hpp"

namespace render::gpu {
namespace {

using ::gpu::testing::Rgba;
using testing::filled;
using testing::pixel_at;

// The rows a sync handle resolves to, without their padding, and the calls made.
struct Resolved {
  // Copied as delivered, padding included: a stride of 256 makes a row 64 pixels wide, the width
  // the tests give pixel_at.
  std::vector<std::uint8_t> pixels;
  std::uint32_t stride = 0;
  // Lets a test tell an empty result from a callback that did not run.
  int calls = 0;
};

TEST(Downscale, SizesFitTheLimitAndKeepTheAspectRatio) {
  struct Case {
    std::uint32_t w, h, limit, out_w, out_h;
  };
  // The longer side becomes the limit: 5000 * 8192 / 10000 = 4096. A size within the limit stays,
  // and 100000 x 1 keeps a height of 1 where the ratio would round to 0.
  for (const Case c : {Case{10000, 5000, 8192, 8192, 4096}, Case{5000, 10000, 8192, 4096, 8192},
                       Case{100, 50, 8192, 100, 50}, Case{100000, 1, 8192, 8192, 1}, Case{20, 10, 8, 8, 4}}) {
    EXPECT_EQ(downscaled_size(c.w, c.h, c.limit), (std::pair{c.out_w, c.out_h})) << c.w << " x " << c.h;
  }
}

TEST(Downscale, AFlatColourStaysFlatAndAnEdgeStaysWhereItWas) {
  Bitmap flat = Bitmap::make(20, 10, BitmapFormat::Rgba, filled(20, 10, {40, 80, 120, 200}));
  ASSERT_TRUE(downscale_to_limit(flat, 8));
  EXPECT_EQ(flat.width(), 8u);
  EXPECT_EQ(flat.height(), 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(flat.data().begin(), flat.data().end()), filled(8, 4, {40, 80, 120, 200}));
  // Left half white, right half transparent.
  std::vector<std::uint8_t> edge;
  for (std::uint32_t i = 0; i < 40 * 2; ++i) {
    const bool left = (i % 40) < 20;
    edge.insert(edge.end(), {std::uint8_t(left ? 255 : 0), std::uint8_t(left ? 255 : 0), std::uint8_t(left ? 255 : 0),
                             std::uint8_t(left ? 255 : 0)});
  }
  Bitmap halves = Bitmap::make(40, 2, BitmapFormat::Rgba, std::move(edge));
  ASSERT_TRUE(downscale_to_limit(halves, 10));
  const std::vector<std::uint8_t> out(halves.data().begin(), halves.data().end());
  // The outer columns stand for source columns 0 to 3 and 36 to 39, far from the edge at 20, so
  // blending there is not expected to reach them.
  EXPECT_EQ(pixel_at(out, 10, 0, 0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(pixel_at(out, 10, 9, 0), (Rgba{0, 0, 0, 0}));
  Bitmap small = Bitmap::make(4, 4, BitmapFormat::Rgba, filled(4, 4, {1, 2, 3, 4}));
  // A bitmap exactly at the limit is left alone, which the call reports as false.
  EXPECT_FALSE(downscale_to_limit(small, 4));
}

class BitmapTest : public testing::BackendFixture {
protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // A fatal assertion leaves just the function it is in, so a failure in the base has to be
    // checked before going on.
    if (HasFatalFailure()) return;
    make_backend(8, 8);
  }

  // The callback writes to a local, so this relies on it running before resolve_sync_handle
  // returns.
  Resolved resolve(SyncHandle handle) {
    Resolved out;
    auto done = backend_->resolve_sync_handle(std::move(handle),
                                              [&](std::span<const std::uint8_t> bytes, std::uint32_t stride) {
                                                ++out.calls;
                                                out.stride = stride;
                                                out.pixels.assign(bytes.begin(), bytes.end());
                                              });
    EXPECT_TRUE(done);
    return out;
  }

  // The device's texture limit, lowered for one test.
  struct LimitOverride {
    Descriptors& d;
    std::uint32_t saved;
    LimitOverride(Descriptors& descriptors, std::uint32_t limit)
        : d(descriptors), saved(descriptors.limits.max_texture_dimension_2d) {
      d.limits.max_texture_dimension_2d = limit;
    }
    // Runs also when an ASSERT leaves the test early, so the lowered limit does not stay behind.
    ~LimitOverride() { d.limits.max_texture_dimension_2d = saved; }
  };
};

TEST_F(BitmapTest, ZeroSizesAreRefusedBeforeTheyReachTheDevice) {
  auto lossless = backend_->register_bitmap(Bitmap::make(0, 5, BitmapFormat::Rgba, {}));
  ASSERT_FALSE(lossless);
  EXPECT_EQ(lossless.error().message(), "Texture size must be at least 1 x 1, got 0 x 5");
  for (auto [w, h] : {std::pair{0u, 4u}, std::pair{4u, 0u}}) {
    auto empty = backend_->create_empty_texture(w, h);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().kind(), ErrorKind::EmptySize);
  }
  const std::uint32_t max = static_cast<std::uint32_t>(descriptors().limits.max_texture_dimension_2d);
  auto large = backend_->create_empty_texture(max + 1, 1);
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().kind(), ErrorKind::TooLarge);
}

TEST_F(BitmapTest, RegisteredPixelsAndEmptyTexturesReadBack) {
  const BitmapHandle bitmap = rgba_bitmap(3, 2, filled(3, 2, {1, 2, 3, 4}));
  EXPECT_EQ(read_bitmap(bitmap), filled(3, 2, {1, 2, 3, 4}));
  const BitmapHandle empty = *backend_->create_empty_texture(5, 3);
  EXPECT_EQ(read_bitmap(empty), filled(5, 3, {0, 0, 0, 0}));
}

TEST_F(BitmapTest, UpdatesWriteTheirRegionAndAnEmptyRegionNeitherWritesNorFlushes) {
  const BitmapHandle bitmap = rgba_bitmap(4, 4, filled(4, 4, {0, 0, 0, 0}));
  // A counted operation makes a flush visible: it would drop the count from 1 to 0.
  backend_->count_offscreen_operation();
  // Regions are minimum then maximum corner, so x from 2 to 2 has no width and the update does
  // nothing.
  ASSERT_TRUE(backend_->update_texture(bitmap, Bitmap::make(4, 4, BitmapFormat::Rgba, filled(4, 4, {9, 9, 9, 9})),
                                       {2, 1, 2, 4}));
  EXPECT_EQ(backend_->pending_count(), 1u);
  EXPECT_FALSE(backend_->last_submission());
  // The bottom 9 is cut to the height 4, so columns 1 and 2 of rows 1 to 3 are written. This time
  // the pending work is flushed.
  ASSERT_TRUE(backend_->update_texture(bitmap, Bitmap::make(4, 4, BitmapFormat::Rgba, filled(4, 4, {9, 9, 9, 9})),
                                       {1, 1, 3, 9}));
  EXPECT_EQ(backend_->pending_count(), 0u);
  const auto pixels = read_bitmap(bitmap);
  EXPECT_EQ(pixel_at(pixels, 4, 0, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(pixel_at(pixels, 4, 1, 1), (Rgba{9, 9, 9, 9}));
  EXPECT_EQ(pixel_at(pixels, 4, 2, 3), (Rgba{9, 9, 9, 9}));
  EXPECT_EQ(pixel_at(pixels, 4, 3, 1), (Rgba{0, 0, 0, 0}));
}

TEST_F(BitmapTest, BitmapsBeyondTheLimitAreReducedAndTheirUpdatesReplaceThemWhole) {
  LimitOverride limit(descriptors(), 8);
  const BitmapHandle bitmap = rgba_bitmap(20, 10, filled(20, 10, {255, 0, 0, 255}));
  const Texture& texture = downcast_handle<Texture>(*bitmap);
  EXPECT_EQ(texture.texture.width(), 8u);
  EXPECT_EQ(texture.texture.height(), 4u);
  // The region names one pixel, yet all 8 x 4 turn blue: the new bitmap, reduced in turn, replaces
  // the whole content.
  ASSERT_TRUE(backend_->update_texture(
      bitmap, Bitmap::make(20, 10, BitmapFormat::Rgba, filled(20, 10, {0, 0, 255, 255})), {0, 0, 1, 1}));
  EXPECT_EQ(read_bitmap(bitmap), filled(8, 4, {0, 0, 255, 255}));
}

TEST_F(BitmapTest, OffscreenRendersDrawOverTheOldPixelsAndReadBackTheirBounds) {
  const BitmapHandle bitmap = rgba_bitmap(8, 8, filled(8, 8, {0, 255, 0, 255}));
  CommandList list;
  list.render_shape(solid_rect(0, 0, 4, 8, swf::Color{255, 0, 0, 255}), Transform{});
  std::optional<SyncHandle> handle = backend_->render_offscreen(bitmap, std::move(list), StageQuality::Low,
                                                                {2, 1, 5, 3});
  ASSERT_TRUE(handle);
  auto& sync = static_cast<GpuSyncHandle&>(**handle);
  // Nothing has been copied to a buffer yet; the handle remembers the area until it is resolved.
  ASSERT_TRUE(std::holds_alternative<GpuSyncHandle::NotCopied>(sync.state));
  EXPECT_EQ(std::get<GpuSyncHandle::NotCopied>(sync.state).copy_area, (PixelRegion{2, 1, 5, 3}));
  EXPECT_EQ(backend_->pending_count(), 1u);
  const Resolved read = resolve(std::move(*handle));
  EXPECT_EQ(read.calls, 1);
  // Three pixels a row: 12 bytes of pixels in a 256-byte row.
  EXPECT_EQ(read.stride, 256u);
  ASSERT_EQ(read.pixels.size(), 2u * 256u);
  // Red covers columns 0 to 3 and the area starts at column 2, so its first two columns are red
  // and its third, source column 4, is green.
  EXPECT_EQ(pixel_at(read.pixels, 64, 0, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel_at(read.pixels, 64, 1, 0), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel_at(read.pixels, 64, 2, 0), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(pixel_at(read.pixels, 64, 2, 1), (Rgba{0, 255, 0, 255}));
}

TEST_F(BitmapTest, ReadBackAreasAreClampedAndAnEmptyOneGivesNoRows) {
  const BitmapHandle bitmap = rgba_bitmap(4, 4, filled(4, 4, {7, 7, 7, 7}));
  // Clamping leaves the single pixel (3, 3) of this area, so one padded row comes back.
  const Resolved clamped = resolve(
      *backend_->render_offscreen(bitmap, CommandList{}, StageQuality::Low, {3, 3, 100, 100}));
  EXPECT_EQ(clamped.calls, 1);
  ASSERT_EQ(clamped.pixels.size(), 256u);
  EXPECT_EQ(pixel_at(clamped.pixels, 64, 0, 0), (Rgba{7, 7, 7, 7}));
  // The area starts at column 6, right of the 4 wide bitmap. The callback still runs once, with no
  // bytes.
  const Resolved empty = resolve(*backend_->render_offscreen(bitmap, CommandList{}, StageQuality::Low, {6, 0, 9, 4}));
  EXPECT_EQ(empty.calls, 1);
  EXPECT_TRUE(empty.pixels.empty());
}

TEST_F(BitmapTest, TheHundredAndFirstOffscreenRenderFlushes) {
  const BitmapHandle bitmap = rgba_bitmap(2, 2, filled(2, 2, {0, 0, 0, 0}));
  // A hundred renders gather without a submission; the next one brings the flush and resets the
  // count.
  for (int i = 0; i < 100; ++i) backend_->render_offscreen(bitmap, CommandList{}, StageQuality::Low, {0, 0, 2, 2});
  EXPECT_FALSE(backend_->last_submission());
  backend_->render_offscreen(bitmap, CommandList{}, StageQuality::Low, {0, 0, 2, 2});
  EXPECT_TRUE(backend_->last_submission());
  EXPECT_EQ(backend_->pending_count(), 0u);
}

TEST(FilterCopy, ResultsAreClippedToTheDestination) {
  // Ten columns and five rows fall off the left and top, so the copy starts at (10, 5) of the
  // result and 10 x 15 remain.
  EXPECT_EQ(clip_filter_copy(20, 20, 30, 30, -10, -5), (FilterCopy{10, 5, 0, 0, 10, 15}));
  EXPECT_EQ(clip_filter_copy(20, 20, 30, 30, 25, 0), (FilterCopy{0, 0, 25, 0, 5, 20}));
  // Starting at the right edge, or ending at the left one as below, leaves nothing to copy.
  EXPECT_EQ(clip_filter_copy(20, 20, 30, 30, 30, 0), std::nullopt);
  EXPECT_EQ(clip_filter_copy(20, 20, 30, 30, -20, 0), std::nullopt);
  // The extremes check that the edge arithmetic does not overflow.
  EXPECT_EQ(clip_filter_copy(20, 20, 30, 30, INT32_MIN, INT32_MAX), std::nullopt);
}

TEST_F(BitmapTest, FilterResultsAreCopiedOntoTheDestinationWithItsWholeAreaToReadBack) {
  // The result: its pixel (10, 5) and below-right red, the rest green.
  std::vector<std::uint8_t> result_pixels;
  for (std::uint32_t y = 0; y < 20; ++y) {
    for (std::uint32_t x = 0; x < 20; ++x) {
      const bool red = x >= 10 && y >= 5;
      result_pixels.insert(result_pixels.end(), {std::uint8_t(red ? 255 : 0), std::uint8_t(red ? 0 : 255), 0, 255});
    }
  }
  const BitmapHandle result = rgba_bitmap(20, 20, std::move(result_pixels));
  const BitmapHandle destination = rgba_bitmap(12, 12, filled(12, 12, {0, 0, 255, 255}));
  const ::gpu::Texture& result_texture = downcast_handle<Texture>(*result).texture;
  std::optional<SyncHandle> handle = backend_->copy_filter_result(result_texture, destination, -10, -5);
  ASSERT_TRUE(handle);
  EXPECT_EQ(std::get<GpuSyncHandle::NotCopied>(static_cast<GpuSyncHandle&>(**handle).state).copy_area,
            (PixelRegion{0, 0, 12, 12}));
  const auto pixels = read_bitmap(destination);
  EXPECT_EQ(pixel_at(pixels, 12, 0, 0), (Rgba{255, 0, 0, 255}));
  // The shift puts the result's red part at columns 0 to 9, and its 15 rows are cut to the 12
  // there are. Columns 10 and 11 keep the old blue.
  EXPECT_EQ(pixel_at(pixels, 12, 9, 11), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(pixel_at(pixels, 12, 10, 0), (Rgba{0, 0, 255, 255}));
  // At x 12 the result lies fully outside, so there is no handle.
  EXPECT_FALSE(backend_->copy_filter_result(result_texture, destination, 12, 0));
}

}  // namespace
}  // namespace render::gpu
