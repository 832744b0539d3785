/*
 * Checks how children leave the display list, under AVM1 and AVM2 rules. For AVM1, remove_child
 * either takes the child out at once or, if an unload handler exists in its subtree, moves it to a
 * negative depth and leaves it in the list as pending. A later avm1_run_frame sweeps the pending
 * children out, so tests of deferred removal look at the state both before and after that call.
 * AVM2 children go at once, with their events sent down the tree. The fixture records events in
 * fx.events as kind and object name, and the order of that log is part of what is checked.
 */
#include <gtest/gtest.h>

#include "core/display_object/display_object.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace {

using display_object::replace_at_depth;
using test::named;
namespace flags = display_flags;

struct RemovalTest : ::testing::Test {
  test::DisplayArena fx;
};

// Follows one deferred removal through both steps. The depth changes to its bitwise complement, so
// 5 becomes -6, which frees depth 5 while the clip remains a child. The Unload event belongs to
// the first step; the avm1_removed flag and the actual removal belong to the second.
TEST_F(RemovalTest, AnOnUnloadHandlerDefersRemovalUntilTheNextAvm1Frame) {
  fx.run([&](DisplayContext& ctx) {
    const auto root = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "root");
    replace_at_depth(ctx, ctx.stage, root, 0);
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip");
    replace_at_depth(ctx, root, clip, 5);
    clip.write(ctx.mc).avm1_object_has_on_unload = true;
    // The list is set by hand so that the clip would be due for a frame, which makes its absence
    // from the names recorded later meaningful.
    ctx.avm1_execution_list = {root, clip};

    display_object::remove_child(ctx, root, clip);
    EXPECT_EQ(clip.get().base.depth, -6);
    EXPECT_TRUE(clip.get().base.has(flags::avm1_pending_removal));
    EXPECT_EQ(root.get().children->num_children(), 1u) << "still drawn";
    EXPECT_EQ(root.get().children->child_at_depth(-6), clip);
    EXPECT_TRUE(root.get().children->has_pending_removals);
    EXPECT_FALSE(clip.get().base.has(flags::avm1_removed));

    std::vector<std::string> ran;
    // The hook only notes the name of the clip whose frame would run, so the test sees which clips
    // are still in the execution list after the sweep.
    ctx.own_hooks().run_avm1_frame = [&](DisplayContext&, DisplayObject c) {
      ran.push_back(std::string(c.get().base.name->as_wstr().to_utf8_lossy().view()));
    };
    display_object::avm1_run_frame(ctx);
    EXPECT_EQ(root.get().children->num_children(), 0u);
    EXPECT_FALSE(root.get().children->has_pending_removals);
    EXPECT_TRUE(clip.get().base.has(flags::avm1_removed));
    EXPECT_EQ(ran, std::vector<std::string>{"root"}) << "the removed clip leaves the execution list";
  });
  // The Unload event went out once, when the removal was deferred.
  EXPECT_EQ(fx.events, std::vector<std::string>{"unload:clip"});
}

// Only the inner clip has a handler, yet removing the outer one defers both. Their depths 0 and 3
// become -1 and -4. Depth 0 shows why a complement is used and not a plain minus sign: negating 0
// would leave it unchanged.
TEST_F(RemovalTest, AChildsUnloadHandlerDefersBothAndTheSweepRemovesOuterFirst) {
  fx.run([&](DisplayContext& ctx) {
    const auto root = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "root");
    replace_at_depth(ctx, ctx.stage, root, 0);
    const auto outer = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "outer");
    const auto inner = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "inner");
    replace_at_depth(ctx, root, outer, 0);
    replace_at_depth(ctx, outer, inner, 3);
    inner.write(ctx.mc).has_unload_clip_action = true;

    display_object::remove_child(ctx, root, outer);
    EXPECT_EQ(outer.get().base.depth, -1);
    EXPECT_EQ(inner.get().base.depth, -4);

    std::vector<DisplayObject> pending;
    display_object::collect_pending_removals(root, pending);
    // The outer clip is collected before its child. The extra parentheses keep the comma between
    // the braces from splitting the macro's arguments.
    EXPECT_EQ(pending, (std::vector{outer, inner}));
    display_object::avm1_run_frame(ctx);
    EXPECT_EQ(root.get().children->num_children(), 0u);
    EXPECT_TRUE(outer.get().base.has(flags::avm1_removed));
    EXPECT_TRUE(inner.get().base.has(flags::avm1_removed));
  });
  // Descendants are marked (and get their Unload) before their ancestors; the
  // sweep's unload sends no second one.
  EXPECT_EQ(fx.events, (std::vector<std::string>{"unload:inner", "unload:outer"}));
}

TEST_F(RemovalTest, WithoutAHandlerRemovalIsImmediate) {
  fx.run([&](DisplayContext& ctx) {
    const auto root = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "root");
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip");
    replace_at_depth(ctx, root, clip, 2);
    display_object::remove_child(ctx, root, clip);
    EXPECT_EQ(root.get().children->num_children(), 0u);
    EXPECT_FALSE(root.get().children->child_at_depth(2));
    EXPECT_TRUE(clip.get().base.has(flags::avm1_removed));
    // The link to the parent remains although the parent no longer lists the clip, so a set parent
    // is no proof that an AVM1 object is still on the display list.
    EXPECT_EQ(clip.get().base.parent, root) << "an AVM1 child keeps its parent link";
  });
}

TEST_F(RemovalTest, AnObjectAlreadyPendingIsNotMarkedAgain) {
  fx.run([&](DisplayContext& ctx) {
    const auto root = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "root");
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip");
    replace_at_depth(ctx, root, clip, 5);
    clip.write(ctx.mc).avm1_object_has_on_unload = true;
    display_object::remove_child(ctx, root, clip);
    // The second call meets a clip that is already at -6. It must leave the depth alone and must
    // not send Unload again, which the single recorded event at the end confirms.
    display_object::remove_child(ctx, root, clip);
    EXPECT_EQ(clip.get().base.depth, -6) << "a second complement would put it back at depth 5";
    EXPECT_FALSE(root.get().children->child_at_depth(5));
  });
  EXPECT_EQ(fx.events, std::vector<std::string>{"unload:clip"});
}

// Sets up a chain in which masker masks clip and clip masks maskee. Unloading the clip clears the
// maskee's link to it, so the maskee is no longer tied to a mask that has gone. The link between
// clip and its own masker stays in place at both ends.
TEST_F(RemovalTest, UnloadOfAMaskedAndMaskingClipClearsOnlyItsMaskeesLink) {
  fx.run([&](DisplayContext& ctx) {
    const auto root = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "root");
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip");
    const auto masker = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "masker");
    const auto maskee = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "maskee");
    // Only the first element names std::pair; that fixes the element type of the list, and the
    // other braces are converted to it.
    for (auto [object, depth] : {std::pair{clip, 1}, {masker, 2}, {maskee, 3}})
      replace_at_depth(ctx, root, object, depth);
    // A mask relation is stored at both ends, so two relations take four calls.
    display_object::set_masker(ctx.mc, clip, masker, false);
    display_object::set_maskee(ctx.mc, masker, clip, false);
    display_object::set_maskee(ctx.mc, clip, maskee, false);
    display_object::set_masker(ctx.mc, maskee, clip, false);
    display_object::avm1_unload(ctx, clip);
    EXPECT_FALSE(maskee.get().base.masker);
    EXPECT_EQ(masker.get().base.maskee, clip);
    EXPECT_EQ(clip.get().base.masker, masker);
  });
}

TEST_F(RemovalTest, UnloadingARootStopsItsSubtreesSounds) {
  // Declared outside the run so that the hook can fill it and the check after the run can still
  // read it.
  std::vector<std::pair<std::string, bool>> stops;
  fx.run([&](DisplayContext& ctx) {
    ctx.own_hooks().stop_sounds = [&](DisplayContext&, DisplayObject clip, bool as_root) {
      stops.emplace_back(std::string(clip.get().base.name->as_wstr().to_utf8_lossy().view()), as_root);
    };
    const auto root = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "root");
    // The flag makes the hook receive true for the root. The nested clip lacks it and is reported
    // with false, and it comes first because children are unloaded before their parent.
    root.write(ctx.mc).base.set(flags::movie_root, true);
    const auto nested = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "nested");
    replace_at_depth(ctx, root, nested, 1);
    display_object::avm1_unload(ctx, root);
  });
  EXPECT_EQ(stops, (std::vector<std::pair<std::string, bool>>{{"nested", false}, {"root", true}}));
}

TEST_F(RemovalTest, RemovingAnOnStageSpriteFiresRemovedThenRemovedFromStageDownTheTree) {
  fx.run([&](DisplayContext& ctx) {
    const auto root = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "root");
    replace_at_depth(ctx, ctx.stage, root, 0);
    const auto sprite = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "sprite");
    const auto shape1 = named(ctx, DisplayObjectKind::Graphic, fx.avm2_movie, "shape1");
    const auto shape2 = named(ctx, DisplayObjectKind::Graphic, fx.avm2_movie, "shape2");
    for (auto object : {sprite, shape1, shape2}) object.write(ctx.mc).has_avm2_object = true;
    display_object::insert_at_index(ctx, sprite, shape1, 0);
    display_object::insert_at_index(ctx, sprite, shape2, 1);
    // Drops the events from putting the shapes into the sprite while it was still off the stage.
    // What remains is the effect of adding the finished sprite: one added event for the sprite
    // itself, then addedToStage for it and its shapes, parent first.
    fx.events.clear();
    display_object::insert_at_index(ctx, root, sprite, 0);
    EXPECT_EQ(fx.events, (std::vector<std::string>{"added:sprite", "addedToStage:sprite", "addedToStage:shape1",
                                                   "addedToStage:shape2"}));
    // Cleared again so that the check after the run sees only the removal. It mirrors the
    // insertion: removed goes to the sprite alone, removedFromStage to the whole subtree.
    fx.events.clear();
    display_object::remove_child(ctx, root, sprite);
    EXPECT_FALSE(sprite.get().base.parent) << "an AS3 child loses its parent link";
  });
  EXPECT_EQ(fx.events, (std::vector<std::string>{"removed:sprite", "removedFromStage:sprite", "removedFromStage:shape1",
                                                 "removedFromStage:shape2"}));
}

TEST_F(RemovalTest, AnAvm2ClipLeavingTheListIsHeldWeaklyOnce) {
  fx.run([&](DisplayContext& ctx) {
    const auto root = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "root");
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "clip");
    clip.write(ctx.mc).has_avm2_object = true;
    display_object::insert_at_index(ctx, root, clip, 0);
    display_object::remove_child(ctx, root, clip);
    // Putting the clip back and removing it a second time must not leave two entries for it in
    // ctx.unparented.
    display_object::insert_at_index(ctx, root, clip, 0);
    display_object::remove_child(ctx, root, clip);
    EXPECT_EQ(ctx.unparented->size(), 1u);
  });
}

// Builds a chain of 10001 clips, the top one and 10000 below it, and sends it through bounds,
// coordinates, handler search, marking and sweep. A walk that used a call frame per level could
// run out of stack here.
TEST_F(RemovalTest, DeepChainsAreWalkedWithoutRecursion) {
  fx.run([&](DisplayContext& ctx) {
    const auto root = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "root");
    replace_at_depth(ctx, ctx.stage, root, 0);
    const auto top = display_object::make(ctx.mc, DisplayObjectKind::MovieClip, fx.avm1_movie);
    replace_at_depth(ctx, root, top, 1);
    DisplayObject last = top;
    for (int i = 0; i < 10000; ++i) {
      const auto next = display_object::make(ctx.mc, DisplayObjectKind::MovieClip, fx.avm1_movie);
      replace_at_depth(ctx, last, next, 1);
      // Each clip below the top is shifted by one twip, so the sum over the chain shows whether a
      // walk visited every level.
      next.write(ctx.mc).base.matrix.tx = swf::Twips(1);
      last = next;
    }
    last.write(ctx.mc).own_bounds = {swf::Twips(0), swf::Twips(20), swf::Twips(0), swf::Twips(20)};
    // The handler sits on the deepest clip, so the search from the top has to go all the way down
    // before it can answer yes.
    last.write(ctx.mc).has_unload_clip_action = true;

    const auto bounds = display_object::bounds_with_transform(top, render::Matrix::identity(), BoundsMode::Script);
    // The top clip adds no shift and the 10000 clips below it add one twip each, which puts the
    // left edge of the last clip at 10000.
    EXPECT_EQ(bounds.x_min.value, 10000);
    EXPECT_EQ(display_object::local_to_global(last, {}).x.value, 10000);
    EXPECT_TRUE(display_object::has_avm1_unload_handler(top));
    display_object::remove_child(ctx, root, top);
    std::vector<DisplayObject> pending;
    display_object::collect_pending_removals(root, pending);
    // One handler at the bottom makes the entire chain pending: the top clip plus the 10000 below
    // it.
    EXPECT_EQ(pending.size(), 10001u);
    display_object::avm1_run_frame(ctx);
    EXPECT_TRUE(last.get().base.has(flags::avm1_removed));
  });
}

}  // namespace
}  // namespace kestrune
