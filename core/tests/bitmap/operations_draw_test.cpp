/*
 * Checks draw and apply_filter, above all which work stays on the CPU and which goes to the GPU.
 * draw copies or blends on the CPU when the source is at most moved, clipped or given a colour
 * transform, and neither store has a GPU result in the way; scaling or a blend mode such as
 * Multiply becomes an offscreen render. The mock backend records those renders, so the tests tell
 * the two paths apart by its list and by the dirty state of the destination. draw returns true
 * when the backend cannot do the render, and false otherwise, even if there was nothing to draw.
 */
#include <gtest/gtest.h>

#include "bitmap_fixture.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"

namespace kestrune {
namespace draw_test {
namespace {

namespace ops = bitmap::operations;
using bitmap::pack;
using render::PixelRegion;
using test::colours;

constexpr std::uint32_t A = 0xFFFF0000, B = 0xFF00FF00;

// The backend is set to support offscreen renders before each test, so an empty render list means
// that draw chose the CPU and not that the GPU was unavailable. The stores made here are
// transparent.
struct DrawTest : test::OperationsFixture {
  DrawTest() { fx.backend.offscreen_supported = true; }
  static BitmapDataWrapper store(BitmapContext& cx, std::uint32_t width, std::uint32_t height, std::uint32_t fill) {
    return test::BitmapFixture::store(cx.mc, width, height, true, fill);
  }
  // A pixel has 20 twips, so 50 twips are 2.5 pixels.
  static ops::DrawOptions moved(std::int32_t tx_twips, std::int32_t ty_twips) {
    ops::DrawOptions options;
    options.transform.matrix = render::Matrix::translate(swf::Twips(tx_twips), swf::Twips(ty_twips));
    return options;
  }
  bool is_gpu_dirty(BitmapDataWrapper data) const {
    return std::holds_alternative<dirty::GpuModified>(data.read()->dirty_state());
  }
};

// An offset between pixels is rounded down instead of being sent to the GPU: 2.5 becomes 2, and
// ten source columns fill columns 2 to 11.
TEST_F(DrawTest, AnUntransformedStoreIsCopiedOnTheCpuAtTheFlooredPixel) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper source = store(cx, 10, 10, A);
    const BitmapDataWrapper destination = store(cx, 20, 10, 0);
    EXPECT_FALSE(ops::draw(cx, destination, source, moved(50, 0)));  // 2.5 pixels
    EXPECT_TRUE(fx.backend.offscreen_renders().empty());
    // The first 20 entries are the top row, so these indexes are x positions.
    const std::vector<std::uint32_t> row = colours(cx, destination);
    EXPECT_EQ(row[1], 0u);
    EXPECT_EQ(row[2], A);
    EXPECT_EQ(row[11], A);
    EXPECT_EQ(row[12], 0u);
    EXPECT_EQ(test::cpu_region(destination), (PixelRegion{2, 0, 12, 10}));

    // A clip of (0, 100, 0, 100) twips: the 5 x 5 pixels at the origin.
    const BitmapDataWrapper clipped = store(cx, 20, 10, 0);
    ops::DrawOptions options;
    // This rectangle lists both x edges before both y edges, unlike PixelRegion. 100 twips / 20 =
    // 5 pixels.
    options.clip = swf::Rectangle{swf::Twips(0), swf::Twips(100), swf::Twips(0), swf::Twips(100)};
    EXPECT_FALSE(ops::draw(cx, clipped, source, options));
    const std::vector<std::uint32_t> pixels = colours(cx, clipped);
    for (std::uint32_t y = 0; y < 10; ++y) {
      for (std::uint32_t x = 0; x < 20; ++x) EXPECT_EQ(pixels[y * 20 + x], x < 5 && y < 5 ? A : 0) << x << "," << y;
    }
  });
}

// A colour transform alone does not need the GPU: the source colour is changed first and then
// blended over the destination.
TEST_F(DrawTest, AColourTransformIsAppliedThenDrawnSourceOver) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper source = store(cx, 1, 1, 0xFFFFFFFF);
    const BitmapDataWrapper destination = store(cx, 1, 1, B);
    ops::DrawOptions options;
    // In an 8.8 number 256 stands for one, so 128 is a half, and (255 * 128) >> 8 gives 127.
    options.transform.color_transform.a_multiply = swf::Fixed8::from_raw(128);  // alpha 255 -> 127
    EXPECT_FALSE(ops::draw(cx, destination, source, options));
    EXPECT_TRUE(fx.backend.offscreen_renders().empty());
    // White at 127 over green: 127 + 0 and 127 + 255 * 128 / 255.
    EXPECT_EQ(destination.read()->pixel(0, 0), pack(127, 255, 127, 255));
  });
}

// Neither mode has an effect here, and draw still returns false, since doing nothing is not a
// failed render.
TEST_F(DrawTest, EraseAndAlphaDrawNothing) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper source = store(cx, 4, 4, A);
    const BitmapDataWrapper destination = store(cx, 4, 4, B);
    for (const swf::BlendMode mode : {swf::BlendMode::Erase, swf::BlendMode::Alpha}) {
      ops::DrawOptions options;
      options.blend_mode = mode;
      EXPECT_FALSE(ops::draw(cx, destination, source, options));
    }
    EXPECT_TRUE(test::is_clean(destination));
    EXPECT_TRUE(fx.backend.offscreen_renders().empty());
  });
}

TEST_F(DrawTest, TransformsBlendsAndPendingGpuResultsGoToTheGpu) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper source = store(cx, 4, 4, A);
    const BitmapDataWrapper scaled = store(cx, 16, 16, 0);
    ops::DrawOptions twice;
    // The factor 2 turns the 4 x 4 source into 8 x 8 pixels, which is the region rendered, not the
    // whole 16 x 16 store.
    twice.transform.matrix = render::Matrix{2, 0, 0, 2, swf::Twips(0), swf::Twips(0)};
    EXPECT_FALSE(ops::draw(cx, scaled, source, twice));
    ASSERT_EQ(fx.backend.offscreen_renders().size(), 1u);
    EXPECT_EQ(fx.backend.offscreen_renders()[0].region, (PixelRegion{0, 0, 8, 8})) << "the scaled bounds";
    EXPECT_TRUE(is_gpu_dirty(scaled));

    const BitmapDataWrapper multiplied = store(cx, 4, 4, 0);
    ops::DrawOptions multiply;
    // There is no transform this time, so the blend mode by itself is what rules out the CPU path.
    multiply.blend_mode = swf::BlendMode::Multiply;
    EXPECT_FALSE(ops::draw(cx, multiplied, source, multiply));
    EXPECT_EQ(fx.backend.offscreen_renders().size(), 2u);
    // The backend keeps the commands as text. The name must appear in them, or the source was
    // drawn without its blend mode.
    EXPECT_NE(fx.backend.offscreen_renders()[1].commands.find("Blend"), std::string::npos)
        << fx.backend.offscreen_renders()[1].commands;

    // A source GPU-dirty where it is read, or a destination waiting for the
    // GPU anywhere: no read-back, the GPU draws.
    const BitmapDataWrapper pending_source = store(cx, 4, 4, A);
    // One pending pixel inside the area read is enough: copying on the CPU would have to wait for
    // it first.
    test::gpu_write(cx, pending_source, {0, 0, 1, 1}, 0, fx.backend);
    EXPECT_FALSE(ops::draw(cx, store(cx, 4, 4, 0), pending_source, {}));
    const BitmapDataWrapper pending_destination = store(cx, 8, 8, 0);
    // The 4 x 4 source never reaches the corner from (6, 6) to (8, 8), yet it counts. The new
    // region is the union of both, so the earlier result is not lost.
    test::gpu_write(cx, pending_destination, {6, 6, 8, 8}, 0, fx.backend);
    const std::size_t renders = fx.backend.offscreen_renders().size();
    EXPECT_FALSE(ops::draw(cx, pending_destination, source, {}));
    EXPECT_EQ(fx.backend.offscreen_renders().size(), renders + 1);
    EXPECT_EQ(fx.backend.offscreen_renders().back().region, (PixelRegion{0, 0, 8, 8}))
        << "the pending region joins the drawn one";
    // Neither draw resolved the pending work; a wait would have raised this count.
    EXPECT_EQ(fx.backend.resolved_sync_handles(), 0u);
  });
}

TEST_F(DrawTest, ABackendWithoutOffscreenRendersSaysSoAndKeepsAPendingResult) {
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper destination = store(cx, 4, 4, 0);
    test::gpu_write(cx, destination, {0, 0, 2, 2}, pack(0, 0, 255, 255), fx.backend);
    fx.backend.offscreen_supported = false;
    ops::DrawOptions twice;
    twice.transform.matrix = render::Matrix{2, 0, 0, 2, swf::Twips(0), swf::Twips(0)};
    // Scaling leaves no CPU path to fall back on, so the missing support is reported as true.
    EXPECT_TRUE(ops::draw(cx, destination, store(cx, 1, 1, A), twice));
    // Blue shows two things at once: the pending result was not dropped, and no red was drawn over
    // it.
    EXPECT_EQ(colours(cx, destination)[0], 0xFF0000FFu) << "the earlier GPU result is still read back";

    // Nothing to draw: an empty source or destination never reaches the backend.
    EXPECT_FALSE(ops::draw(cx, destination, store(cx, 0, 0, 0), twice));
    EXPECT_FALSE(ops::draw(cx, store(cx, 0, 0, 0), destination, twice));
  });
}

TEST_F(DrawTest, ApplyFilterRunsOnTheGpuOrCopies) {
  const render::Filter blur = render::BlurFilter{swf::Fixed16::from_raw(4 << 16), swf::Fixed16::from_raw(4 << 16), 1 << 3};
  run([&](BitmapContext& cx) {
    const BitmapDataWrapper source = store(cx, 4, 4, A);
    // Not supported: the clipped rectangle is copied unchanged, unblended.
    const BitmapDataWrapper copied = store(cx, 4, 4, B);
    // Filters are not yet enabled on the backend, so the blur has no effect on the pixels.
    ops::apply_filter(cx, copied, source, {0, 0, 2, 2}, {1, 1}, blur);
    const std::vector<std::uint32_t> pixels = colours(cx, copied);
    // Indexes are y * 4 + x: 5 and 10 are (1, 1) and (2, 2), inside the copied square, while 0 and
    // 15 are the corners outside it.
    EXPECT_EQ(pixels[0], B);
    EXPECT_EQ(pixels[5], A);
    EXPECT_EQ(pixels[10], A);
    EXPECT_EQ(pixels[15], B);
    EXPECT_EQ(test::cpu_region(copied), (PixelRegion{1, 1, 3, 3}));

    const BitmapDataWrapper untouched = store(cx, 4, 4, B);
    // A width of 0 leaves nothing to copy, and no region may be recorded for it.
    ops::apply_filter(cx, untouched, source, {0, 0, 0, 2}, {0, 0}, blur);
    EXPECT_TRUE(test::is_clean(untouched));

    // Supported: the whole destination waits for the GPU, whatever the rectangle.
    fx.backend.filters_supported = true;
    const BitmapDataWrapper filtered = store(cx, 8, 6, B);
    ops::apply_filter(cx, filtered, source, {0, 0, 2, 2}, {1, 1}, blur);
    const auto* gpu = std::get_if<dirty::GpuModified>(&filtered.read()->dirty_state());
    ASSERT_TRUE(gpu);
    // The 2 x 2 rectangle does not narrow the region: the CPU has to treat all 8 x 6 pixels as out
    // of date.
    EXPECT_EQ(gpu->region, (PixelRegion{0, 0, 8, 6}));

    // An empty store on either side never reaches the backend.
    const BitmapDataWrapper empty = store(cx, 0, 0, 0);
    const BitmapDataWrapper kept = store(cx, 4, 4, B);
    // Filters are enabled by now, so it is the empty store that stops both calls. The missing
    // textures show that nothing was uploaded.
    ops::apply_filter(cx, kept, empty, {0, 0, 4, 4}, {0, 0}, blur);
    ops::apply_filter(cx, empty, source, {0, 0, 4, 4}, {0, 0}, blur);
    EXPECT_TRUE(test::is_clean(kept));
    EXPECT_FALSE(kept.read()->has_texture());
    EXPECT_FALSE(empty.read()->has_texture());
  });
}

}  // namespace
}  // namespace draw_test
}  // namespace kestrune
