#include <gtest/gtest.h>

#include "base/log.hpp"
#include "render/gpu/backend.hpp"
#include "render/gpu/log_targets.hpp"
#include "support/backend_fixture.hpp"

namespace render::gpu {
namespace {

using ::gpu::testing::Rgba;
using testing::pixel_at;

class FrameTest : public testing::BackendFixture {
protected:
  void SetUp() override {
    BackendFixture::SetUp();
    if (HasFatalFailure()) return;
    make_backend(8, 4);
  }
  bool every_pixel_is(const std::vector<std::uint8_t>& rgba, Rgba colour) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
      if (Rgba{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]} != colour) return false;
    }
    return rgba.size() == 8 * 4 * 4;
  }
};

TEST_F(FrameTest, EmptyListsClearToTheBackgroundAndPresent) {
  for (StageQuality quality : {StageQuality::Low, StageQuality::Best}) {
    backend_->set_quality(quality);
    backend_->submit_frame(swf::Color{10, 20, 30, 128}, CommandList{}, {});
    EXPECT_TRUE(every_pixel_is(target_->read_back(), Rgba{10, 20, 30, 128})) << stage_quality_name(quality);
  }
  EXPECT_EQ(target_->submits, 2);
  EXPECT_EQ(backend_->pending_count(), 0u);
}

TEST_F(FrameTest, TheFrameDrawsOverTheBackgroundAtEitherSampleCount) {
  for (StageQuality quality : {StageQuality::Low, StageQuality::Best}) {
    backend_->set_quality(quality);
    CommandList list;
    list.render_shape(solid_rect(0, 0, 4, 4, swf::Color{255, 0, 0, 255}), Transform{});
    backend_->submit_frame(swf::Color{0, 0, 255, 255}, std::move(list), {});
    const auto pixels = target_->read_back();
    EXPECT_EQ(pixel_at(pixels, 8, 1, 1), (Rgba{255, 0, 0, 255})) << stage_quality_name(quality);
    EXPECT_EQ(pixel_at(pixels, 8, 6, 2), (Rgba{0, 0, 255, 255})) << stage_quality_name(quality);
  }
}

// Draws outside every mask go in chunks without the stencil; masks one after
// the other share one chunk.
TEST_F(FrameTest, DrawsOutsideEveryMaskAreRecordedWithoutTheStencil) {
  const ShapeHandle square = solid_rect(0, 0, 4, 4, swf::Color{255, 0, 0, 255});
  auto masked = [&](CommandList& list) {
    list.push_mask();
    list.render_shape(square, Transform{});
    list.activate_mask();
    list.render_shape(square, Transform{});
    list.deactivate_mask();
    list.render_shape(square, Transform{});
    list.pop_mask();
  };
  auto stencils = [&](CommandList list) {
    DrawContext context = backend_->draw_context(backend_->texture_pool());
    std::vector<bool> out;
    for (const Chunk& chunk : chunk_blends(std::move(list), context, {StageQuality::Best, 8, 4}, LayerParentNone{})) {
      out.push_back(std::get<DrawChunk>(chunk).needs_stencil);
    }
    return out;
  };
  CommandList list;
  list.render_shape(square, Transform{});
  masked(list);
  masked(list);
  list.render_shape(square, Transform{});
  EXPECT_EQ(stencils(std::move(list)), (std::vector<bool>{false, true, false}));
}

TEST_F(FrameTest, CacheEntriesAreDrawnBeforeTheFrameThatShowsThem) {
  const BitmapHandle cache = *backend_->create_empty_texture(4, 4);
  CommandList cache_commands;
  cache_commands.render_shape(solid_rect(0, 0, 2, 4, swf::Color{0, 255, 0, 255}), Transform{});
  std::vector<BitmapCacheEntry> entries;
  entries.push_back(BitmapCacheEntry{cache, std::move(cache_commands), swf::Color{255, 255, 255, 255}, {}});
  CommandList frame;
  frame.render_bitmap(cache, Transform{}, false, PixelSnapping::Auto);
  backend_->submit_frame(swf::Color{0, 0, 0, 255}, std::move(frame), std::move(entries));
  const auto pixels = target_->read_back();
  EXPECT_EQ(pixel_at(pixels, 8, 0, 0), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(pixel_at(pixels, 8, 3, 0), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(pixel_at(pixels, 8, 6, 0), (Rgba{0, 0, 0, 255}));
}

TEST_F(FrameTest, WithoutAWindowImageTheCachesAreStillRedrawnAndNothingIsPresented) {
  const BitmapHandle cache = *backend_->create_empty_texture(4, 4);
  std::vector<BitmapCacheEntry> entries;
  entries.push_back(BitmapCacheEntry{cache, CommandList{}, swf::Color{255, 0, 255, 255}, {}});
  target_->fail_next_acquire = true;
  base::log::Capture capture("warn");
  backend_->submit_frame(swf::Color{0, 0, 0, 255}, CommandList{}, std::move(entries));
  EXPECT_TRUE(capture.contains(LOG_TARGET_BACKEND, base::log::Level::Warn,
                               "Couldn't begin new render frame: the window image is out of date"));
  EXPECT_EQ(target_->submits, 0);
  EXPECT_EQ(target_->resizes, 1);
  const auto pixels = read_bitmap(cache);
  ASSERT_EQ(pixels.size(), 64u);
  for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(pixel_at(pixels, 4, i % 4, i / 4), (Rgba{255, 0, 255, 255}));
  // The next frame goes ahead as usual.
  backend_->submit_frame(swf::Color{0, 0, 0, 255}, CommandList{}, {});
  EXPECT_EQ(target_->submits, 1);
}

// A host that says stop while a frame of many draws is compared with the
// last one or recorded: the frame is not submitted (the window keeps the
// frame before), its caches still reach the GPU with the next submission,
// and the next frame is drawn whole. The host is asked no more once it said
// stop. Both when the frame changes the structure of the list (a whole
// redraw) and when it moves every draw (the damage of each is taken first).
TEST_F(FrameTest, AFrameTheHostStopsWhileItIsRecordedIsNotShown) {
  const ShapeHandle red = solid_rect(0, 0, 8, 4, swf::Color{255, 0, 0, 255});
  const auto many_draws = [&](int count, double x) {
    CommandList list;
    for (int i = 0; i < count; ++i) list.render_shape(red, testing::translated(x, 0));
    return list;
  };
  constexpr int kDraws = 3 * static_cast<int>(RecordingStop::kDrawsBetweenAsks);
  for (const bool moved : {false, true}) {
    make_backend(8, 4);
    backend_->submit_frame(swf::Color{0, 0, 255, 255}, moved ? many_draws(kDraws, 4) : CommandList{}, {});
    const int submits = target_->submits;
    const std::vector<std::uint8_t> before = target_->read_back();
    int asks = 0;
    backend_->set_work_interrupt([&] { return ++asks > 1; });
    // A frame with a cache is never compared: only the whole redraw has one.
    const BitmapHandle cache = *backend_->create_empty_texture(4, 4);
    std::vector<BitmapCacheEntry> entries;
    CommandList frame = many_draws(kDraws, 0);
    if (!moved) {
      entries.push_back(BitmapCacheEntry{cache, CommandList{}, swf::Color{255, 0, 255, 255}, {}});
      frame.render_bitmap(cache, Transform{}, false, PixelSnapping::Auto);
    }
    backend_->submit_frame(swf::Color{0, 255, 0, 255}, std::move(frame), std::move(entries));
    EXPECT_EQ(asks, 2) << moved;
    EXPECT_EQ(target_->submits, submits) << moved;
    EXPECT_EQ(target_->read_back(), before) << moved;
    EXPECT_FALSE(backend_->has_kept_frame()) << moved;
    if (!moved) {
      const auto cached = read_bitmap(cache);
      ASSERT_EQ(cached.size(), 64u);
      EXPECT_EQ(pixel_at(cached, 4, 1, 1), (Rgba{255, 0, 255, 255}));
    }
    // The next frame, with nobody to ask, is drawn whole and shown.
    backend_->set_work_interrupt({});
    backend_->submit_frame(swf::Color{0, 255, 0, 255}, many_draws(kDraws, 0), {});
    EXPECT_EQ(target_->submits, submits + 1) << moved;
    EXPECT_TRUE(every_pixel_is(target_->read_back(), Rgba{255, 0, 0, 255})) << moved;
    EXPECT_FALSE(backend_->last_redrawn_areas().has_value()) << moved;
  }
}

// The recording of a list stops within a piece of draws of the host's word.
TEST_F(FrameTest, TheRecordingOfAListEndsSoonAfterTheHostSaysStop) {
  const ShapeHandle red = solid_rect(0, 0, 8, 4, swf::Color{255, 0, 0, 255});
  constexpr std::size_t kPiece = RecordingStop::kDrawsBetweenAsks;
  CommandList list;
  for (std::size_t i = 0; i < 3 * kPiece; ++i) list.render_shape(red, Transform{});
  int asks = 0;
  RecordingStop stop([&] { return ++asks > 1; });
  DrawContext context = backend_->draw_context(backend_->texture_pool());
  context.stop = &stop;
  std::size_t recorded = 0;
  for (const Chunk& chunk : chunk_blends(std::move(list), context, {StageQuality::Low, 8, 4}, LayerParentNone{}))
    recorded += std::get<DrawChunk>(chunk).draws.size();
  EXPECT_TRUE(stop.stopped());
  EXPECT_EQ(asks, 2);
  EXPECT_GE(recorded, kPiece);
  EXPECT_LT(recorded, 2 * kPiece);
}

}  // namespace
}  // namespace render::gpu
