/*
 * Checks the display object that shows bitmap data: how it is made from decoded pixels, how object
 * and data refer to each other, and what it draws. The object holds its data, and the data lists
 * the objects showing it through weak references, so both sides have to change together when the
 * data is swapped. Drawing goes through a recording backend and a command list, which keep
 * textures and commands from one draw to the next within a test.
 */
#include "core/display_object/bitmap.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "base/log.hpp"
#include "core/bitmap/pixel.hpp"
#include "core/display_object/display_object.hpp"
#include "display_fixture.hpp"
#include "render_fixture.hpp"

namespace kestrune {
namespace {

namespace d = display_object;

using test::pt;

// Two pixels side by side: opaque red, then half-transparent blue (premultiplied).
render::Bitmap two_pixels(render::BitmapFormat format) {
  // RGB data has no alpha byte, so the second pixel is opaque blue in this format.
  if (format == render::BitmapFormat::Rgb) return render::Bitmap::make(2, 1, format, {255, 0, 0, 0, 0, 255});
  return render::Bitmap::make(2, 1, format, {255, 0, 0, 255, 0, 0, 128, 128});
}

// Counts the entries instead of stopping at the first, so that an object listed twice shows up as
// 2.
std::size_t listed(BitmapDataWrapper data, DisplayObject bitmap, const gc::Mutation& mc) {
  std::size_t count = 0;
  for (const auto& weak : data.read()->display_objects()) count += weak.refers_to(mc, bitmap);
  return count;
}

struct BitmapDisplayTest : ::testing::Test {
  test::DisplayArena fx;
  test::RenderFixture render;
};

TEST_F(BitmapDisplayTest, DecodedPixelsBecomeNewDataShownWithSmoothing) {
  struct Case {
    render::BitmapFormat format;
    bool transparent;
    swf::Color second;
  };
  const Case cases[] = {
      {render::BitmapFormat::Rgba, true, swf::Color{0, 0, 128, 128}},
      {render::BitmapFormat::Rgb, false, swf::Color{0, 0, 255, 255}},
  };
  for (const Case& c : cases) {
    fx.run([&](DisplayContext& ctx) {
      const DisplayObject bitmap = bitmap::make(ctx.mc, 9, two_pixels(c.format), fx.avm1_movie);
      const auto& node = bitmap.get();
      ASSERT_TRUE(node.bitmap);
      const BitmapDataWrapper wrapper = node.bitmap->bitmap_data;
      const auto data = wrapper.read();
      EXPECT_EQ(data->transparent(), c.transparent);
      EXPECT_FALSE(data->disposed());
      ASSERT_EQ(data->pixels().size(), 2u);
      // The decoded bytes are already premultiplied and go into the store unchanged: blue 128 at
      // alpha 128 is not multiplied a second time.
      EXPECT_EQ(data->pixels()[1], bitmap::pack(c.second.r, c.second.g, c.second.b, c.second.a));
      EXPECT_EQ(listed(wrapper, bitmap, ctx.mc), 1u);
      EXPECT_EQ(data->display_objects().size(), 1u);
      EXPECT_TRUE(node.bitmap->smoothing);
      EXPECT_EQ(node.bitmap->pixel_snapping, render::PixelSnapping::Auto);
      EXPECT_EQ(node.bitmap->bitmap_class, BitmapClass::NoSubclass);
      EXPECT_EQ(node.character_id, 9);
      // A pixel is 20 twips, so 2 x 1 pixels give bounds of 40 x 20.
      EXPECT_EQ(d::bounds_with_transform(bitmap, render::Matrix::identity(), BoundsMode::Engine),
                (swf::Rectangle{swf::Twips(0), swf::Twips(40), swf::Twips(0), swf::Twips(20)}));
    });
  }
}

TEST_F(BitmapDisplayTest, OnlyRgbAndRgbaBitmapsAreAccepted) {
  // The death test runs its statement in a child process, so the abort does not touch this test's
  // arena.
  EXPECT_DEATH(fx.run([&](DisplayContext& ctx) {
    bitmap::make(ctx.mc, 1, render::Bitmap::make(2, 2, render::BitmapFormat::Yuv420p, {}), fx.avm1_movie);
  }),
               "Bitmap objects can only be constructed from RGB or RGBA source bitmaps");
}

TEST_F(BitmapDisplayTest, DataListsEachBitmapShowingItOnce) {
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject a = bitmap::make(ctx.mc, 1, two_pixels(render::BitmapFormat::Rgba), fx.avm1_movie);
    const BitmapDataWrapper first = a.get().bitmap->bitmap_data;
    const DisplayObject copy = d::instantiate_copy(ctx.mc, a);
    EXPECT_TRUE(copy.get().bitmap->bitmap_data == first) << "a copy shares the data";
    EXPECT_EQ(listed(first, copy, ctx.mc), 1u);

    bitmap::set_bitmap_data(ctx.mc, a, first);  // already shown: out and in again
    EXPECT_EQ(listed(first, a, ctx.mc), 1u);
    // The two entries are the original and its copy. Adding the data again without first removing
    // the old entry would make three.
    EXPECT_EQ(first.read()->display_objects().size(), 2u);

    const BitmapDataWrapper second =
        BitmapDataWrapper::make(ctx.mc, *BitmapData::new_filled(ctx.mc, 3, 4, true, 0));
    // The swap has to take the object off the first list, put it on the second and refresh the
    // pixel size kept in the object, which goes from 2 x 1 to 3 x 4.
    bitmap::set_bitmap_data(ctx.mc, a, second);
    EXPECT_EQ(listed(first, a, ctx.mc), 0u);
    EXPECT_EQ(listed(second, a, ctx.mc), 1u);
    EXPECT_EQ(a.get().pixel_width, 3u);
    EXPECT_EQ(a.get().pixel_height, 4u);
    EXPECT_TRUE(a.get().base.has(display_flags::cache_invalidated));
  });
}

TEST_F(BitmapDisplayTest, DrawsTheDataUnderItsTransformRegisteringItOnce) {
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject bitmap = bitmap::make(ctx.mc, 1, two_pixels(render::BitmapFormat::Rgba), fx.avm1_movie);
    d::replace_at_depth(ctx, ctx.stage, bitmap, 1);
    // Matrix offsets are in twips, so this is 5 pixels right and 2 down.
    bitmap.write(ctx.mc).base.matrix = render::Matrix::translate(swf::Twips(100), swf::Twips(40));
    render.draw(bitmap);
    bitmap::set_smoothing(ctx.mc, bitmap, false);
    bitmap::set_pixel_snapping(ctx.mc, bitmap, render::PixelSnapping::Never);
    render.draw(bitmap);
    // Off the stage: nothing, unless drawn offscreen.
    bitmap.write(ctx.mc).base.matrix = render::Matrix::translate(swf::Twips(-100), swf::Twips(0));
    render.draw(bitmap);
    render.context.offscreen = true;
    render.draw(bitmap);
  });
  // Three draws reached the backend but share one texture: changing the smoothing, snapping or
  // matrix does not register the data again.
  ASSERT_EQ(render.backend.bitmaps().size(), 1u);
  EXPECT_EQ(render.backend.bitmaps()[0].width, 2u);
  // Four draws give three commands, as the one off the stage left none. The first line shows the
  // default snapping, Auto, as 1, and the later ones show Never as 2.
  EXPECT_EQ(render.dump(),
            "RenderBitmap Bitmap#1 matrix(1 0 0 1 100 40) cxform(256 256 256 256 0 0 0 0) smoothing=true snapping=1\n"
            "RenderBitmap Bitmap#1 matrix(1 0 0 1 100 40) cxform(256 256 256 256 0 0 0 0) smoothing=false "
            "snapping=2\n"
            "RenderBitmap Bitmap#1 matrix(1 0 0 1 -100 0) cxform(256 256 256 256 0 0 0 0) smoothing=false "
            "snapping=2\n");
}

TEST_F(BitmapDisplayTest, EmptyOrRefusedDataDrawsNothing) {
  base::log::Capture capture("warn");
  fx.run([&](DisplayContext& ctx) {
    // Offscreen drawing skips the stage check, so an empty command list below has to come from the
    // data and not from the object's position.
    render.context.offscreen = true;
    const DisplayObject empty = bitmap::make(ctx.mc, 1, render::Bitmap::make(0, 0, render::BitmapFormat::Rgba, {}),
                                             fx.avm1_movie);
    render.draw(empty);
    EXPECT_TRUE(render.commands.empty());
    EXPECT_TRUE(render.backend.bitmaps().empty()) << "no zero-sized texture";

    const DisplayObject disposed = bitmap::make(ctx.mc, 3, two_pixels(render::BitmapFormat::Rgba), fx.avm1_movie);
    // Drawing once before the disposal proves that this bitmap can be drawn and gives it a
    // texture. The later draw must stay empty even so.
    render.draw(disposed);
    ASSERT_EQ(render.commands.commands().size(), 1u);
    disposed.get().bitmap->bitmap_data.write(ctx.mc)->dispose();
    // The list still holds the command of the first draw, so it is replaced before the check.
    render.commands = render::CommandList();
    render.draw(disposed);
    EXPECT_TRUE(render.commands.empty()) << "disposed data draws nothing";

    render.backend.register_bitmap_failure = render::Error::too_large();
    const DisplayObject refused = bitmap::make(ctx.mc, 2, two_pixels(render::BitmapFormat::Rgb), fx.avm1_movie);
    render.draw(refused);
    // The second draw meets the same refusal again and must not log it a second time.
    render.draw(refused);
  });
  EXPECT_TRUE(render.commands.empty());
  ASSERT_EQ(capture.records().size(), 1u) << "the refusal is named once";
  // The text after the colon comes from the render error, so the check covers just the fixed part
  // and the size.
  EXPECT_TRUE(capture.records()[0].message.starts_with("Failed to register bitmap of 2 x 1: "));
}

TEST_F(BitmapDisplayTest, HitTestsItsBoundsAndSurvivesACollection) {
  fx.arena.mutate([&](gc::Mutation& mc, test::DisplayRoot& root) {
    // The root keeps the object alive between the mutate calls. Its data is reachable through the
    // object, so the collection tests that the object traces it.
    root.kept.push_back(bitmap::make(mc, 1, two_pixels(render::BitmapFormat::Rgba), fx.avm1_movie));
  });
  fx.arena.collect_all();
  fx.arena.mutate([&](gc::Mutation&, test::DisplayRoot& root) {
    // The object is fetched from the root again, because a reference from the first mutate call
    // must not be carried past the collection.
    const DisplayObject bitmap = root.kept.back();
    EXPECT_EQ(bitmap.get().bitmap->bitmap_data.read()->pixels().size(), 2u);
    // Points are in twips against bounds of 40 x 20: x 30 is inside, x 41 is just past the right
    // edge.
    EXPECT_TRUE(d::hit_test_shape(bitmap, pt(30, 10), 0));
    EXPECT_FALSE(d::hit_test_shape(bitmap, pt(41, 10), 0));
  });
}

}  // namespace
}  // namespace kestrune
