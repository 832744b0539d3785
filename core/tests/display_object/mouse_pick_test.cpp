// The mouse pick over the stage's levels and through AVM2 clips, buttons of
// both machines and masks, over hand-built trees; and the bounds tests'
// edges.
#include <gtest/gtest.h>

#include "core/display_object/hit_test.hpp"
#include "core/display_object/interactive.hpp"
#include "core/display_object/mouse_pick.hpp"
#include "tree_fixture.hpp"

namespace kestrune {
namespace {

using test::twips_point;

// Trees are built by hand inside fx.run and all coordinates are in twips. Boxes are plain shapes
// that cannot be picked themselves, so a hit on one is reported as a clip or button above it.
struct MousePickTest : ::testing::Test {
  test::DisplayArena fx;

  // Reduces a pick to its display object, so that a test can compare it with the handle it placed.
  // An empty result means that nothing under the point takes the mouse.
  static std::optional<DisplayObject> picked(DisplayContext& ctx, swf::Point point) {
    const auto found = mouse_pick::stage_pick(ctx, point, true);
    if (!found) return std::nullopt;
    return found->as_display_object();
  }
  // An AS3 root clip on a level, with the movie's root flag.
  DisplayObject as3_level(test::TreeBuilder& t, std::int32_t depth) {
    const DisplayObject root = t.place(t.ctx.stage, MovieClip::new_empty(t.ctx.mc, fx.avm2_movie).as_display_object(),
                                       depth);
    root.write(t.ctx.mc).base.set(display_flags::movie_root, true);
    return root;
  }
  DisplayObject as3_clip(test::TreeBuilder& t, DisplayObject parent, std::int32_t depth) {
    return t.place(parent, MovieClip::new_empty(t.ctx.mc, fx.avm2_movie).as_display_object(), depth);
  }
};

// Both levels have a box under the point. The hit on the upper one resolves to its root clip,
// which is passed over, and the search must then go on to level 0 instead of ending empty.
TEST_F(MousePickTest, AnAs3RootClipIsNeverPickedAndThePickFallsToTheLevelBelow) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder avm1{ctx, fx.avm1_movie};
    test::TreeBuilder as3{ctx, fx.avm2_movie};
    const DisplayObject below = avm1.place(ctx.stage, avm1.clip(), 0);
    const DisplayObject button = avm1.place(below, avm1.clip(), 1);
    // The clip has no handlers, so button mode is what makes it a mouse target here.
    MovieClip::expect(button).data_mut(ctx.mc).button_mode = true;
    avm1.place(button, avm1.box(0, 0, 400, 400), 1);
    // The level above draws over the point only with its root's own shape.
    const DisplayObject above = as3_level(as3, 1);
    as3.place(above, as3.box(0, 0, 400, 400), 1);
    EXPECT_EQ(picked(ctx, twips_point(100, 100)), button);
  });
}

TEST_F(MousePickTest, As3ContentIsPickedOnlyUnderTheStagesMouseChildren) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm2_movie};
    const DisplayObject root = as3_level(t, 0);
    const DisplayObject clip = as3_clip(t, root, 1);
    t.place(clip, t.box(0, 0, 400, 400), 1);
    // The box has no mouse handling of its own, so the clip that holds it is the answer.
    EXPECT_EQ(picked(ctx, twips_point(100, 100)), clip);
    EXPECT_FALSE(picked(ctx, twips_point(500, 500)));
    // The point is the one that was hit above, so the changed flag alone accounts for the empty
    // pick.
    ctx.stage.write(ctx.mc).children->mouse_children = false;
    EXPECT_FALSE(picked(ctx, twips_point(100, 100)));
  });
}

TEST_F(MousePickTest, AMouseDisabledClipHandsItsHitToItsParent) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm2_movie};
    const DisplayObject root = as3_level(t, 0);
    const DisplayObject parent = as3_clip(t, root, 1);
    const DisplayObject child = as3_clip(t, parent, 1);
    t.place(child, t.box(0, 0, 400, 400), 1);
    // The hit is not lost with the disabled child: it climbs to the parent, which is still
    // enabled.
    child.write(ctx.mc).interactive.set(InteractiveData::mouse_enabled, false);
    EXPECT_EQ(picked(ctx, twips_point(100, 100)), parent);
    // A parent that keeps its children from the mouse takes their hits.
    child.write(ctx.mc).interactive.set(InteractiveData::mouse_enabled, true);
    EXPECT_EQ(picked(ctx, twips_point(100, 100)), child);
    // The child is enabled again by now, so the parent wins only because it shuts its children
    // out.
    parent.write(ctx.mc).children->mouse_children = false;
    EXPECT_EQ(picked(ctx, twips_point(100, 100)), parent);
  });
}

TEST_F(MousePickTest, AShapeUnderATimelineMaskIsHitOnlyInsideTheMask) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm2_movie};
    const DisplayObject root = as3_level(t, 0);
    const DisplayObject clip = as3_clip(t, root, 1);
    // The trailing 3 is the clip depth: this box masks its siblings above depth 1 up to depth 3,
    // which takes in the box at depth 2.
    t.place(clip, t.box(0, 0, 100, 100), 1, 3);
    t.place(clip, t.box(0, 0, 400, 400), 2);
    // The point (50, 50) lies in both boxes, while (200, 200) lies in the masked box but outside
    // the 100 twip mask.
    EXPECT_EQ(picked(ctx, twips_point(50, 50)), clip);
    EXPECT_FALSE(picked(ctx, twips_point(200, 200))) << "the mask layer itself is never hit";
  });
}

TEST_F(MousePickTest, AnAs3ButtonsHitStateOffTheListIsTestedInTheButtonsSpace) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm2_movie};
    const DisplayObject root = as3_level(t, 0);
    const DisplayObject clip = as3_clip(t, root, 1);
    const DisplayObject button = t.place(clip, display_object::make(ctx.mc, DisplayObjectKind::Avm2Button, fx.avm2_movie), 1);
    t.move(button, 1000, 1000);
    // The state is stored in its slot without being placed as a child, so the pick has to apply
    // the button's matrix itself. With the button at 1000, the stage point 1100 becomes 100,
    // inside 0 to 200, and the stage point 100 becomes -900, outside it.
    button.write(ctx.mc).button->states[static_cast<std::size_t>(Avm2ButtonSlot::HitTest)] = t.box(0, 0, 200, 200);
    EXPECT_EQ(picked(ctx, twips_point(1100, 1100)), button);
    EXPECT_FALSE(picked(ctx, twips_point(100, 100)));
    // With both scales at zero the determinant is zero and there is no inverse to bring a stage
    // point into the button's space. The point tested next is the one spot onto which the whole
    // state collapses, so it would be the likeliest false hit.
    button.write(ctx.mc).base.matrix.a = 0.0f;
    button.write(ctx.mc).base.matrix.d = 0.0f;
    EXPECT_FALSE(picked(ctx, twips_point(1000, 1000))) << "a singular matrix maps no point";
  });
}

TEST_F(MousePickTest, AnAvm1ButtonIsHitThroughItsHitAreaAlone) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject root = t.place(ctx.stage, t.clip(), 0);
    const DisplayObject button = t.place(root, display_object::make(ctx.mc, DisplayObjectKind::Avm1Button, fx.avm1_movie), 1);
    t.place(button, t.box(1000, 1000, 1400, 1400), 1);  // what it shows, away from the point
    const DisplayObject area = t.box(0, 0, 400, 400);
    // The area gets its parent link by hand because it goes into the hit area list and not among
    // the button's children.
    area.write(ctx.mc).base.parent = button;
    button.write(ctx.mc).button->hit_area.push_back(area);
    EXPECT_EQ(picked(ctx, twips_point(100, 100)), button);
    EXPECT_FALSE(picked(ctx, twips_point(1200, 1200))) << "the shown shape is not a hit area";
    // Nothing takes over the hit of a disabled button here, since the root clip around it is not
    // in button mode.
    button.write(ctx.mc).interactive.set(InteractiveData::mouse_enabled, false);
    EXPECT_FALSE(picked(ctx, twips_point(100, 100)));
  });
}

TEST_F(MousePickTest, TheEdgesOfTheBoundsTestsAreHits) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject box = t.place(ctx.stage, t.box(0, 0, 400, 400), 1);
    // A line is bounded by the text field it is drawn through.
    const DisplayObject field = display_object::make(ctx.mc, DisplayObjectKind::EditText, fx.avm2_movie);
    // The field itself is never placed on the stage; it only lends its rectangle to the line.
    field.write(ctx.mc).own_bounds = {swf::Twips(0), swf::Twips(400), swf::Twips(0), swf::Twips(400)};
    const DisplayObject line = t.place(ctx.stage, display_object::new_text_line(ctx.mc, fx.avm2_movie, field), 2);
    struct Row {
      std::int32_t x, y;
      bool hit;
    };
    // Both objects cover 0 to 400 on each axis. The corners at 0 and 400 count as inside, and one
    // twip beyond, at 401 or -1, is a miss.
    for (const DisplayObject object : {box, line}) {
      for (const Row& row : {Row{0, 0, true}, {400, 400, true}, {400, 0, true}, {401, 200, false}, {200, -1, false}})
        EXPECT_EQ(display_object::hit_test_bounds(object, twips_point(row.x, row.y), hit_test_options::skip_invisible),
                  row.hit)
            << kind_name(object.kind) << " " << row.x << "," << row.y;
    }
    // For a line the shape test accepts the same far corner that the bounds test does.
    EXPECT_TRUE(display_object::hit_test_shape(line, twips_point(400, 400), hit_test_options::skip_invisible));
    line.write(ctx.mc).base.set(display_flags::visible, false);
    EXPECT_FALSE(display_object::hit_test_shape(line, twips_point(200, 200), hit_test_options::skip_invisible));
    // The two boxes share just the corner point (400, 400), the smallest contact there can be.
    const DisplayObject touching = t.place(ctx.stage, t.box(400, 400, 800, 800), 3);
    EXPECT_TRUE(display_object::hit_test_object(box, touching)) << "touching edges overlap";
  });
}

// The chain must neither exhaust the call stack nor report a hit from beyond the nesting limit.
// The clips on the way down hold no shapes of their own, so the box at the bottom is the only
// thing that could be hit.
TEST_F(MousePickTest, ATenThousandDeepChainIsPickedWithoutOverflow) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm2_movie};
    DisplayObject at = as3_level(t, 0);
    // Each new clip becomes the parent of the next, so the tree gains one level per step.
    for (int i = 0; i < 10000; ++i) at = as3_clip(t, at, 1);
    t.place(at, t.box(0, 0, 400, 400), 1);
    EXPECT_FALSE(picked(ctx, twips_point(100, 100))) << "below the nesting limit nothing is found";
  });
}

}  // namespace
}  // namespace kestrune
