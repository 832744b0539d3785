// The display object of an AS3 Loader: a container measured, hit and
// stepped through its children, which takes the frame steps while no
// parent holds it.
#include <gtest/gtest.h>

#include "core/display_object/bitmap.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/display_object/hit_test.hpp"
#include "core/display_object/loader_display.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace {

using test::playing_clip;

// Empty, it has no extent; with a 100 x 50 image at (10, 10) it spans the
// image, under the identity and in its parent's space alike.
TEST(LoaderDisplayTest, ItsBoundsAreItsChildrensUnion) {
  test::DisplayArena fx;
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject loader = loader_display::empty(ctx, fx.avm2_movie);
    EXPECT_TRUE(loader.get().base.has(display_flags::script_placed));
    EXPECT_TRUE(render::is_invalid(display_object::bounds_with_transform(loader, render::Matrix::identity(),
                                                                         BoundsMode::Engine)));
    const DisplayObject image = bitmap::make(
        ctx.mc, 0, render::Bitmap::make(100, 50, render::BitmapFormat::Rgba, std::vector<std::uint8_t>(100 * 50 * 4)),
        fx.avm2_movie);
    image.write(ctx.mc).base.matrix = render::Matrix::translate(swf::Twips(200), swf::Twips(200));
    display_object::insert_at_index(ctx, loader, image, 0);
    const swf::Rectangle bounds =
        display_object::bounds_with_transform(loader, render::Matrix::identity(), BoundsMode::Engine);
    EXPECT_EQ(bounds.x_min.value, 200);
    EXPECT_EQ(bounds.x_max.value, 2200);
    EXPECT_EQ(bounds.y_min.value, 200);
    EXPECT_EQ(bounds.y_max.value, 1200);
    // Hit by those bounds, edges included; hidden, only when asked to skip
    // invisible objects does it miss.
    const swf::Point corner{swf::Twips(2200), swf::Twips(1200)};
    EXPECT_TRUE(display_object::hit_test_shape(loader, corner, 0));
    EXPECT_FALSE(display_object::hit_test_shape(loader, {swf::Twips(2201), swf::Twips(1200)}, 0));
    loader.write(ctx.mc).base.set(display_flags::visible, false);
    EXPECT_TRUE(display_object::hit_test_shape(loader, corner, 0));
    EXPECT_FALSE(display_object::hit_test_shape(loader, corner, hit_test_options::skip_invisible));
  });
}

// Made by script and never added, it still steps its content each frame;
// flagged to skip one step, it hands the flag to its child once.
TEST(LoaderDisplayTest, OffTheListItStepsItsContentAndPassesTheSkipFlagOnce) {
  test::DisplayArena fx;
  fx.run([&](DisplayContext& ctx) {
    const DisplayObject loader = loader_display::empty(ctx, fx.avm2_movie);
    const MovieClip content = playing_clip(ctx, fx.avm2_movie);
    display_object::insert_at_index(ctx, loader, content.as_display_object(), 0);
    loader.write(ctx.mc).base.set(display_flags::skip_next_enter_frame, true);
    display_object::enter_frame_unparented(ctx);
    EXPECT_EQ(content.current_frame(), 0) << "the flag passed down";
    EXPECT_FALSE(loader.get().base.has(display_flags::skip_next_enter_frame));
    EXPECT_FALSE(content.as_display_object().get().base.has(display_flags::skip_next_enter_frame));
    display_object::enter_frame_unparented(ctx);
    EXPECT_EQ(content.current_frame(), 1);
    display_object::prune_unparented(ctx);
    ASSERT_EQ(ctx.unparented->size(), 1u) << "placed by script, it stays on the list";
  });
}

// Its own scroll offset goes through the whole chain's scale in one rounding:
// scale 0.5 under a parent of scale 3, scrolled by (1, 1) twips, moves it by
// R(1.5 x -1) = -2 twips, where rounding at its own scale first (R(-0.5) = 0)
// would not move it at all.
TEST(LoaderDisplayTest, ItsScrollOffsetIsRoundedOnceUnderTheStageMatrix) {
  test::DisplayArena fx;
  fx.run([&](DisplayContext& ctx) {
    const MovieClip parent = playing_clip(ctx, fx.avm2_movie);
    parent.as_display_object().write(ctx.mc).base.matrix = render::Matrix{3, 0, 0, 3, swf::Twips(0), swf::Twips(0)};
    const DisplayObject loader = loader_display::empty(ctx, fx.avm2_movie);
    display_object::insert_at_index(ctx, parent.as_display_object(), loader, 0);
    loader.write(ctx.mc).base.matrix = render::Matrix{0.5f, 0, 0, 0.5f, swf::Twips(0), swf::Twips(0)};
    loader.write(ctx.mc).base.scroll_rect =
        swf::Rectangle{swf::Twips(1), swf::Twips(101), swf::Twips(1), swf::Twips(101)};
    const render::Matrix m = display_object::local_to_global_matrix(loader);
    EXPECT_EQ(m.a, 1.5f);
    EXPECT_EQ(m.d, 1.5f);
    EXPECT_EQ(m.tx.value, -2);
    EXPECT_EQ(m.ty.value, -2);
    // Without a scroll rectangle nothing is added to the chain's matrix.
    loader.write(ctx.mc).base.scroll_rect.reset();
    EXPECT_EQ(display_object::local_to_global_matrix(loader).tx.value, 0);
  });
}

}  // namespace
}  // namespace kestrune
