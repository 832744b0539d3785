// Running frames: advancing, looping, stopping and waiting for frames still
// loading; the display tags of AVM1 (at once) and AVM2 (queued) timelines.
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/player/wiring/preload.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "timeline_fixture.hpp"

namespace kestrune {
namespace run_frame_test {

using test::Place;
using test::Tags;

// Shapes 1-3, then one frame per shape at depth 1.
Tags three_frames() {
  // Frames two and three each empty depth 1 before placing, because in an AVM1 timeline a
  // placement at an occupied depth is refused and the old shape would stay. No End tag is written
  // here: a caller that wants the clip to loop appends it, and one that wants it to stop on frame
  // 3 leaves it off.
  Tags tags;
  tags.define_shape(1).define_shape(2).define_shape(3);
  test::place2(tags, {.depth = 1, .id = 1}).show_frame();
  test::remove2(tags, 1);
  test::place2(tags, {.depth = 1, .id = 2}).show_frame();
  test::remove2(tags, 1);
  test::place2(tags, {.depth = 1, .id = 3}).show_frame();
  return tags;
}

TEST(RunFrameTest, AClipWithAnEndTagLoopsBackToFrameOne) {
  Tags tags = three_frames();
  tags.end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8, .frames = 3}));
  // Each entry reads "frame: depth:character". Five steps over three frames give 1, 2, 3 and then
  // wrap to 1 and 2, and the End tag added above is what allows the wrap.
  EXPECT_EQ(player.run(5), (std::vector<std::string>{"1: 1:1", "2: 1:2", "3: 1:3", "1: 1:1", "2: 1:2"}));
  EXPECT_TRUE(player.playing());
  EXPECT_EQ(player.player.lock()->current_frame(), std::optional<std::uint16_t>(2))
      << "the player reports the root's frame";
}

TEST(RunFrameTest, AOneFrameClipStopsOnItsFrame) {
  Tags tags;
  tags.define_shape(1);
  test::place2(tags, {.depth = 1, .id = 1}).show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  EXPECT_EQ(player.run(1), (std::vector<std::string>{"1: 1:1"}));
  // Showing the only frame does not stop the clip. It stops on the next step, when the attempt to
  // advance finds no other frame, so the flag is checked both before and after the two further
  // steps.
  EXPECT_TRUE(player.playing());
  EXPECT_EQ(player.run(2), (std::vector<std::string>{"1: 1:1", "1: 1:1"}));
  EXPECT_FALSE(player.playing());
}

TEST(RunFrameTest, WithoutAnEndTagTheLastFrameStops) {
  test::TimelinePlayer player(test::movie_of(three_frames(), {.version = 8, .frames = 3}));
  // The fourth step has no frame to go to and no End tag to loop on, so the clip repeats frame 3
  // with its child untouched and drops its playing flag.
  EXPECT_EQ(player.run(4), (std::vector<std::string>{"1: 1:1", "2: 1:2", "3: 1:3", "3: 1:3"}));
  EXPECT_FALSE(player.playing());
}

TEST(RunFrameTest, AClipStillPreloadingWaitsOnItsLastLoadedFramePlaying) {
  Tags tags = three_frames();
  tags.end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8, .frames = 3}));
  player.with([](UpdateContext& context) {
    auto display = display_object::display_context(context);
    const MovieClip root = test::root_of(context);
    // The whole movie is preloaded first and the progress is then wound back by hand. This gives a
    // clip that is halfway through loading without needing a movie that arrives in pieces.
    ASSERT_TRUE(movie_clip::preload_root(context, WorkLimit::unbounded()));
    auto& preload = root.shared_mut(context.mc).preload;
    // The value names the next frame to load, so 3 means that frames 1 and 2 are available.
    preload.next_frame = 3;      // two frames loaded
    preload.next_chunk_pos = 1;  // and more to come
    // The first two runs reach frames 1 and 2, and the other two find frame 3 not loaded yet.
    // Waiting differs from stopping: PLAYING must stay set, or the clip would not go on once more
    // frames arrive.
    for (int i = 0; i < 4; ++i) root.run_frame_internal(display, true, true, false);
    EXPECT_EQ(root.current_frame(), 2);
    EXPECT_TRUE(root.has_flag(movie_clip_flags::PLAYING));
    EXPECT_EQ(test::depth_dump(root.as_display_object()), "1:2");
  });
}

TEST(RunFrameTest, ASecondPlacementAtAnOccupiedDepthWarnsAndKeepsTheFirst) {
  Tags tags;
  tags.define_shape(1).define_shape(2);
  test::place2(tags, {.depth = 7, .id = 1});
  // This record has an id but no move flag, which makes it a new placement and not a replacement
  // of the child already at depth 7. Both records belong to frame 1, so no removal comes between
  // them.
  test::place2(tags, {.depth = 7, .id = 2}).show_frame().end();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}));
  EXPECT_EQ(player.run(1), (std::vector<std::string>{"1: 7:1"}));
  EXPECT_EQ(player.player.log->warnings, (std::vector<std::string>{"Failed to place object at depth 7."}));
}

TEST(RunFrameTest, ModifyAndReplaceChangeTheChildInPlace) {
  Tags tags;
  tags.define_shape(1).define_shape(2);
  // The three frames use the three forms of the record: an id alone places a child, a translation
  // without an id modifies it, and an id with the move flag replaces its character.
  test::place2(tags, {.depth = 3, .id = 1}).show_frame();
  test::place2(tags, {.depth = 3, .translate = std::pair{40, 60}}).show_frame();
  test::place2(tags, {.depth = 3, .id = 2, .move = true}).show_frame();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8, .frames = 3}));
  player.step();
  // The handle is taken after frame 1 so that the child found after frame 3 can be compared with
  // it by identity and not merely by content.
  const auto first = player.with(
      [](UpdateContext& c) { return *test::root_of(c).as_display_object().get().children->child_at_depth(3); });
  player.step();
  player.step();
  player.with([&](UpdateContext& c) {
    const auto child = *test::root_of(c).as_display_object().get().children->child_at_depth(3);
    EXPECT_EQ(child, first) << "the same child throughout";
    EXPECT_EQ(child.get().character_id, 2);
    // The replacing record of frame 3 carries no matrix, so the x offset of 40 set in frame 2 has
    // to survive it. The place frame does change, to that of the replacement.
    EXPECT_EQ(child.get().base.matrix.tx.value, 40);
    EXPECT_EQ(child.get().base.place_frame, 3);
  });
}

TEST(RunFrameTest, AChildAScriptPlacedLeavesOnlyTheDepthListWhenTheTimelineRemovesIt) {
  Tags tags;
  tags.define_shape(1);
  test::place2(tags, {.depth = 3, .id = 1}).show_frame();
  test::remove2(tags, 3).show_frame();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8, .frames = 2}));
  player.step();
  player.with([](UpdateContext& c) {
    const auto child = *test::root_of(c).as_display_object().get().children->child_at_depth(3);
    // Setting the flag by hand stands for a script having placed the child. It must be set before
    // the next step, since that step runs the RemoveObject2 tag which consults it.
    child.write(c.mc).base.set(display_flags::script_placed, true);
  });
  player.step();
  // The dump goes by depth, so it is empty as soon as the child has left the depth list. The
  // render list is a separate list and is checked below: there the child remains, still parented
  // to the root.
  EXPECT_EQ(player.dump(), "-");
  player.with([](UpdateContext& c) {
    const auto& kids = *test::root_of(c).as_display_object().get().children;
    ASSERT_EQ(kids.num_children(), 1u) << "still drawn";
    EXPECT_EQ(kids.render_list()[0].get().base.parent, test::root_of(c).as_display_object());
  });
}

TEST(RunFrameTest, DoActionIsQueuedAfterTheDisplayTagsBeforeIt) {
  Tags tags;
  tags.define_shape(1).define_shape(2);
  test::place2(tags, {.depth = 1, .id = 1});
  test::do_action(tags, {0x07, 0x00});  // Stop, End
  test::place2(tags, {.depth = 2, .id = 2}).show_frame();
  std::vector<std::string> seen;
  EngineHooks hooks;
  // The dump is taken inside the hook, at the moment the action is queued. It therefore shows the
  // display list as the tags before DoAction left it, with depth 1 filled and depth 2 still empty,
  // while the dump after the step shows both. The length of 2 is the tag's body without its
  // header.
  hooks.display.queue_avm1_action = [&](DisplayContext&, DisplayObject clip, const SwfSlice& code) {
    seen.push_back(test::depth_dump(clip) + " / " + std::to_string(code.len()) + " bytes");
  };
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8}),
                              [&](PlayerBuilder& b) { b.with_engine_hooks(hooks); });
  player.step();
  EXPECT_EQ(seen, (std::vector<std::string>{"1:1 / 2 bytes"}));
  EXPECT_EQ(player.dump(), "1:1 2:2");
}

TEST(RunFrameTest, TheFirstBackgroundColourStays) {
  Tags tags;
  // Tag 9 is SetBackgroundColor with three colour bytes. It has no alpha, so the stage colour is
  // expected with 255 in that place. The second frame's tag must leave 10, 20, 30 standing.
  tags.tag(9, Tags().u8(10).u8(20).u8(30)).show_frame();
  tags.tag(9, Tags().u8(1).u8(2).u8(3)).show_frame();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8, .frames = 2}));
  player.run(2);
  player.with([](UpdateContext& c) {
    ASSERT_TRUE(c.stage.background_color);
    EXPECT_EQ(*c.stage.background_color, (swf::Color{10, 20, 30, 255}));
  });
}

TEST(RunFrameTest, ASpriteThatPlacesItselfStopsAtTheNestingLimit) {
  for (const bool as3 : {false, true}) {
    Tags sprite;
    // Sprite 1 places character 1, which is itself, so every new level would create another one
    // without end. The loop runs the case for AVM1 and AVM2, whose timelines place children by
    // different paths.
    test::place2(sprite, {.depth = 1, .id = 1}).show_frame().end();
    Tags tags;
    tags.define_sprite(1, 1, sprite);
    test::place2(tags, {.depth = 1, .id = 1}).show_frame().end();
    base::log::Capture capture("error");
    test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = as3}));
    // The second frame makes sure that the limit also holds when the existing levels run again,
    // not only while they are being built.
    player.run(2);
    EXPECT_TRUE(capture.contains("kestrune_core::display_object::movie_clip", base::log::Level::Error,
                                 "timelines nested deeper than 256 levels"));
    const int levels = player.with([](UpdateContext& c) {
      int count = 0;
      // The walk follows the child at depth 1 from level to level and ends at an object with no
      // child list or with nothing at that depth. The root is counted as the first level, so 256
      // means the root and 255 sprites below it.
      for (auto object = std::optional<DisplayObject>(test::root_of(c).as_display_object()); object;
           object = object->get().children ? object->get().children->child_at_depth(1) : std::nullopt) {
        ++count;
      }
      return count;
    });
    EXPECT_EQ(levels, 256) << "no timeline below the stage deeper than 256 levels";
  }
}

TEST(RunFrameTest, TagsCutShortEndTheTimelinesTagsWithoutHarm) {
  // The first tail is a long-form header: the low six bits of 0x3F are all set, so a four-byte
  // length follows, here 0x64 or 100, with only two bytes behind it. The second tail is one byte,
  // too short for the two-byte header that any tag starts with.
  for (const std::vector<std::uint8_t>& tail :
       {std::vector<std::uint8_t>{0x3F, 0x06, 0x64, 0, 0, 0, 1, 2}, std::vector<std::uint8_t>{0x86}}) {
    Tags tags;
    tags.define_shape(1);
    test::place2(tags, {.depth = 1, .id = 1}).show_frame();
    tags.raw(tail);  // a PlaceObject2 of 100 bytes with 2 present; a lone header byte
    // The header claims three frames while the tags hold a single ShowFrame, so frames 2 and 3 are
    // never loaded and every step below stays on frame 1.
    test::TimelinePlayer player(test::movie_of(tags, {.version = 8, .frames = 3}));
    EXPECT_EQ(player.run(3), (std::vector<std::string>{"1: 1:1", "1: 1:1", "1: 1:1"})) << "one frame loaded";
    player.with([](UpdateContext& context) {
      const MovieClip root = test::root_of(context);
      EXPECT_EQ(root.data().tag_stream_pos, root.shared()->swf.len()) << "the rest is never read again";
      auto display = display_object::display_context(context);
      // Going back to frame 1 and then asking for frame 3, which was never loaded, must neither
      // read the broken tail nor lose the shape at depth 1.
      root.seek_frame(display, 1, true);
      root.seek_frame(display, 3, true);
      EXPECT_EQ(test::depth_dump(root.as_display_object()), "1:1");
    });
  }
}

// ----- AVM2 -----

TEST(RunFrameTest, AnAvm2RemoveAndPlaceAtOneDepthReplaceTheChild) {
  Tags tags;
  tags.define_shape(1).define_shape(2);
  test::place2(tags, {.depth = 5, .id = 1}).show_frame();
  // AVM2 timelines queue their tags by depth. The removal followed by a placement at depth 5 is
  // kept as both halves, so the old child leaves and the new one enters within the same frame.
  test::remove2(tags, 5);
  test::place2(tags, {.depth = 5, .id = 2}).show_frame();
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true, .frames = 2}));
  EXPECT_EQ(player.run(2), (std::vector<std::string>{"1: 5:1", "2: 5:2"}));
}

TEST(RunFrameTest, TwoAvm2PlacementsAtOneDepthKeepTheFirst) {
  Tags tags;
  tags.define_shape(1).define_shape(2);
  test::place2(tags, {.depth = 7, .id = 1});
  test::place2(tags, {.depth = 7, .id = 2}).show_frame();
  base::log::Capture capture("warn");
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}));
  EXPECT_EQ(player.run(1), (std::vector<std::string>{"1: 7:1"}));
  // The second placement is dropped while the tags are still queued and is reported through the
  // program's log. The player's own warning list, which the AVM1 case uses, has to stay empty.
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::movie_clip", base::log::Level::Warn,
                               "Ignoring queued tag QueuedTag { tag_type: Place(2)"));
  EXPECT_TRUE(player.player.log->warnings.empty());
}

TEST(RunFrameTest, Avm2ChildrenTakeTheirEnterFrameTopmostFirstAndStartTheirSounds) {
  // Sprites 10 and 11 start sound 1 on their second frame.
  Tags sprite;
  // The first ShowFrame closes an empty frame, so the StartSound tag (15) belongs to frame 2. Its
  // body is the sound id as 16 bits and a zero flags byte.
  sprite.show_frame().tag(15, Tags().u16(1).u8(0)).show_frame().end();
  Tags tags;
  // Both sprites share the same tags but have their own ids, so the order of the hook's calls can
  // be read from the clip's character id.
  tags.define_sprite(10, 2, sprite).define_sprite(11, 2, sprite);
  test::place2(tags, {.depth = 1, .id = 10});
  test::place2(tags, {.depth = 2, .id = 11}).show_frame().end();
  std::vector<std::uint16_t> started;
  EngineHooks hooks;
  hooks.display.start_sound = [&](DisplayContext&, DisplayObject clip, const swf::StartSound& start) {
    EXPECT_EQ(start.id, 1);
    started.push_back(clip.get().character_id);
  };
  test::TimelinePlayer player(test::movie_of(tags, {.version = 10, .as3 = true}),
                              [&](PlayerBuilder& b) { b.with_engine_hooks(hooks); });
  player.step();
  EXPECT_TRUE(started.empty());
  player.step();
  // Sprite 11 lies at depth 2 and sprite 10 at depth 1, so running the topmost child first yields
  // 11 before 10.
  EXPECT_EQ(started, (std::vector<std::uint16_t>{11, 10}));
}

TEST(RunFrameTest, AStreamStartsOnceFromItsFrameAndAGotoStopsIt) {
  Tags tags;
  tags.tag(18, Tags().u8(0x02).u8(0x02).u16(100).u16(0));  // SoundStreamHead: 5.5 kHz, 16-bit mono PCM
  tags.show_frame();
  // Frame 1 has the stream's head but no block (tag 19), so the stream can only start on frame 2,
  // where the first block lies.
  tags.tag(19, Tags().u8(0).u8(0)).show_frame();
  tags.tag(19, Tags().u8(0).u8(0)).show_frame().end();
  std::vector<std::uint16_t> frames;
  std::vector<std::size_t> offsets;
  EngineHooks hooks;
  hooks.display.start_stream = [&](DisplayContext&, DisplayObject, std::uint16_t frame, SwfSlice data,
                                   const swf::SoundStreamHead&) -> std::optional<SoundInstanceHandle> {
    frames.push_back(frame);
    offsets.push_back(data.start());
    return SoundInstanceHandle{SlotKey{7, 1}};
  };
  test::TimelinePlayer player(test::movie_of(tags, {.version = 8, .frames = 3}),
                              [&](PlayerBuilder& b) { b.with_engine_hooks(hooks); });
  player.run(3);
  EXPECT_EQ(frames, (std::vector<std::uint16_t>{2})) << "later blocks of the stream do nothing";
  player.with([&](UpdateContext& context) {
    const MovieClip root = test::root_of(context);
    EXPECT_TRUE(root.data().audio_stream);
    auto display = display_object::display_context(context);
    // The clip is on frame 3 with its stream running. Going back to frame 2 ends that stream, so
    // the block there counts as a first one again and the hook is called a second time.
    root.seek_frame(display, 2, false);
    EXPECT_EQ(frames.size(), 2u) << "the goto's target frame starts it again";
  });
}

TEST(QueuedTagListTest, MergesFollowTheirTables) {
  const QueuedTag place{{QueuedTagAction::Kind::Place, 2}, 10};
  const QueuedTag later{{QueuedTagAction::Kind::Place, 3}, 20};
  const QueuedTag remove{{QueuedTagAction::Kind::Remove, 2}, 5};
  using S = QueuedTagList::State;
  QueuedTagList list;
  list.queue_remove(remove);
  EXPECT_EQ(list.state(), S::Remove);
  list.queue_add(place);
  EXPECT_EQ(list.state(), S::RemoveThenAdd);
  // A removal is already queued here, so the depth will be vacated and the later placement wins.
  // In the list without a removal below, the depth is filled by the first placement and the later
  // one is ignored.
  list.queue_add(later);
  EXPECT_EQ(list.add(), later) << "a placement after a removal replaces the queued one";
  list.queue_remove(remove);
  // A removal after RemoveThenAdd drops only the queued placement. The earlier removal must
  // remain, because the child it refers to is still on the display list.
  EXPECT_EQ(list.state(), S::Remove);
  QueuedTagList adds;
  adds.queue_add(place);
  adds.queue_add(later);
  EXPECT_EQ(adds.add(), place);
  adds.queue_remove(remove);
  EXPECT_EQ(adds.state(), S::None) << "the placement is cancelled";

  QueuedTags tags;
  tags[3].queue_add(later);
  tags[1].queue_remove(remove);
  tags[1].queue_add(place);
  // Depth 1 holds a removal and a placement, depth 3 only a placement. Taking the removals yields
  // one entry and turns depth 1 into a plain Add; taking the placements afterwards yields both and
  // leaves the map empty.
  const auto removes = unqueue_removes(tags);
  ASSERT_EQ(removes.size(), 1u);
  EXPECT_EQ(tags.at(1).state(), S::Add);
  const auto taken = unqueue_adds(tags);
  EXPECT_TRUE(tags.empty());
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].first, 1) << "stream order";
  EXPECT_EQ(taken[1].first, 3);
}

}  // namespace
}  // namespace kestrune
