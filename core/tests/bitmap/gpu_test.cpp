// The pixel store on the GPU backend (headless, on the software driver):
// uploads of CPU-dirty regions, draws into a store's texture and their
// read-back with the device's padded row stride.
#include <gtest/gtest.h>

#include "backend_fixture.hpp"
#include "filter_reference.hpp"
#include "bitmap_fixture.hpp"
#include "core/bitmap/operations.hpp"
#include "core/bitmap/pixel.hpp"
#include "core/display_object/graphic.hpp"
#include "core/drawing/drawing.hpp"
#include "render/real_movies.hpp"

namespace kestrune {
namespace {

namespace ops = bitmap::operations;
using render::PixelRegion;

class BitmapDataGpuTest : public render::gpu::testing::BackendFixture {
protected:
  void SetUp() override {
    BackendFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be looked
    // for here before a backend is made.
    if (HasFatalFailure()) return;
    make_backend(64, 64);
  }

  // Draws `source` unscaled into `target`'s texture over its whole region,
  // leaving the result pending on the GPU as a draw into a store does.
  void draw_into(BitmapContext& cx, BitmapDataWrapper source, BitmapDataWrapper target) {
    // Both handles are taken before the draw is recorded: bitmap_handle registers a texture or
    // uploads its dirty region, so the GPU sees the current CPU words.
    auto source_texture = source.bitmap_handle(cx.renderer);
    auto target_texture = target.bitmap_handle(cx.renderer);
    // A failed assertion leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(source_texture && target_texture);
    render::CommandList commands;
    commands.render_bitmap(*source_texture, render::Transform{}, false, render::PixelSnapping::Always);
    const PixelRegion whole = target.read()->whole();
    auto sync = cx.renderer.render_offscreen(*target_texture, std::move(commands), render::StageQuality::Low, whole);
    ASSERT_TRUE(sync);
    // Without this mark the target would go on serving its old CPU words, because nothing else
    // tells the store that its texture has newer pixels.
    target.write(cx.mc)->set_gpu_dirty(cx.mc, std::move(*sync), whole);
  }

  test::BitmapFixture fx;
};

TEST_F(BitmapDataGpuTest, CpuWritesReachTheTextureAndGpuDrawsComeBack) {
  fx.run_on(*backend_, [&](BitmapContext& cx, test::BitmapRoot&) {
    // 5 pixels wide: its rows are padded on the way back.
    const BitmapDataWrapper source = test::BitmapFixture::store(cx.mc, 5, 3, true, 0xFF0000FF);
    const BitmapDataWrapper target = test::BitmapFixture::store(cx.mc, 5, 3, true, 0);
    // Registering first makes the writes below reach the texture as an update of the dirty region
    // instead of as part of the first upload.
    ASSERT_TRUE(source.bitmap_handle(cx.renderer));
    ops::set_pixel32(cx, source, 4, 2, 0x80FF0000);
    ops::fill_rect(cx, source, {0, 0, 2, 1}, 0xFF00FF00);
    // {4, 2, 5, 3} from the pixel and {0, 0, 2, 1} from the fill join to the whole store, so
    // untouched blue pixels go up again as well.
    EXPECT_EQ(test::cpu_region(source), (PixelRegion{0, 0, 5, 3}));

    draw_into(cx, source, target);  // uploads the dirty region first
    EXPECT_TRUE(test::is_clean(source));
    EXPECT_FALSE(target.can_read(PixelRegion::for_pixel(0, 0)));
    // This read is what waits for the GPU. A row is 5 * 4 = 20 bytes of pixels, and the padding
    // after it must not end up in the store.
    const std::vector<std::uint32_t> drawn = ops::get_vector(cx, target, {0, 0, 5, 3});
    EXPECT_TRUE(test::is_clean(target));
    EXPECT_EQ(drawn, ops::get_vector(cx, source, {0, 0, 5, 3}));
    // Index y * 5 + x picks one pixel of each kind: 0 is in the filled strip, 14 is (4, 2) with
    // half alpha, and 7 is (2, 1), which kept the blue fill. The target started transparent, so
    // the half-alpha red comes through unmixed.
    EXPECT_EQ(drawn[0], 0xFF00FF00u);
    EXPECT_EQ(drawn[14], 0x80FF0000u);
    EXPECT_EQ(drawn[7], 0xFF0000FFu);
  });
}

TEST_F(BitmapDataGpuTest, AScaledDrawRendersIntoTheStoreAndReadsBack) {
  fx.run_on(*backend_, [&](BitmapContext& cx, test::BitmapRoot&) {
    const BitmapDataWrapper red = test::BitmapFixture::store(cx.mc, 2, 2, true, 0xFFFF0000);
    const BitmapDataWrapper target = test::BitmapFixture::store(cx.mc, 8, 8, true, 0);
    ops::DrawOptions twice;
    // The 2 x 2 source grows to 4 x 4 pixels and moves right by 20 twips, one pixel, so it covers
    // x from 1 to 4 and y from 0 to 3.
    twice.transform.matrix = render::Matrix{2, 0, 0, 2, swf::Twips(20), swf::Twips(0)};
    EXPECT_FALSE(ops::draw(cx, target, red, twice));
    EXPECT_FALSE(target.can_read(PixelRegion::for_pixel(1, 1))) << "the scaled draw went to the GPU";
    const std::vector<std::uint32_t> drawn = test::colours(cx, target);
    for (std::uint32_t y = 0; y < 8; ++y) {
      for (std::uint32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(drawn[y * 8 + x], x >= 1 && x < 5 && y < 4 ? 0xFFFF0000u : 0u) << x << "," << y;
      }
    }
  });
}

TEST_F(BitmapDataGpuTest, AVectorSquareDrawnIntoAStoreReadsBackRed) {
  fx.run_on(*backend_, [&](BitmapContext& cx, test::BitmapRoot& root) {
    // A 4 x 4 pixel square of a script shape, drawn one pixel in.
    const DisplayObject shape = graphic::empty(cx.mc, fx.movie);
    // The root keeps the shape reachable for as long as the arena lives.
    root.bitmaps.push_back(shape);
    Drawing* drawing = graphic::as_drawing(cx.mc, shape);
    ASSERT_NE(drawing, nullptr);
    drawing->start_fill(swf::ColorFill{swf::Color{255, 0, 0, 255}});
    // Coordinates are in twips, 20 to a pixel, so 80 is 4 pixels. The last point returns to the
    // origin and closes the square.
    for (const auto& [x, y] : {std::pair{80, 0}, {80, 80}, {0, 80}, {0, 0}}) {
      drawing->push_command(render::LineTo{swf::Point{swf::Twips(x), swf::Twips(y)}});
    }
    const BitmapDataWrapper target = test::BitmapFixture::store(cx.mc, 8, 8, true, 0);
    ops::DrawOptions options;
    options.transform.matrix = render::Matrix::translate(swf::Twips(20), swf::Twips(20));
    EXPECT_FALSE(ops::draw(cx, target, shape, options));
    const std::vector<std::uint32_t> drawn = test::colours(cx, target);
    for (std::uint32_t y = 0; y < 8; ++y) {
      for (std::uint32_t x = 0; x < 8; ++x) {
        // The square's edge pixels may be blended by antialiasing; the rest is exact.
        const bool inside = x >= 2 && x < 4 && y >= 2 && y < 4;
        // Moved one pixel in, the square covers 1 to 4 on each axis. Pixels 2 and 3 must be pure
        // red, 0, 6 and 7 must be empty, and those in the band between go unchecked.
        const bool outside = x == 0 || y == 0 || x >= 6 || y >= 6;
        if (inside) {
          EXPECT_EQ(drawn[y * 8 + x], 0xFFFF0000u) << x << "," << y;
        } else if (outside) {
          EXPECT_EQ(drawn[y * 8 + x], 0u) << x << "," << y;
        }
      }
    }
  });
}

TEST_F(BitmapDataGpuTest, ABlurThroughApplyFilterMatchesTheCpuReference) {
  namespace ref = render::gpu::testing::reference;
  const std::vector<ref::Rgba> pixels = ref::noise(24, 20, 7);
  // Fixed16 has 16 fraction bits: 5 << 16 is 5.0 and 9 << 15 is 4.5, so the blur differs between
  // the axes and has a fractional size on one.
  const render::BlurFilter blur{swf::Fixed16::from_raw(5 << 16), swf::Fixed16::from_raw(9 << 15), 1 << 3};
  const auto expected = ref::bytes_of(ref::blur(ref::image_of(24, 20, pixels), blur));
  fx.run_on(*backend_, [&](BitmapContext& cx, test::BitmapRoot&) {
    const BitmapDataWrapper source = test::BitmapFixture::store(cx.mc, 24, 20, true, 0);
    {
      // The words are written directly, with no dirty region recorded. That works because the
      // source has no texture yet and registration uploads the store as it stands; after
      // registration the texture would stay stale. The inner scope ends the write borrow before
      // the filter uses the source.
      auto words = source.write(cx.mc);
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        words->pixels_mut()[i] = bitmap::pack(pixels[i].r, pixels[i].g, pixels[i].b, pixels[i].a);
      }
    }
    // The green fill makes a pixel that the filter failed to replace stand out.
    const BitmapDataWrapper target = test::BitmapFixture::store(cx.mc, 24, 20, true, 0xFF00FF00);
    ops::apply_filter(cx, target, source, {0, 0, 24, 20}, {0, 0}, blur);
    EXPECT_FALSE(target.can_read(PixelRegion::for_pixel(0, 0))) << "the filter ran on the GPU";
    // test::words reads the store without synchronising, so the result must be fetched first. Raw
    // words are compared because script colours would be converted back from premultiplied form,
    // which adds rounding.
    target.sync(cx.renderer);
    std::vector<ref::Rgba> filtered;
    for (const std::uint32_t word : test::words(target)) {
      filtered.push_back({std::uint8_t(word), std::uint8_t(word >> 8), std::uint8_t(word >> 16), std::uint8_t(word >> 24)});
    }
    ref::expect_near(filtered, expected, 24, 1, "blur 5 x 4.5 through applyFilter");
  });
}

TEST_F(BitmapDataGpuTest, TheBitmapsOfTheTestImagesMovieDrawAndReadBackAsDecoded) {
  // Counts the images handled, so that the test cannot pass by finding none.
  std::size_t drawn = 0;
  for (const auto& real : render::testing::real_movies().bitmaps) {
    if (real.movie != "gfx/test_images.swf") continue;
    const auto decoded = render::testing::decode(real);
    ASSERT_TRUE(decoded) << "#" << real.id;
    fx.run_on(*backend_, [&](BitmapContext& cx, test::BitmapRoot&) {
      auto made = bitmap::decoded_bitmap_data(cx.mc, *decoded);
      ASSERT_TRUE(made);
      const BitmapDataWrapper source = BitmapDataWrapper::make(cx.mc, std::move(*made));
      const std::uint32_t width = source.read()->width();
      const std::uint32_t height = source.read()->height();
      // The target takes the source's transparency, since an opaque store forces alpha to 255 on
      // read-back and would differ from a transparent source.
      const BitmapDataWrapper target =
          test::BitmapFixture::store(cx.mc, width, height, source.read()->transparent(), 0);
      draw_into(cx, source, target);
      // The source was only uploaded, not drawn into, so this reads its decoded CPU words, while
      // the read of the target below has to wait for the GPU.
      const auto expected = ops::get_vector(cx, source, {0, 0, static_cast<std::int32_t>(width),
                                                         static_cast<std::int32_t>(height)});
      const auto read = ops::get_vector(cx, target, {0, 0, static_cast<std::int32_t>(width),
                                                     static_cast<std::int32_t>(height)});
      ASSERT_EQ(read.size(), expected.size());
      // Mismatches are counted so that a bad image gives one failure instead of one for each
      // pixel.
      std::size_t wrong = 0;
      for (std::size_t i = 0; i < read.size(); ++i) wrong += read[i] != expected[i];
      EXPECT_EQ(wrong, 0u) << "#" << real.id << " of " << width << " x " << height;
    });
    ++drawn;
  }
  EXPECT_EQ(drawn, 2u) << "the movie holds two bitmaps";
}

}  // namespace
}  // namespace kestrune
