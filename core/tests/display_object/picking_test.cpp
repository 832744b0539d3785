// Clip shape tests and the AVM1 mouse pick over hand-built trees, and the
// clip's drawing as they and the walk see it.
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/display_object/hit_test.hpp"
#include "tree_fixture.hpp"

namespace kestrune {
namespace {

namespace d = display_object;
using test::twips_point;

struct PickingTest : ::testing::Test {
  test::DisplayArena fx;

  // Button mode makes an AVM1 clip count as interactive, so the pick can return it and not only a
  // clip further up.
  static void make_button(gc::Mutation& mc, DisplayObject clip) {
    MovieClip::expect(clip).data_mut(mc).button_mode = true;
  }
  // Turns the result into a plain display object, so tests can compare it directly with what they
  // placed. An empty result means that nothing was picked.
  static std::optional<DisplayObject> picked(DisplayObject clip, swf::Point point, bool require_button_mode) {
    const auto found = movie_clip::mouse_pick_avm1(clip, point, require_button_mode);
    if (!found) return std::nullopt;
    return found->as_display_object();
  }
};

TEST_F(PickingTest, AClipScaledToZeroIsNeverHitNorPicked) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject clip = t.place(ctx.stage, t.clip(), 1);
    t.place(clip, t.box(0, 0, 400, 400), 1);
    const swf::Point inside = twips_point(200, 200);
    EXPECT_TRUE(movie_clip::hit_test_shape(clip, inside, hit_test_options::skip_invisible));
    EXPECT_EQ(picked(clip, inside, false), clip) << "its shape makes the clip the result";
    // A zero horizontal scale squeezes the whole box onto x = 0. The points tested next lie on
    // that very line, so a miss must come from the matrix having no inverse, not from the point
    // being elsewhere.
    clip.write(ctx.mc).base.matrix.a = 0.0f;
    EXPECT_FALSE(movie_clip::hit_test_shape(clip, twips_point(0, 200), hit_test_options::skip_invisible));
    EXPECT_FALSE(picked(clip, twips_point(0, 200), false));
  });
}

TEST_F(PickingTest, TheTopmostInteractiveChildWinsUnlessItsCoveringMaskMisses) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject root = t.place(ctx.stage, t.clip(), 1);
    const DisplayObject below = t.place(root, t.clip(), 1);
    t.place(below, t.box(0, 0, 400, 400), 1);
    const DisplayObject above = t.place(root, t.clip(), 3);
    t.place(above, t.box(0, 0, 400, 400), 1);
    // Both clips cover the point and both are interactive, so only depth decides between them: 3
    // lies above 1.
    make_button(ctx.mc, below);
    make_button(ctx.mc, above);
    const swf::Point point = twips_point(100, 100);
    EXPECT_EQ(picked(root, point, false), above);

    // A mask at depth 2 covering depth 3, away from the point: the child above
    // is dropped and the one below the mask found.
    const DisplayObject mask = t.place(root, t.box(1000, 1000, 1200, 1200), 2, 5);
    EXPECT_EQ(picked(root, point, false), below);
    // Under the point, the mask lets the topmost child through.
    t.move(mask, -1000, -1000);
    EXPECT_EQ(picked(root, point, false), above);
    // The shape test still tests the child at exactly a missed mask's clip depth.
    t.move(mask, 0, 0);
    mask.write(ctx.mc).base.clip_depth = 3;
    EXPECT_TRUE(movie_clip::hit_test_shape(root, point, 0));
  });
}

TEST_F(PickingTest, WithButtonModeRequiredShapesNeverPickTheClip) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject clip = t.place(ctx.stage, t.clip(), 1);
    t.place(clip, t.box(0, 0, 400, 400), 1);
    // The drawing starts at x = 500 and the child box ends at 400, so each point below touches
    // exactly one of them.
    test::draw_box(movie_clip::drawing_for_edit(ctx.mc, clip), 500, 0, 900, 400, {0, 0, 255, 255});
    EXPECT_EQ(picked(clip, twips_point(100, 100), false), clip) << "a child shape";
    EXPECT_EQ(picked(clip, twips_point(700, 100), false), clip) << "its own drawing";
    // When button mode is required, a hit on a shape no longer makes the clip the result, whether
    // the shape is a child or the clip's own drawing.
    EXPECT_FALSE(picked(clip, twips_point(100, 100), true));
    EXPECT_FALSE(picked(clip, twips_point(700, 100), true));
    // The same point that just missed now picks the clip; nothing but its button mode has changed.
    make_button(ctx.mc, clip);
    EXPECT_EQ(picked(clip, twips_point(700, 100), true), clip) << "its button-like own hit";
  });
}

TEST_F(PickingTest, SkippingChildrenTestsOnlyTheClipsDrawing) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject clip = t.place(ctx.stage, t.clip(), 1);
    t.place(clip, t.box(0, 0, 400, 400), 1);
    test::draw_box(movie_clip::drawing_for_edit(ctx.mc, clip), 500, 0, 900, 400, {0, 0, 255, 255});
    // The first point lies only in the child box and the last only in the drawing. The middle
    // check repeats the first point with children skipped, so the flag alone turns the hit into a
    // miss.
    EXPECT_TRUE(movie_clip::hit_test_shape(clip, twips_point(100, 100), 0));
    EXPECT_FALSE(movie_clip::hit_test_shape(clip, twips_point(100, 100), hit_test_options::skip_children));
    EXPECT_TRUE(movie_clip::hit_test_shape(clip, twips_point(700, 100), hit_test_options::skip_children));
  });
}

TEST_F(PickingTest, AChildMaskedByItsParentIsIgnoredWithOneWarning) {
  base::log::Capture capture("warn");
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject parent = t.place(ctx.stage, t.clip(), 1);
    const DisplayObject child = t.place(parent, t.clip(), 1);
    t.place(child, t.box(0, 0, 400, 400), 1);
    make_button(ctx.mc, child);
    // A script sets the child's mask to its parent: only the child's link is set.
    d::set_masker(ctx.mc, child, parent, false);
    const swf::Point point = twips_point(100, 100);
    // Repeating the checks meets the mask again and again, which gives the single warning counted
    // at the end its meaning.
    for (int update = 0; update < 3; ++update) {
      EXPECT_TRUE(movie_clip::hit_test_shape(parent, point, 0));
      EXPECT_EQ(picked(parent, point, false), child);
    }
    test::TreeRender render;
    EXPECT_NE(render.draw(ctx, ctx.stage).find("RenderShape"), std::string::npos) << "drawn unmasked";
  });
  // Tests, picks and the render all share the one warning. This test must therefore be the first
  // in its process to meet such a mask, or the capture finds none.
  std::size_t warnings = 0;
  for (const auto& record : capture.records())
    warnings += record.message.find("mask that contains the object it masks") != std::string::npos;
  EXPECT_EQ(warnings, 1u) << "one warning per process, however often the mask is met";
}

TEST_F(PickingTest, TestsAndPicksStopAtTheNestingLimit) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject top = t.place(ctx.stage, t.clip(), 1);
    DisplayObject parent = top;
    // Puts the only box below 300 nested clips, so a hit is possible only by going down through
    // all of them.
    for (int level = 0; level < 300; ++level) parent = t.place(parent, t.clip(), 1);
    t.place(parent, t.box(0, 0, 400, 400), 1);
    make_button(ctx.mc, parent);
    // Beyond the limit the answer is a plain miss, not a crash from running out of stack. The
    // deepest clip is a button, so the pick would have a result if it got that far.
    EXPECT_FALSE(movie_clip::hit_test_shape(top, twips_point(100, 100), 0));
    EXPECT_FALSE(picked(top, twips_point(100, 100), false));
  });
}

TEST_F(PickingTest, AfterClearNothingHitsOrRenders) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject clip = t.place(ctx.stage, t.clip(), 1);
    EXPECT_EQ(movie_clip::drawing(clip), nullptr) << "a clip that never drew";
    // Creates the drawing on first use, since the clip had none a moment ago. Code that only reads
    // goes through drawing, which may return null.
    Drawing& drawing = movie_clip::drawing_for_edit(ctx.mc, clip);
    test::draw_box(drawing, 0, 0, 400, 400, {0, 0, 255, 255});
    test::TreeRender render;
    EXPECT_NE(render.draw(ctx, ctx.stage), "");
    EXPECT_TRUE(movie_clip::hit_test_shape(clip, twips_point(100, 100), 0));
    // Clearing must undo both uses of the drawing: the hit found just before is gone and the
    // render yields no commands at all.
    movie_clip::drawing_for_edit(ctx.mc, clip).clear();
    EXPECT_FALSE(movie_clip::hit_test_shape(clip, twips_point(100, 100), 0));
    EXPECT_EQ(render.draw(ctx, ctx.stage), "");
  });
}

TEST_F(PickingTest, AnOpenTriangleHitsInsideAndOnItsMissingEdgeWithALineStyle) {
  fx.run([&](DisplayContext& ctx) {
    test::TreeBuilder t{ctx, fx.avm1_movie};
    const DisplayObject clip = t.place(ctx.stage, t.clip(), 1);
    Drawing& drawing = movie_clip::drawing_for_edit(ctx.mc, clip);
    // No call ends this fill, so the hit test has to take in a path that is still being drawn.
    drawing.start_fill(swf::FillStyle(swf::ColorFill{{255, 0, 0, 255}}));
    drawing.push_command(render::MoveTo{twips_point(0, 0)});
    drawing.push_command(render::LineTo{twips_point(400, 0)});
    drawing.push_command(render::LineTo{twips_point(400, 400)});
    // The corners are 0,0 and 400,0 and 400,400, so the inside is where x is greater than y:
    // 300,100 is in and 100,300 is out. The point 200,200 lies on the diagonal that was never
    // drawn.
    const swf::Point inside = twips_point(300, 100);
    const swf::Point on_missing_edge = twips_point(200, 200);
    EXPECT_TRUE(movie_clip::hit_test_shape(clip, inside, 0));
    EXPECT_FALSE(movie_clip::hit_test_shape(clip, twips_point(100, 300), 0)) << "outside";
    swf::LineStyle line;
    // A stroke 40 twips wide reaches 20 to each side of its path, so a point exactly on the
    // closing diagonal is well within it.
    line.width = swf::Twips(40);
    line.fill_style = swf::ColorFill{{0, 0, 0, 255}};
    // The style is set after the lines were added, and the open path must still count as closed
    // along the diagonal when it is tested.
    movie_clip::drawing_for_edit(ctx.mc, clip).set_line_style(line);
    EXPECT_TRUE(movie_clip::hit_test_shape(clip, on_missing_edge, 0));
  });
}

}  // namespace
}  // namespace kestrune
