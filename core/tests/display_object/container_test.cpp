/*
 * Exercises the operations that place, move, swap, remove and look up children of a container, on
 * small display trees built inside the fixture's arena. A container keeps a depth list and a
 * render list, and most checks are about how one call changes both, or what happens when they
 * disagree. Changes go through the display_object functions, and results are read back as drawing
 * order, depths, flags and returned children. Events gather in the fixture and outlive a run, so
 * they are compared after it or cleared before the step that matters.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/display_object/display_object.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace {

using display_object::child_by_name;
using display_object::insert_at_index;
using display_object::replace_at_depth;
using display_object::swap_at_depth;
using display_object::swap_at_index;
using test::named;
namespace flags = display_flags;

// Copies the drawing order into a plain vector that can be compared with a list of expected
// children. The container must be of a kind that has children, since the pointer is followed
// unchecked.
std::vector<DisplayObject> drawn(DisplayObject container) {
  const auto& list = container.get().children->render_list();
  return {list.begin(), list.end()};
}

struct ContainerTest : ::testing::Test {
  test::DisplayArena fx;
};

TEST_F(ContainerTest, PlacingAtATakenDepthTakesThePreviousChildsPositionAndUnloadsIt) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip");
    std::vector<DisplayObject> kids;
    for (int depth = 1; depth <= 5; ++depth) {
      kids.push_back(named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "k" + std::to_string(depth)));
      // Each of these depths is still free, so no previous child comes back.
      EXPECT_FALSE(replace_at_depth(ctx, clip, kids.back(), depth));
    }
    const auto fresh = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "fresh");
    // The replaced child is handed back to the caller, and the new one takes its slot in the
    // drawing order instead of going on top.
    const auto previous = replace_at_depth(ctx, clip, fresh, 4);  // k4 is drawn at position 3
    ASSERT_TRUE(previous);
    EXPECT_EQ(*previous, kids[3]);
    EXPECT_EQ(drawn(clip)[3], fresh);
    EXPECT_TRUE(kids[3].get().base.has(flags::avm1_removed));
    EXPECT_EQ(fresh.get().base.depth, 4);
    EXPECT_EQ(fresh.get().base.parent, clip);
  });
  // Exactly one event is expected: the five placements at free depths and the arrival of the new
  // child must not report anything here.
  EXPECT_EQ(fx.events, std::vector<std::string>{"unload:k4"});
}

TEST_F(ContainerTest, PlacingOverAScriptPlacedChildGoesAboveItAndReportsNothing) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip");
    const auto scripted = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "s");
    replace_at_depth(ctx, clip, scripted, 3);
    // The flag is set after placing, so the child is an ordinary one when it enters the list and
    // counts as placed by script by the time the next one arrives.
    scripted.write(ctx.mc).base.set(flags::script_placed, true);
    const auto other = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "o");
    // An empty result although the depth was taken: the scripted child is neither unloaded nor
    // handed back, and it stays in the drawing order below the new one.
    EXPECT_FALSE(replace_at_depth(ctx, clip, other, 3));
    EXPECT_EQ(drawn(clip), (std::vector{scripted, other}));
    EXPECT_FALSE(scripted.get().base.has(flags::avm1_removed));
  });
}

TEST_F(ContainerTest, AFreeDepthDrawsBelowTheNextHigherDepth) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip");
    const auto one = named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "1");
    const auto five = named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "5");
    const auto three = named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "3");
    const auto top = named(ctx, DisplayObjectKind::Graphic, fx.avm1_movie, "9");
    replace_at_depth(ctx, clip, one, 1);
    replace_at_depth(ctx, clip, five, 5);
    // Placed after depth 5 but drawn before it: the next higher taken depth is 5, so the child
    // goes in directly below that one. Depth 9 has nothing above it and goes to the end.
    replace_at_depth(ctx, clip, three, 3);
    replace_at_depth(ctx, clip, top, 9);
    EXPECT_EQ(drawn(clip), (std::vector{one, three, five, top}));
  });
}

TEST_F(ContainerTest, SwappingToATakenDepthExchangesDepthsAndPositions) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip");
    const auto a = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "a");
    const auto b = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "b");
    const auto c = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c");
    replace_at_depth(ctx, clip, a, 2);
    replace_at_depth(ctx, clip, c, 5);
    replace_at_depth(ctx, clip, b, 7);
    // Both clip depths are made nonzero beforehand, so that the zeros checked below can come from
    // nothing but the swap.
    a.write(ctx.mc).base.clip_depth = 4;
    b.write(ctx.mc).base.clip_depth = 9;
    swap_at_depth(ctx, clip, a, 7);
    // The order was a, c, b for depths 2, 5, 7. The two swapped children trade places and c
    // between them does not move.
    EXPECT_EQ(drawn(clip), (std::vector{b, c, a}));
    EXPECT_EQ(a.get().base.depth, 7);
    EXPECT_EQ(b.get().base.depth, 2);
    EXPECT_EQ(a.get().base.clip_depth, 0);
    EXPECT_EQ(b.get().base.clip_depth, 0);
    EXPECT_TRUE(b.get().base.has(flags::transformed_by_script));
    // The depth list has to follow as well, or a later placement at 2 or 7 would find the wrong
    // child.
    EXPECT_EQ(clip.get().children->child_at_depth(2), b);
    EXPECT_EQ(clip.get().children->child_at_depth(7), a);
  });
}

TEST_F(ContainerTest, SwappingToAFreeDepthBelowAllDrawsAtTheBottom) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip");
    const auto a = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "a");
    const auto b = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "b");
    replace_at_depth(ctx, clip, a, 2);
    replace_at_depth(ctx, clip, b, 3);
    // Depth -10 is free and lower than 2, so there is no partner to exchange with; b moves alone
    // from the top of the drawing order to the bottom.
    swap_at_depth(ctx, clip, b, -10);
    EXPECT_EQ(drawn(clip), (std::vector{b, a}));
    // The depth it came from must be vacated, or the child would be found under two depths.
    EXPECT_FALSE(clip.get().children->child_at_depth(3));
  });
}

TEST_F(ContainerTest, InsertAtIndexMovesWithinTheList) {
  struct Case {
    std::size_t from, to;
    std::vector<int> expected;
  };
  // The target counts after the child is taken out: from 0 to 2, [A, B, C] becomes [B, C] and then
  // [B, C, A]. Index 3 lies past the two remaining children and acts as the end, giving the same
  // order. From 1 to 1 nothing changes.
  const std::vector<Case> cases{{0, 2, {1, 2, 0}}, {2, 0, {2, 0, 1}}, {0, 3, {1, 2, 0}}, {1, 1, {0, 1, 2}}};
  for (const auto& c : cases) {
    fx.events.clear();
    fx.run([&](DisplayContext& ctx) {
      const auto sprite = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "sprite");
      std::vector<DisplayObject> abc;
      for (const char* n : {"A", "B", "C"}) {
        abc.push_back(named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, n));
        abc.back().write(ctx.mc).has_avm2_object = true;
        // The size has already grown by the new child, so size - 1 is the current end of the
        // sprite's list.
        insert_at_index(ctx, sprite, abc.back(), abc.size() - 1);
      }
      // Drops whatever the three first inserts reported, so that the check after the run sees the
      // move alone.
      fx.events.clear();
      insert_at_index(ctx, sprite, abc[c.from], c.to);
      std::vector<DisplayObject> expected;
      for (int i : c.expected) expected.push_back(abc[static_cast<std::size_t>(i)]);
      EXPECT_EQ(drawn(sprite), expected) << c.from << " to " << c.to;
    });
    EXPECT_TRUE(fx.events.empty()) << "a move fires nothing";
  }
}

TEST_F(ContainerTest, SnapshotsKeepTheVisitWhileTheListChanges) {
  fx.run([&](DisplayContext& ctx) {
    const auto sprite = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "sprite");
    std::vector<DisplayObject> kids;
    for (int i = 0; i < 4; ++i) {
      kids.push_back(named(ctx, DisplayObjectKind::Graphic, fx.avm2_movie, "g"));
      insert_at_index(ctx, sprite, kids.back(), static_cast<std::size_t>(i));
    }
    std::vector<DisplayObject> visited;
    // The loop walks a snapshot and not the live list, which the body empties and refills while
    // the visit is still going on.
    for (const auto& child : sprite.get().children->snapshot()) {
      visited.push_back(child);
      // Done once, on the first visit: all four children go and a new one enters. The visit must
      // still reach the three that were removed before their turn, and must not meet the new one.
      if (visited.size() == 1) {
        display_object::remove_range(ctx, sprite, 0, 4);
        insert_at_index(ctx, sprite, named(ctx, DisplayObjectKind::Graphic, fx.avm2_movie, "new"), 0);
      }
    }
    EXPECT_EQ(visited, kids);
    EXPECT_EQ(sprite.get().children->num_children(), 1u);
  });
}

TEST_F(ContainerTest, NameLookupRules) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip");
    const auto low = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "Same");
    const auto high = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "Same");
    replace_at_depth(ctx, clip, low, 1);
    replace_at_depth(ctx, clip, high, 2);
    // With two equal names, the child at the lower depth is the one found.
    EXPECT_EQ(child_by_name(clip, wstr::WStr::from_latin1("Same"), true), low);
    // The last argument asks for exact case: "same" finds nothing with it and finds the child
    // named "Same" without it.
    EXPECT_FALSE(child_by_name(clip, wstr::WStr::from_latin1("same"), true));
    EXPECT_EQ(child_by_name(clip, wstr::WStr::from_latin1("same"), false), low);

    // Pending removal: the lowest depth wins, which is the child being removed.
    high.write(ctx.mc).has_unload_clip_action = true;
    display_object::remove_child(ctx, clip, high);
    // A child with an unload action is not dropped at once but kept at a negative depth: 2 becomes
    // -1 - 2 = -3. That is below depth 1, so the child on its way out now wins the lookup.
    EXPECT_EQ(high.get().base.depth, -3);
    EXPECT_EQ(child_by_name(clip, wstr::WStr::from_latin1("Same"), true), high);
  });
}

// Lookups among several hundred children, so that the drawing order spans
// several blocks: a name finds its child after renames, moves and removals,
// and among namesakes the first in drawing order.
TEST_F(ContainerTest, NameLookupFollowsRenamesMovesAndRemovals) {
  const auto w = [](const char* s) { return wstr::WStr::from_latin1(s); };
  // Run with few and with many namesakes. With 40 the last one is child 20 + 7 * 39 = 293, still
  // within the 300.
  for (const std::size_t namesakes : {std::size_t{3}, std::size_t{40}}) {
    fx.run([&](DisplayContext& ctx) {
      const auto sprite = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "sprite");
      std::vector<DisplayObject> kids;
      for (std::size_t i = 0; i < 300; ++i) {
        kids.push_back(named(ctx, DisplayObjectKind::Graphic, fx.avm2_movie, "k" + std::to_string(i)));
        insert_at_index(ctx, sprite, kids.back(), i);
      }
      EXPECT_EQ(child_by_name(sprite, w("k150"), true), kids[150]);
      EXPECT_EQ(child_by_name(sprite, w("K150"), false), kids[150]);
      EXPECT_FALSE(child_by_name(sprite, w("K150"), true));
      EXPECT_FALSE(child_by_name(sprite, w("k300"), false));

      display_object::set_name(ctx.mc, kids[150], wstr::WString::from_utf8_parts("moved"));
      // The old name must stop matching as soon as the child is renamed, even when case is
      // ignored.
      EXPECT_FALSE(child_by_name(sprite, w("k150"), false));
      EXPECT_EQ(child_by_name(sprite, w("moved"), true), kids[150]);
      display_object::set_name(ctx.mc, kids[210], wstr::WString::from_utf8_parts("Moved"));
      // Two names now differ in case alone. Ignoring case, the earlier child in drawing order
      // wins, which is 150 before 210; the exact spelling still picks out the later one.
      EXPECT_EQ(child_by_name(sprite, w("moved"), false), kids[150]);
      EXPECT_EQ(child_by_name(sprite, w("Moved"), true), kids[210]);
      insert_at_index(ctx, sprite, kids[210], 0);
      // The same lookup gives another answer after a move with no rename, so a result must not
      // outlive a change of order.
      EXPECT_EQ(child_by_name(sprite, w("moved"), false), kids[210]);
      display_object::remove_child(ctx, sprite, kids[210]);
      EXPECT_EQ(child_by_name(sprite, w("moved"), false), kids[150]);
      // Taking the name away leaves the child in the list but no longer findable, and no other
      // child matches since 210 has been removed.
      display_object::set_name(ctx.mc, kids[150], std::nullopt);
      EXPECT_FALSE(child_by_name(sprite, w("moved"), false));

      // Namesakes every seventh child from 20 on; swapping a later one to the
      // front makes it the one found.
      for (std::size_t n = 0; n < namesakes; ++n)
        display_object::set_name(ctx.mc, kids[20 + 7 * n], wstr::WString::from_utf8_parts(n % 2 ? "DUP" : "dup"));
      EXPECT_EQ(child_by_name(sprite, w("dup"), false), kids[20]);
      // Spellings alternate, beginning with "dup" at child 20, so the first exact "DUP" is the
      // second namesake, child 27.
      EXPECT_EQ(child_by_name(sprite, w("DUP"), true), kids[27]);
      const std::size_t last = 20 + 7 * (namesakes - 1);
      // The position is looked up rather than taken from the child's number, because removing
      // child 210 has shifted the later ones: child 293 is now drawn at 292.
      const auto at = sprite.get().children->render_index_of(kids[last]);
      ASSERT_TRUE(at);
      // Position 5 lies ahead of child 20, the first of the other namesakes.
      swap_at_index(ctx, sprite, 5, *at);
      // Case is ignored because the last namesake is spelled "dup" when there are 3 and "DUP" when
      // there are 40.
      EXPECT_EQ(child_by_name(sprite, w("dup"), false), kids[last]);
    });
  }
}

TEST_F(ContainerTest, LevelsAreTheDepthsOfTheNearestStageOrLoaderDisplay) {
  fx.run([&](DisplayContext& ctx) {
    const auto root = named(ctx, DisplayObjectKind::MovieClip, fx.avm2_movie, "root");
    replace_at_depth(ctx, ctx.stage, root, 0);
    const auto loader = named(ctx, DisplayObjectKind::LoaderDisplay, fx.avm2_movie, "loader");
    insert_at_index(ctx, root, loader, 0);
    const auto loaded = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "loaded");
    replace_at_depth(ctx, loader, loaded, 0);
    const auto deep = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "deep");
    replace_at_depth(ctx, loaded, deep, 1);
    // The tree is stage, root, loader, loaded, deep. Going up from deep, the loader comes before
    // the stage, so level 0 is the loader's child at depth 0 and not root.
    EXPECT_EQ(display_object::get_level(deep, 0), loaded);
    EXPECT_EQ(display_object::get_level(root, 0), root);
    EXPECT_FALSE(display_object::get_level(root, 3));
  });
}

TEST_F(ContainerTest, MissingPreviousChildIsLoggedAndTheNewOneGoesOnTop) {
  // Has to exist before the run, as it collects the messages logged while it is alive.
  base::log::Capture capture("error");
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip");
    const auto a = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "a");
    const auto b = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "b");
    replace_at_depth(ctx, clip, a, 1);
    // Takes the child out of the drawing order but leaves it in the depth list, so that depth 1
    // names a child that has no position to hand on.
    clip.write(ctx.mc).children->erase_from_render_list(a);
    // The placement still succeeds, but no previous child is returned, and the new one is drawn
    // without a position to inherit.
    EXPECT_FALSE(replace_at_depth(ctx, clip, b, 1));
    EXPECT_EQ(drawn(clip), std::vector{b});
  });
  const auto records = capture.records();
  // Stops the test on a wrong count, since the next lines read the first record.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].message, "ChildContainer::replace_at_depth: Previous child is not in render list");
  EXPECT_EQ(records[0].target, "kestrune_core::display_object::container");
}

TEST_F(ContainerTest, DirectRemovalOfAChildOnlyInTheDepthListTouchesNothingElse) {
  fx.run([&](DisplayContext& ctx) {
    const auto clip = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip");
    const auto loaded = named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "loaded");
    // Enters the depth list alone: the parent is set, but the child is not drawn and does not
    // count among the rendered children.
    display_object::insert_child_into_depth_list(ctx, clip, 4, loaded);
    EXPECT_EQ(loaded.get().base.parent, clip);
    EXPECT_EQ(clip.get().children->num_children(), 0u);
    // Cleared first, so that a set flag after the removal could come from nothing but the removal.
    clip.write(ctx.mc).base.set(flags::cache_invalidated, false);
    display_object::remove_child_directly(ctx, clip, loaded);
    EXPECT_FALSE(clip.get().children->child_at_depth(4));
    EXPECT_FALSE(loaded.get().base.has(flags::avm1_removed)) << "no unload";
    EXPECT_FALSE(clip.get().base.has(flags::cache_invalidated)) << "no invalidation";
  });
}

TEST_F(ContainerTest, ChildrenSurviveACollection) {
  fx.arena.mutate([&](gc::Mutation& mc, test::DisplayRoot& root) {
    // The arena is used directly here, because a collection has to run between two mutations; the
    // context is therefore built by hand.
    DisplayContext ctx{mc, *root.stage};
    for (int depth = 0; depth < 50; ++depth)
      replace_at_depth(ctx, ctx.stage, display_object::make(mc, DisplayObjectKind::MovieClip, fx.avm1_movie), depth);
  });
  // The handles made above ended with their closure, so the tree under the stage is all this test
  // leaves to keep the children alive.
  fx.arena.collect_all();
  fx.arena.mutate([&](gc::Mutation&, test::DisplayRoot& root) {
    const auto& kids = *root.stage->get().children;
    ASSERT_EQ(kids.num_children(), 50u);
    // Reads every child through its handle, which also shows that each is still filed under its
    // own depth.
    for (const auto& [depth, child] : kids.depth_list) EXPECT_EQ(child.get().base.depth, depth);
  });
}

}  // namespace
}  // namespace kestrune
