/*
 * Checks how script-visible properties of display objects turn into stored state: matrix,
 * rotation, scale, size, name, filters and background. The tests build objects inside fx.run,
 * change them through the setters, then read the base fields back to see both the value and the
 * flags that the change left behind. Two flags recur: transformed_by_script, which shuts out later
 * timeline placement, and cache_invalidated, which tells whether a call counted as a change. Tests
 * of the second flag clear it by hand just before the call under test, since setup may have raised
 * it already.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/display_object/display_object.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace {

using test::named;
namespace flags = display_flags;
namespace d = display_object;

struct PropertiesTest : ::testing::Test {
  // GoogleTest builds a new fixture for each test, so no objects or recorded events carry over
  // from one test to the next.
  test::DisplayArena fx;
};

// At 90 degrees the x axis lies along b, so scaling x to 50 percent puts 0.5 into b and leaves
// only a tiny rest in a. That rest must survive instead of being snapped to zero, and the y axis
// in c and d must not move at all.
TEST_F(PropertiesTest, ScaleAtNinetyDegreesKeepsTheFloatCosine) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    d::set_rotation(ctx.mc, clip, 90.0);
    const float c_before = clip.get().base.matrix.c, d_before = clip.get().base.matrix.d;
    d::set_scale_x(ctx.mc, clip, 50.0);
    const auto& m = clip.get().base.matrix;
    EXPECT_FLOAT_EQ(m.b, 0.5f);
    // The product is formed in double and narrowed to float once. The cosine is about 6.12e-17 and
    // half of it 3.06e-17, which a float can still hold, so exact equality is asked for here.
    EXPECT_EQ(m.a, static_cast<float>(0.5 * std::cos(90 * 0.017453292519943295)));
    EXPECT_NE(m.a, 0.0f);
    EXPECT_NEAR(m.a, 3.06e-17, 1e-18);
    EXPECT_EQ(m.c, c_before);
    EXPECT_EQ(m.d, d_before);
    EXPECT_TRUE(clip.get().base.has(flags::transformed_by_script));
  });
}

TEST_F(PropertiesTest, NanRotationKeepsTheMatrixAndCountsAsAChange) {
  fx.run([&](DisplayContext& ctx) {
    const auto parent = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "p");
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    d::replace_at_depth(ctx, parent, clip, 1);
    d::set_rotation(ctx.mc, clip, 30.0);
    // Placing the clip and turning it to 30 degrees may have raised the parent's flag. Clearing it
    // here means the later check can only be met by the NaN call.
    parent.write(ctx.mc).base.set(flags::cache_invalidated, false);
    const auto before = clip.get().base.matrix;
    // The rotation field takes the NaN while the matrix stays at the 30 degree values. NaN
    // compares unequal to everything, so the call still counts as a change and reaches the parent.
    d::set_rotation(ctx.mc, clip, std::nan(""));
    EXPECT_EQ(clip.get().base.matrix, before);
    EXPECT_TRUE(std::isnan(clip.get().base.rotation));
    EXPECT_TRUE(parent.get().base.has(flags::cache_invalidated)) << "NaN always differs";
    // The stored rotation is still NaN at this point, yet a and b come out as zero, so no NaN gets
    // into the matrix.
    d::set_scale_x(ctx.mc, clip, std::nan(""));
    EXPECT_EQ(clip.get().base.matrix.a, 0.0f);
    EXPECT_EQ(clip.get().base.matrix.b, 0.0f);
  });
}

TEST_F(PropertiesTest, SizeSetters) {
  fx.run([&](DisplayContext& ctx) {
    const auto shape = named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "s");
    // Bounds are x_min, x_max, y_min, y_max in twips, 20 to the pixel, so this shape is 100 by 100
    // pixels. A height of 50 therefore means a y scale of 50 percent, and a width of 25 an x scale
    // of 25 percent.
    shape.write(ctx.mc).own_bounds = {swf::Twips(0), swf::Twips(2000), swf::Twips(0), swf::Twips(2000)};
    d::set_height(ctx, shape, 50.0);
    EXPECT_DOUBLE_EQ(d::scale_y(ctx.mc, shape), 50.0);
    EXPECT_DOUBLE_EQ(d::scale_x(ctx.mc, shape), 100.0);
    EXPECT_DOUBLE_EQ(d::height(shape), 50.0);
    d::set_width(ctx, shape, 25.0);
    EXPECT_DOUBLE_EQ(d::scale_x(ctx.mc, shape), 25.0);

    const auto flat = named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "f");
    flat.write(ctx.mc).own_bounds = {swf::Twips(0), swf::Twips(2000), swf::Twips(0), swf::Twips(0)};
    // The shape has no height to scale from. The setter then brings both scales to 0, including
    // the x scale, although the shape is 100 pixels wide.
    d::set_height(ctx, flat, 50.0);
    EXPECT_EQ(d::scale_x(ctx.mc, flat), 0.0);
    EXPECT_EQ(d::scale_y(ctx.mc, flat), 0.0);

    const auto empty = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "e");
    EXPECT_EQ(d::width(empty), 0.0);
    EXPECT_EQ(d::height(empty), 0.0);
  });
}

TEST_F(PropertiesTest, SameXMarksTheTransformButInvalidatesNothing) {
  fx.run([&](DisplayContext& ctx) {
    const auto parent = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "p");
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    d::replace_at_depth(ctx, parent, clip, 1);
    parent.write(ctx.mc).base.set(flags::cache_invalidated, false);
    // The clip already sits at x 0. Setting the same value still marks it as moved by script, but
    // the parent's cache stays valid; the move to 40 further down is what invalidates it.
    d::set_x(ctx.mc, clip, swf::Twips(0));
    EXPECT_TRUE(clip.get().base.has(flags::transformed_by_script));
    EXPECT_FALSE(parent.get().base.has(flags::cache_invalidated));
    d::set_x(ctx.mc, clip, swf::Twips(40));
    EXPECT_TRUE(parent.get().base.has(flags::cache_invalidated));
  });
}

TEST_F(PropertiesTest, OldMoviesRecomputeTheDecompositionOnEveryRead) {
  fx.run([&](DisplayContext& ctx) {
    const auto old = named(ctx, DisplayObjectKind::MovieClip, test::header_movie(4, false), "old");
    const auto modern = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "new");
    for (auto clip : {old, modern}) {
      d::set_matrix(ctx.mc, clip, render::Matrix{2, 0, 0, 1, {}, {}});
      // This read matters as much as its result: it leaves the newer movie's clip with a cached
      // 200 before the matrix is edited directly. Afterwards the version 4 clip decomposes the
      // matrix again and reads 300, while the other one still answers 200.
      EXPECT_DOUBLE_EQ(d::scale_x(ctx.mc, clip), 200.0);
      clip.write(ctx.mc).base.matrix.a = 3.0f;  // behind the cache's back
    }
    EXPECT_DOUBLE_EQ(d::scale_x(ctx.mc, old), 300.0);
    EXPECT_DOUBLE_EQ(d::scale_x(ctx.mc, modern), 200.0);
  });
}

TEST_F(PropertiesTest, RootAndInstanceNames) {
  fx.run([&](DisplayContext& ctx) {
    const auto as3_root = d::make(ctx.mc, DisplayObjectKind::MovieClip, fx.avm2_movie);
    // The default name of an AVM2 root uses its depth plus one, so depth 2 gives root3. An AVM1
    // root gets a name that is present but empty.
    as3_root.write(ctx.mc).base.depth = 2;
    d::set_default_root_name(as3_root, ctx.mc);
    EXPECT_EQ(*as3_root.get().base.name, wstr::WStr::from_latin1("root3"));
    const auto as1_root = d::make(ctx.mc, DisplayObjectKind::MovieClip, fx.avm1_movie);
    d::set_default_root_name(as1_root, ctx.mc);
    EXPECT_TRUE(as1_root.get().base.name->as_wstr().is_empty());

    ctx.instance_counter = 7;
    const auto clip = d::make(ctx.mc, DisplayObjectKind::MovieClip, fx.avm1_movie);
    const auto shape1 = d::make(ctx.mc, DisplayObjectKind::Graphic, fx.avm1_movie);
    const auto shape2 = d::make(ctx.mc, DisplayObjectKind::Graphic, fx.avm2_movie);
    // The order fixes the numbers. The clip takes 7, the AVM1 shape takes none and does not
    // advance the counter, and the AVM2 shape takes 8, which leaves 9 for the next object.
    for (auto object : {clip, shape1, shape2}) d::post_instantiation(ctx, object);
    EXPECT_EQ(*clip.get().base.name, wstr::WStr::from_latin1("instance7"));
    EXPECT_FALSE(shape1.get().base.name) << "AVM1 shapes stay unnamed";
    EXPECT_EQ(*shape2.get().base.name, wstr::WStr::from_latin1("instance8"));
    EXPECT_EQ(ctx.instance_counter, 9);
  });
}

TEST_F(PropertiesTest, TextFieldXPlacesTheLeftEdgeOfItsBounds) {
  fx.run([&](DisplayContext& ctx) {
    const auto field = d::make(ctx.mc, DisplayObjectKind::EditText, fx.avm1_movie);
    field.write(ctx.mc).own_bounds = {swf::Twips(40), swf::Twips(400), swf::Twips(0), swf::Twips(100)};
    d::set_matrix(ctx.mc, field, render::Matrix{2, 0, 0, 2, {}, {}});
    // The left edge of the bounds is at 40 twips, or 80 under the x scale of 2. To put that edge
    // at 1000, the translation has to be 1000 - 80 = 920.
    d::set_x(ctx.mc, field, swf::Twips(1000));
    EXPECT_EQ(field.get().base.matrix.tx.value, 920);
  });
}

TEST_F(PropertiesTest, OpaqueBackgroundIsAlwaysOpaque) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = d::make(ctx.mc, DisplayObjectKind::MovieClip, fx.avm1_movie);
    d::set_opaque_background(ctx.mc, clip, swf::Color{255, 0, 0, 10});
    EXPECT_EQ(clip.get().base.opaque_background->a, 255);
    clip.write(ctx.mc).base.set(flags::cache_invalidated, false);
    // The same colour with alpha 10 arrives again while the stored one has alpha 255. It counts as
    // equal only because alpha is forced to 255 before the comparison.
    d::set_opaque_background(ctx.mc, clip, swf::Color{255, 0, 0, 10});
    EXPECT_FALSE(clip.get().base.has(flags::cache_invalidated));
  });
}

TEST_F(PropertiesTest, PlaceObjectRules) {
  fx.run([&](DisplayContext& ctx) {
    const auto v10 = d::make(ctx.mc, DisplayObjectKind::MovieClip, test::header_movie(10, false));
    const auto v11 = d::make(ctx.mc, DisplayObjectKind::MovieClip, test::header_movie(11, false));
    swf::PlaceObject place;
    place.is_visible = false;
    place.background_color = swf::Color{1, 2, 3, 0};
    place.ratio = 9;
    for (auto object : {v10, v11}) d::apply_place_object(ctx.mc, object, place);
    EXPECT_TRUE(v10.get().base.has(flags::visible)) << "SWF 10 ignores the record's visibility";
    EXPECT_FALSE(v11.get().base.has(flags::visible));
    EXPECT_EQ(v10.get().base.ratio, 9);

    // Any script move will do here, since set_x marks the object as transformed by script. The
    // next record is then ignored and the ratio stays 9 instead of becoming 20.
    d::set_x(ctx.mc, v10, swf::Twips(5));
    place.ratio = 20;
    d::apply_place_object(ctx.mc, v10, place);
    EXPECT_EQ(v10.get().base.ratio, 9) << "a script-set transform ignores the timeline";
  });
}

TEST_F(PropertiesTest, FiltersAndCacheStayInStep) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = d::make(ctx.mc, DisplayObjectKind::MovieClip, fx.avm1_movie);
    std::vector<render::Filter> blur{render::Filter(render::BlurFilter{})};
    d::set_filters(ctx.mc, clip, blur);
    EXPECT_TRUE(clip.get().base.filter_cell.borrow()->bitmap_cache);
    clip.write(ctx.mc).base.set(flags::cache_invalidated, false);
    d::set_filters(ctx.mc, clip, blur);
    EXPECT_FALSE(clip.get().base.has(flags::cache_invalidated)) << "an equal list is no change";
    // An empty list switches the bitmap cache off again, just as a filled one switched it on.
    d::set_filters(ctx.mc, clip, {});
    EXPECT_FALSE(clip.get().base.filter_cell.borrow()->bitmap_cache);

    d::set_filters(ctx.mc, clip, blur);
    const auto copy = d::instantiate_copy(ctx.mc, clip);
    EXPECT_EQ(copy.get().base.filter_cell.borrow()->filters.size(), 1u);
    EXPECT_NE(copy.node, clip.node);
  });
}

TEST_F(PropertiesTest, WeakHandlesExistForThreeKindsOnly) {
  // EXPECT_DEATH runs the statement in a child process, so the abort does not end the test
  // program. The text below is matched against what the child writes to its error stream.
  EXPECT_DEATH(fx.run([&](DisplayContext& ctx) {
    d::push_weak_unique(ctx, d::make(ctx.mc, DisplayObjectKind::Graphic, fx.avm2_movie));
  }),
               "Downgrade not yet implemented for Graphic");
}

}  // namespace
}  // namespace kestrune
