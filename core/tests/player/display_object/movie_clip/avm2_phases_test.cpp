// The frame phases of AVM2 movies on the display side: queued placements in
// stream order, the skip flag, the queued-tag merges, the AS3 objects of
// shapes, static text and morph shapes with their default names, and the
// catch-up of objects made while a frame runs.
#include <gtest/gtest.h>

#include "core/avm2/context.hpp"
#include "core/avm2/display/clip_construction.hpp"
#include "core/avm2/display/display_objects.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "timeline_fixture.hpp"

namespace kestrune {
namespace avm2_phases_test {

using test::Tags;

// An object without a name gives "(none)" instead of a read through an empty optional, so a failed
// comparison still prints readable text.
std::string name_of(DisplayObject object) {
  return object.get().base.name ? test::utf8(*object.get().base.name) : "(none)";
}

// Follows the stored AVM2 handle to the script object and asks its class for the qualified name,
// package first, as in "flash.text::StaticText". An object whose handle leads to no script object
// gives "(none)".
std::string class_of(DisplayObject object) {
  const auto script = avm2::Object::from_handle(object.get().avm2_object);
  if (!script) return "(none)";
  return script->base().instance_class()->name().to_qualified_name_text();
}

// The lookup result is dereferenced without a check, so the depth asked for must be occupied on
// the root at that moment.
DisplayObject child_at(UpdateContext& context, std::int32_t depth) {
  return *test::root_of(context).as_display_object().get().children->child_at_depth(depth);
}

// The default names reveal the order of application, because each unnamed child takes the next
// number of the instance counter. With the counter at n, depth 5 must become instance n and depth
// 2 instance n+1; applying by depth would swap the two.
TEST(Avm2PhasesTest, QueuedPlacementsApplyInStreamOrderNotDepthOrder) {
  Tags tags;
  tags.define_shape(1);
  test::place2(tags, {.depth = 5, .id = 1});
  test::place2(tags, {.depth = 2, .id = 1});
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
  std::int32_t first = 0;
  // The counter has to be read before the step, since the placements of frame 1 move it on.
  player.with([&](UpdateContext& context) { first = context.instance_count; });
  player.step();
  player.with([&](UpdateContext& context) {
    // The depth-5 tag came first in the stream.
    EXPECT_EQ(name_of(child_at(context, 5)), "instance" + std::to_string(first));
    EXPECT_EQ(name_of(child_at(context, 2)), "instance" + std::to_string(first + 1));
  });
}

// Both placements of text 1 are unnamed and come first in the stream, so they take the first two
// numbers of the counter. The shape at depth 4 shows the other case: a name in its tag is kept.
TEST(Avm2PhasesTest, StaticTextsAndMorphShapesGetNamesAndObjectsShapesTheirClass) {
  Tags tags;
  test::define_text(tags, 1);
  test::define_morph_shape(tags, 2);
  tags.define_shape(3);
  test::place2(tags, {.depth = 1, .id = 1});
  test::place2(tags, {.depth = 2, .id = 1});
  test::place2(tags, {.depth = 3, .id = 2});
  test::place2(tags, {.depth = 4, .id = 3, .name = "named"});
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
  std::int32_t first = 0;
  player.with([&](UpdateContext& context) { first = context.instance_count; });
  player.step();
  player.with([&](UpdateContext& context) {
    EXPECT_EQ(name_of(child_at(context, 1)), "instance" + std::to_string(first));
    EXPECT_EQ(name_of(child_at(context, 2)), "instance" + std::to_string(first + 1));
    EXPECT_EQ(name_of(child_at(context, 4)), "named");
    EXPECT_EQ(class_of(child_at(context, 1)), "flash.text::StaticText");
    EXPECT_EQ(class_of(child_at(context, 2)), "flash.text::StaticText");
    EXPECT_EQ(class_of(child_at(context, 3)), "flash.display::MorphShape");
    EXPECT_EQ(class_of(child_at(context, 4)), "flash.display::Shape");
    // Building the four script objects must not have raised an AS3 error that would otherwise go
    // unnoticed behind correct class names.
    EXPECT_EQ(context.avm2.uncaught_error_count, 0u);
  });
}

// Splits one frame into its two halves by hand: the advance, which queues the placement, and the
// enter step, which applies it. Stopping the clip between them shows that the queue is emptied
// even when the clip no longer plays.
TEST(Avm2PhasesTest, AStoppedClipStillAppliesThePlacementsLeftQueued) {
  Tags tags;
  tags.define_shape(1).show_frame();
  test::place2(tags, {.depth = 3, .id = 1}).show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true, .frames = 2}));
  player.step();
  player.with([&](UpdateContext& context) {
    DisplayContext ctx = display_object::display_context(context);
    const MovieClip root = test::root_of(context);
    // The advance queues frame 2's placement; the clip then stops before its enter step.
    root.run_frame_internal(ctx, true, true, true);
    // The dump "-" stands for an empty display list: frame 2 has been read, but its child is still
    // in the queue.
    EXPECT_EQ(test::depth_dump(root.as_display_object()), "-");
    // With PLAYING cleared the enter step cannot advance the timeline again, so the child that
    // appears at depth 3 must come from the queue left by the first half.
    root.set_flag(context.mc, movie_clip_flags::PLAYING, false);
    root.enter_frame(ctx);
    EXPECT_EQ(root.current_frame(), 2);
    EXPECT_EQ(test::depth_dump(root.as_display_object()), "3:1");
  });
}

// The flag is set on the root alone, yet its child must stand still as well. Both stay on frame 1
// for one step, and the flag is gone afterwards.
TEST(Avm2PhasesTest, TheSkipFlagHoldsAClipAndItsChildrenForOneEnterFrame) {
  Tags tags;
  tags.define_sprite(10, 3, test::sprite_of(3));
  test::place2(tags, {.depth = 1, .id = 10});
  tags.show_frame().show_frame().show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true, .frames = 3}));
  player.step();
  player.with([&](UpdateContext& context) {
    // Set between two steps, so that the next step is the one that uses it up.
    test::root_of(context).as_display_object().write(context.mc).base.set(display_flags::skip_next_enter_frame, true);
  });
  player.step();
  player.with([&](UpdateContext& context) {
    const MovieClip root = test::root_of(context);
    const MovieClip child = MovieClip::expect(child_at(context, 1));
    EXPECT_EQ(root.current_frame(), 1);
    EXPECT_EQ(child.current_frame(), 1);
    EXPECT_FALSE(root.as_display_object().get().base.has(display_flags::skip_next_enter_frame));
    EXPECT_FALSE(child.as_display_object().get().base.has(display_flags::skip_next_enter_frame));
  });
  // With the flag used up, the root moves from frame 1 to 2, which shows that the hold lasts for a
  // single step.
  player.step();
  EXPECT_EQ(player.frame(), 2);
}

// Checks the queue of one depth directly, without a player. The state follows the order of the
// queue calls and not the tag_start values: in "remove then place" the tag at 20 is queued ahead
// of the one at 10.
TEST(Avm2PhasesTest, QueuedPlacementsAndRemovalsMergeByOrder) {
  const QueuedTag place{{QueuedTagAction::Kind::Place, 2}, 10};
  const QueuedTag remove{{QueuedTagAction::Kind::Remove, 2}, 20};
  using State = QueuedTagList::State;
  struct Case {
    const char* name;
    std::vector<QueuedTag> order;
    State state;
  };
  // A removal cancels a placement queued before it, which leaves nothing. A removal that comes
  // first concerns the child already there, so it survives: with a later placement as
  // RemoveThenAdd, or alone once a second removal has cancelled that placement.
  const Case cases[] = {
      {"place then remove", {place, remove}, State::None},
      {"remove then place", {remove, place}, State::RemoveThenAdd},
      {"remove, place, remove", {remove, place, remove}, State::Remove},
  };
  for (const Case& c : cases) {
    QueuedTagList list;
    for (const QueuedTag& tag : c.order) {
      if (tag.tag_type.kind == QueuedTagAction::Kind::Place) {
        list.queue_add(tag);
      } else {
        list.queue_remove(tag);
      }
    }
    EXPECT_EQ(list.state(), c.state) << c.name;
  }
  // RemoveThenAdd: the removal is collected first, the placement stays.
  QueuedTags tags;
  tags[3].queue_remove(remove);
  tags[3].queue_add(place);
  // Takes just the removal out of the entry for depth 3. The entry drops from RemoveThenAdd to Add
  // and must stay in the map, or the placement would be lost.
  const QueuedTagEntries removes = unqueue_removes(tags);
  ASSERT_EQ(removes.size(), 1u);
  EXPECT_EQ(removes[0].second.tag_start, 20u);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[3].state(), State::Add);
  // Collecting the placement leaves the entry with nothing to do, so it is erased and the map ends
  // empty.
  EXPECT_EQ(unqueue_adds(tags).size(), 1u);
  EXPECT_TRUE(tags.empty());
}

// Frame 2 removes and places at the same depth, which is the RemoveThenAdd case on a real
// timeline. Each line reads frame, then depth:id, so "2: 1:2" means that character 2 has taken the
// place of character 1 at depth 1.
TEST(Avm2PhasesTest, RemoveThenPlaceAtOneDepthReplacesTheChild) {
  Tags tags;
  tags.define_shape(1).define_shape(2);
  test::place2(tags, {.depth = 1, .id = 1}).show_frame();
  test::remove2(tags, 1);
  test::place2(tags, {.depth = 1, .id = 2}).show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true, .frames = 2}));
  EXPECT_EQ(player.run(2), (std::vector<std::string>{"1: 1:1", "2: 1:2"}));
}

// Runs four combinations of movie kind and phase. For an AS3 movie the new clip enters frame 1 in
// either phase but gets its script object just in the Construct phase; for an AVM1 movie neither
// happens.
TEST(Avm2PhasesTest, CatchUpRunsTheConstructStepOutsideTheEnterPhaseOnly) {
  Tags tags;
  tags.show_frame().end();
  for (const bool as3 : {true, false}) {
    test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = as3}));
    player.step();
    player.with([&](UpdateContext& context) {
      DisplayContext ctx = display_object::display_context(context);
      const auto movie = test::root_of(context).movie();
      struct Case {
        LifecyclePhase phase;
        bool constructed;
      };
      for (const Case c : {Case{LifecyclePhase::Enter, false}, Case{LifecyclePhase::Construct, true}}) {
        // Each phase gets a fresh clip, so an object made or a frame entered in one case cannot
        // satisfy the next.
        const MovieClip clip = MovieClip::new_empty(context.mc, movie);
        clip.set_flag(context.mc, movie_clip_flags::PLAYING, true);
        context.phase = c.phase;
        display_object::catchup_display_object_to_frame(ctx, clip.as_display_object());
        // The phase was set by hand for the catch-up call alone. It goes back to Idle so that the
        // player does not carry on in a phase it never entered.
        context.phase = LifecyclePhase::Idle;
        // An AVM1 movie's object is left alone: its timeline does not advance.
        EXPECT_EQ(clip.current_frame(), as3 ? 1 : 0) << as3;
        EXPECT_EQ(clip.as_display_object().get().has_avm2_object, as3 && c.constructed) << as3;
      }
    });
  }
}

// The second call must find the object made by the first and keep it, so the stored handle stays
// equal. A new object would break the identity that scripts already hold.
TEST(Avm2PhasesTest, TheRootOfAnAvm1MovieGetsAnAvm1MovieObjectOnce) {
  Tags tags;
  tags.show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
  player.step();
  player.with([&](UpdateContext& context) {
    DisplayContext ctx = display_object::display_context(context);
    // The clip's movie is SWF 8 without AS3, while the player runs an AS3 movie, so an AVM1 root
    // is given its object in a player whose own root is AVM2.
    const MovieClip avm1_root = MovieClip::new_empty(context.mc, test::movie_of(tags, {.version = 8}));
    avm2::allocate_avm1movie_object(ctx, avm1_root);
    const auto first = avm1_root.as_display_object().get().avm2_object;
    EXPECT_EQ(class_of(avm1_root.as_display_object()), "flash.display::AVM1Movie");
    avm2::allocate_avm1movie_object(ctx, avm1_root);
    EXPECT_EQ(avm1_root.as_display_object().get().avm2_object, first);
  });
}

}  // namespace
}  // namespace kestrune
