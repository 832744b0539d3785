// The frame phases over the tree: order of visits, the skip flag, the
// unparented objects and their pruning.
#include <gtest/gtest.h>

#include "core/display_object/frame_phases.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace {

using test::playing_clip;

// The flag is good for one phase: the first walk clears it on parent and child and leaves both at
// frame 0, and the second moves both to 1. The child was never flagged by the test itself.
TEST(FramePhasesTest, AFlaggedClipAndItsChildrenSkipOneEnterFrame) {
  test::DisplayArena fx;
  fx.run([&](DisplayContext& ctx) {
    const MovieClip parent = playing_clip(ctx, fx.avm2_movie);
    const MovieClip child = playing_clip(ctx, fx.avm2_movie);
    display_object::replace_at_depth(ctx, ctx.stage, parent.as_display_object(), 0);
    display_object::replace_at_depth(ctx, parent.as_display_object(), child.as_display_object(), 1);
    parent.as_display_object().write(ctx.mc).base.set(display_flags::skip_next_enter_frame, true);
    display_object::stage_enter_frame(ctx);
    EXPECT_EQ(parent.current_frame(), 0);
    EXPECT_EQ(child.current_frame(), 0) << "the flag passed down";
    EXPECT_FALSE(parent.as_display_object().get().base.has(display_flags::skip_next_enter_frame));
    EXPECT_FALSE(child.as_display_object().get().base.has(display_flags::skip_next_enter_frame));
    display_object::stage_enter_frame(ctx);
    EXPECT_EQ(parent.current_frame(), 1);
    EXPECT_EQ(child.current_frame(), 1);
  });
}

// The walk must not stop at the AVM1 parent, whose own frame stays at 0, because the AVM2 child
// below it has to advance in this phase.
TEST(FramePhasesTest, Avm1ClipsOnlyCarryThePhaseToTheirChildren) {
  test::DisplayArena fx;
  fx.run([&](DisplayContext& ctx) {
    const MovieClip parent = playing_clip(ctx, fx.avm1_movie);
    const MovieClip child = playing_clip(ctx, fx.avm2_movie);
    display_object::replace_at_depth(ctx, ctx.stage, parent.as_display_object(), 0);
    display_object::replace_at_depth(ctx, parent.as_display_object(), child.as_display_object(), 1);
    display_object::stage_enter_frame(ctx);
    EXPECT_EQ(parent.current_frame(), 0) << "AVM1 timelines advance in the AVM1 frame";
    EXPECT_EQ(child.current_frame(), 1);
  });
}

TEST(FramePhasesTest, UnparentedObjectsRunThePhasesAndOnlyScriptPlacedOnesStay) {
  test::DisplayArena fx;
  fx.run([&](DisplayContext& ctx) {
    const MovieClip loose = playing_clip(ctx, fx.avm2_movie);
    const MovieClip script_made = playing_clip(ctx, fx.avm2_movie);
    const MovieClip parented = playing_clip(ctx, fx.avm2_movie);
    script_made.as_display_object().write(ctx.mc).base.set(display_flags::script_placed, true);
    // All three clips are registered before one of them is placed on the stage. The list can
    // therefore hold an object that has gained a parent since, and enter_frame_unparented has to
    // pass over it, or it would advance twice in a frame.
    for (const auto& clip : {loose, script_made, parented})
      display_object::push_weak_unique(ctx, clip.as_display_object());
    display_object::replace_at_depth(ctx, ctx.stage, parented.as_display_object(), 0);
    display_object::enter_frame_unparented(ctx);
    EXPECT_EQ(loose.current_frame(), 1);
    EXPECT_EQ(script_made.current_frame(), 1);
    EXPECT_EQ(parented.current_frame(), 0) << "the tree walk reaches it";
    // This copies the pointer and not the list, so the list has two owners while it is pruned. The
    // pruning must then work on a copy of its own, leaving three entries here and one in the
    // context.
    const auto before = ctx.unparented;
    display_object::prune_unparented(ctx);
    ASSERT_EQ(ctx.unparented->size(), 1u);
    // What is left is the clip with the script_placed flag. The loose clip goes for lack of it,
    // the parented one because it now has a parent.
    EXPECT_TRUE((*ctx.unparented)[0].refers_to(ctx.mc, script_made.as_display_object()));
    EXPECT_EQ(before->size(), 3u) << "a list shared while pruning is copied first";
  });
}

}  // namespace
}  // namespace kestrune
