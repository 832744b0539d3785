// Gotos: forward scans, rewinds that keep matching children, the target
// frame's actions run once, and the folding of display tags per depth.
#include <gtest/gtest.h>

#include "core/display_object/movie_clip/goto_place_object.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "timeline_fixture.hpp"

namespace kestrune {
namespace {

using test::Place;
using test::Tags;

// Drives the root clip's timeline by hand and checks which children survive a goto and which
// scripts it queues. Most tests assemble a movie from tags, advance it with step or run, then jump
// with seek and compare dumps and child identities. The queue hook installed by player_of writes
// into a Recorded that the test owns, so a test clears it before the seek it wants to observe. The
// last tests work without a goto: they check frame number clamping, the merging of two placements
// for one depth, and the lookup of labels and scenes.
struct Recorded {
  std::vector<std::string> actions;  // "frame N" per queued DoAction of the root
};

// The hook keeps a reference to recorded, so the caller must declare it before the player and keep
// it alive as long. The frames argument goes into the movie's header and should match the number
// of ShowFrame tags, since the header is not derived from them here.
test::TimelinePlayer player_of(const Tags& tags, std::uint16_t frames, Recorded& recorded, bool as3 = false) {
  EngineHooks hooks;
  hooks.display.queue_avm1_action = [&recorded](DisplayContext&, DisplayObject clip, const SwfSlice&) {
    recorded.actions.push_back("frame " + std::to_string(MovieClip::expect(clip).current_frame()));
  };
  return test::TimelinePlayer(
      test::movie_of(tags, {.version = static_cast<std::uint8_t>(as3 ? 10 : 8), .as3 = as3, .frames = frames}),
      [&](PlayerBuilder& b) { b.with_engine_hooks(hooks); });
}

// Calls seek_frame directly, outside a player step, so what a test sees afterwards comes from the
// goto alone. With stop set the root is left stopped, and later steps do not advance it.
void seek(test::TimelinePlayer& player, std::uint16_t frame, bool stop) {
  player.with([&](UpdateContext& context) {
    auto display = display_object::display_context(context);
    test::root_of(context).seek_frame(display, frame, stop);
  });
}

// Returns an empty optional when the depth is free. Comparing two results compares object
// identity, not just the character id.
std::optional<DisplayObject> child_at(test::TimelinePlayer& player, std::int32_t depth) {
  return player.with(
      [&](UpdateContext& c) { return test::root_of(c).as_display_object().get().children->child_at_depth(depth); });
}

// Ten frames, each with a DoAction; shape 1 at depth 1 throughout.
Tags ten_frames() {
  Tags tags;
  tags.define_shape(1);
  test::place2(tags, {.depth = 1, .id = 1});
  // The script is a lone end-of-actions byte. It does nothing, but it is still queued, and that is
  // all the recorder needs.
  for (int i = 0; i < 10; ++i) test::do_action(tags, {0x00}).show_frame();
  return tags;
}

TEST(GotoTest, GotoAndStopToTheCurrentFrameOnlyStops) {
  Recorded recorded;
  auto player = player_of(ten_frames(), 10, recorded);
  player.run(3);
  const auto child = child_at(player, 1);
  // Playing to frame 3 has queued three scripts already; dropping them leaves only what the seek
  // adds.
  recorded.actions.clear();
  seek(player, 3, true);
  EXPECT_EQ(player.frame(), 3);
  EXPECT_FALSE(player.playing());
  EXPECT_TRUE(recorded.actions.empty());
  EXPECT_EQ(child_at(player, 1), child);
}

TEST(GotoTest, AGotoBeyondTheLastFrameShowsTheLastWithoutItsActions) {
  Recorded recorded;
  auto player = player_of(ten_frames(), 10, recorded);
  player.step();
  recorded.actions.clear();
  // Frame 10 has a script of its own, so an empty record means that the clamped goto skipped it,
  // not that there was nothing to run.
  seek(player, 9999, true);
  EXPECT_EQ(player.frame(), 10);
  EXPECT_TRUE(recorded.actions.empty());
  EXPECT_EQ(player.dump(), "1:1");
}

TEST(GotoTest, TheTargetFramesActionsRunOnceAndTheScannedFramesNever) {
  Recorded recorded;
  auto player = player_of(ten_frames(), 10, recorded);
  player.step();
  recorded.actions.clear();
  // Going from 1 to 6 passes frames 2 to 5, each with a script, yet only frame 6 is recorded. The
  // rewind below likewise passes frame 1 and records only frame 2.
  seek(player, 6, true);
  EXPECT_EQ(recorded.actions, (std::vector<std::string>{"frame 6"}));
  seek(player, 2, false);  // a rewind
  EXPECT_EQ(recorded.actions, (std::vector<std::string>{"frame 6", "frame 2"}));
  EXPECT_TRUE(player.playing());
}

TEST(GotoTest, AnAvm1RewindKeepsAMatchingChildAndRemakesAChangedOne) {
  Tags tags;
  tags.define_shape(1).define_shape(7).define_shape(9);
  test::place2(tags, {.depth = 1, .id = 1});
  test::place2(tags, {.depth = 2, .id = 9}).show_frame();
  // Frame 2 frees depth 2 and fills it with another character, so on the way back frame 1's shape
  // 9 no longer matches what is there. Depth 1 is untouched and does match.
  test::remove2(tags, 2);
  test::place2(tags, {.depth = 2, .id = 7}).show_frame();
  Recorded recorded;
  auto player = player_of(tags, 2, recorded);
  player.run(2);
  EXPECT_EQ(player.dump(), "1:1 2:7");
  const auto kept = child_at(player, 1);
  const auto replaced = child_at(player, 2);
  seek(player, 1, true);
  EXPECT_EQ(player.dump(), "1:1 2:9");
  EXPECT_EQ(child_at(player, 1), kept) << "the matching child keeps its identity";
  EXPECT_NE(child_at(player, 2), replaced);
  player.with([&](UpdateContext& c) {
    // The replaced child must also be gone from the render order; a lookup by depth alone would
    // not reveal a leftover there.
    EXPECT_FALSE(test::root_of(c).as_display_object().get().children->render_index_of(*replaced));
  });
}

TEST(GotoTest, AForwardGotoAcrossARemovalReportsTheRemovedChild) {
  Tags tags;
  tags.define_shape(1).define_shape(2);
  test::place2(tags, {.depth = 4, .id = 1}).show_frame();
  test::remove2(tags, 4).show_frame();
  test::place2(tags, {.depth = 4, .id = 2}).show_frame();
  std::vector<gc::Gc<gc::Object>> reported;
  EngineHooks hooks;
  // Collects the objects handed to the frame script hook, which is how a child taken away during
  // the scan becomes visible to the test.
  hooks.run_object_frame_scripts = [&](UpdateContext&, gc::Gc<gc::Object> object) { reported.push_back(object); };
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8, .frames = 3}),
                              [&](PlayerBuilder& b) { b.with_engine_hooks(hooks); });
  player.step();
  const auto first = *child_at(player, 4);
  // The jump from 1 to 3 crosses the removal on frame 2. Depth 4 is filled at both ends, so the
  // scan must not treat the two placements as one continuing child.
  seek(player, 3, true);
  EXPECT_EQ(player.dump(), "4:2");
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], gc::Gc<gc::Object>(first.node));
  EXPECT_NE(*child_at(player, 4), first) << "the later placement made a new child";
}

TEST(GotoTest, TheRerunOfTheTargetFrameSkipsItsPlaceObject) {
  Tags tags;
  tags.define_shape(1).define_shape(2);
  test::place2(tags, {.depth = 1, .id = 1}).show_frame();
  test::place2(tags, {.depth = 2, .id = 2}).show_frame();
  // The empty third frame gives the second half of the test a place to rewind from.
  tags.show_frame();
  Recorded recorded;
  auto player = player_of(tags, 3, recorded);
  player.step();
  // Placing again in the re-run would find depth 2 taken and warn.
  seek(player, 2, true);
  EXPECT_EQ(player.dump(), "1:1 2:2");
  EXPECT_TRUE(player.player.log->warnings.empty());
  // A rewind to it keeps the matching child placed on that frame.
  player.step();
  // The root has been stopped since the seek to frame 2, so the step above did not advance it and
  // the playhead has to be moved to frame 3 explicitly.
  seek(player, 3, false);
  const auto second = child_at(player, 2);
  seek(player, 2, true);
  // The child was placed on the very frame being sought. Keeping it requires the rewind to count
  // placements up to and including the target.
  EXPECT_EQ(child_at(player, 2), second);
  EXPECT_TRUE(player.player.log->warnings.empty());
}

TEST(GotoTest, AnImplicitAvm2LoopQueuesNewChildrenForTheEnterFrameStep) {
  Tags tags;
  tags.define_shape(1).define_shape(2);
  test::place2(tags, {.depth = 1, .id = 1}).show_frame();
  test::remove2(tags, 1);
  test::place2(tags, {.depth = 2, .id = 2}).show_frame().end();
  Recorded recorded;
  auto player = player_of(tags, 2, recorded, true);
  // The third step wraps from frame 2 to 1 by itself. Shape 2 must be gone and shape 1 back within
  // that step, or the third line would differ.
  EXPECT_EQ(player.run(3), (std::vector<std::string>{"1: 1:1", "2: 2:2", "1: 1:1"}));
}

TEST(GotoTest, AnAvm2RewindRemovesAChildPlacedAfterTheTarget) {
  Tags tags;
  tags.define_shape(1).define_shape(2);
  test::place2(tags, {.depth = 1, .id = 1}).show_frame().show_frame().show_frame();
  test::place2(tags, {.depth = 3, .id = 2}).show_frame();
  Recorded recorded;
  auto player = player_of(tags, 4, recorded, true);
  player.run(4);
  EXPECT_EQ(player.dump(), "1:1 3:2");
  const auto kept = child_at(player, 1);
  // Depth 3 was filled on frame 4, after the target, so it has no place on frame 2. Depth 1 dates
  // from frame 1 and stays.
  seek(player, 2, true);
  EXPECT_EQ(player.dump(), "1:1");
  EXPECT_EQ(child_at(player, 1), kept) << "placed on frame 1, untouched since";
}

TEST(GotoTest, AnAvm1RewindLeavesChildrenAtScriptDepths) {
  Recorded recorded;
  auto player = player_of(ten_frames(), 10, recorded);
  player.run(3);
  player.with([](UpdateContext& context) {
    auto display = display_object::display_context(context);
    const auto made = MovieClip::new_empty(context.mc, context.root_movie).as_display_object();
    // No tag in the movie mentions depth 20000, so a rewind that rebuilt the list purely from tags
    // would drop this clip. It shows as 20000:0 because an empty clip has character id 0.
    display_object::replace_at_depth(display, test::root_of(context).as_display_object(), made, 20000);
  });
  seek(player, 1, true);
  EXPECT_EQ(player.dump(), "1:1 20000:0");
}

TEST(GotoTest, ScriptFrameNumbersAreHeldWithinSixteenBits) {
  // Out-of-range numbers stop at the nearest limit and do not wrap: plain truncation would turn
  // 70000 into 4464 and -5 into 65531.
  EXPECT_EQ(MovieClip::clamp_frame_number(70000), 65535);
  EXPECT_EQ(MovieClip::clamp_frame_number(-5), 0);
  EXPECT_EQ(MovieClip::clamp_frame_number(12), 12);
}

TEST(GotoPlaceObjectTest, ModifyThenReplaceMergesToReplaceWithTheModifysMatrix) {
  swf::PlaceObject modify;
  modify.action = swf::PlaceObjectAction::modify();
  modify.depth = 3;
  modify.matrix = swf::Matrix{.tx = swf::Twips(100)};
  modify.color_transform = swf::ColorTransform{.r_add = 5};
  swf::PlaceObject replace;
  replace.action = swf::PlaceObjectAction::replace(9);
  replace.depth = 3;
  replace.ratio = 4;
  // The numbers after the placement are index, tag start, frame and version. The command merged in
  // below differs in each of them, so every check shows which side won.
  GotoPlaceObject command{modify, 1, 40, 2, 2};
  // The later command wins where it sets a value and leaves the rest alone. The replace brings
  // ratio 4 but no matrix or colour, so the 100 twips and the red offset of 5 survive.
  command.merge(GotoPlaceObject{replace, 2, 80, 5, 3});
  EXPECT_EQ(command.place_object.action, swf::PlaceObjectAction::replace(9));
  EXPECT_EQ(command.frame, 5);
  EXPECT_EQ(command.place_object.matrix, modify.matrix);
  EXPECT_EQ(command.place_object.color_transform, modify.color_transform);
  EXPECT_EQ(command.place_object.ratio, std::optional<std::uint16_t>(4));
  // Index, tag start and version stay those of the first command, although the second brought 2,
  // 80 and 3.
  EXPECT_EQ(command.index, 1u);
  EXPECT_EQ(command.tag_start, 40u);
  EXPECT_EQ(command.version, 2);
  command.merge(GotoPlaceObject{modify, 3, 90, 7, 2});
  EXPECT_EQ(command.place_object.action, swf::PlaceObjectAction::replace(9)) << "a Modify keeps the action";
  // The last command came from frame 7, but a Modify does not move the frame on; it stays at 5,
  // where the Replace set the character.
  EXPECT_EQ(command.frame, 5);
}

// ----- labels -----

TEST(FrameLabelTest, Avm1LabelsIgnoreAsciiCaseAndAvm2LabelsMatchExactly) {
  for (const bool as3 : {false, true}) {
    Tags tags;
    // The first ShowFrame closes frame 1, so the label belongs to frame 2.
    tags.show_frame().frame_label("Start").show_frame();
    Recorded recorded;
    auto player = player_of(tags, 2, recorded, as3);
    player.step();
    player.with([&](UpdateContext& context) {
      const MovieClip root = test::root_of(context);
      const auto found = [&](std::string_view label) { return root.frame_label_to_number(test::w(label).as_wstr()); };
      EXPECT_EQ(found("Start"), std::optional<std::uint16_t>(2));
      EXPECT_EQ(found("start").has_value(), !as3);
      EXPECT_EQ(found("START").has_value(), !as3);
      EXPECT_FALSE(found("Stop"));
    });
  }
}

TEST(FrameLabelTest, ScenesCoverTheFramesUpToTheNextScene) {
  // Scenes "A" at frame 1 and "B" at frame 11 of 20; labels on frames 5 and 13.
  Tags tags;
  // The tag stores a count of scenes, then a count of labels, each entry with a zero-based offset:
  // 10 means frame 11 and 12 means frame 13. The numbers are of variable length, but below 128
  // they fit in one byte.
  tags.tag(86, Tags().u8(2).u8(0).str("A").u8(10).str("B").u8(2).u8(4).str("five").u8(12).str("thirteen"));
  for (int i = 0; i < 20; ++i) tags.show_frame();
  Recorded recorded;
  auto player = player_of(tags, 20, recorded, true);
  player.step();
  player.with([&](UpdateContext& context) {
    const MovieClip root = test::root_of(context);
    const auto w = [](std::string_view text) { return test::w(text); };
    EXPECT_EQ(root.scene_label_to_number(w("B").as_wstr()), std::optional<std::uint16_t>(11));
    EXPECT_FALSE(root.scene_label_to_number(w("b").as_wstr())) << "scene names are exact";
    // A runs from frame 1 to 10 and B from 11 to 20, so label 13 lies in B and label 5 in A. An
    // unknown scene holds no label at all.
    EXPECT_TRUE(root.label_in_scene(w("thirteen").as_wstr(), w("B").as_wstr()));
    EXPECT_FALSE(root.label_in_scene(w("five").as_wstr(), w("B").as_wstr()));
    EXPECT_TRUE(root.label_in_scene(w("five").as_wstr(), w("A").as_wstr()));
    EXPECT_FALSE(root.label_in_scene(w("thirteen").as_wstr(), w("A").as_wstr()));
    EXPECT_FALSE(root.label_in_scene(w("five").as_wstr(), w("C").as_wstr()));
  });
}

}  // namespace
}  // namespace kestrune
