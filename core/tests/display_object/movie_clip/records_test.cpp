// The clip records: an empty clip, a sprite definition, root clips and key codes.
#include "preload_fixture.hpp"

namespace kestrune {
namespace {

using test::Tags;

TEST(MovieClipRecords, EmptyClipHasOneLoadedFrameAndFinishesAtOnce) {
  test::PreloadArena fx;
  fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
    const auto clip = MovieClip::new_empty(ctx.mc, test::movie_of(Tags().end()));
    // No add_root is called in this test, so the clip goes into kept by hand for the preload and
    // the checks that follow this closure.
    root.kept.push_back(clip.as_display_object());
    EXPECT_EQ(clip.total_frames(), 1);
    EXPECT_EQ(clip.frames_loaded(), 1);
    // One frame counts as loaded although none has been entered, so the current frame is 0. The
    // zero flags also mean that an empty clip is not playing.
    EXPECT_EQ(clip.current_frame(), 0);
    EXPECT_EQ(clip.data().flags, 0);
    EXPECT_TRUE(clip.shared()->swf.empty());
  });
  // There is no tag data to read, so the first call already reports the end, and it must leave the
  // frame count at 1.
  EXPECT_TRUE(fx.preload_all());
  fx.with_shared([](const MovieClipShared& shared) {
    EXPECT_TRUE(shared.timeline.borrow()->frame_labels.empty());
    EXPECT_TRUE(shared.timeline.borrow()->scenes.empty());
    EXPECT_EQ(shared.frames_loaded(), 1);
  });
}

TEST(MovieClipRecords, SpriteDefinitionStartsPlayingAndInstancesShareIt) {
  test::PreloadArena fx;
  fx.add_root(test::movie_of(Tags().define_sprite(3, 2, Tags().show_frame().show_frame().end()).show_frame().end()));
  ASSERT_TRUE(fx.preload_all());
  // Collecting before the look-ups shows that the definition is reachable from the arena's roots
  // and does not live only by luck of timing.
  fx.arena.collect_all();
  fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
    const auto& movie = MovieClip::expect(root.kept[0]).movie();
    const auto* character = ctx.library.library_for_movie_mut(movie).character_by_id(3);
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->tag, CharacterTag::MovieClip);
    const auto sprite = MovieClip::expect(*character->prototype);
    EXPECT_TRUE(sprite.has_flag(movie_clip_flags::PLAYING));
    EXPECT_EQ(sprite.total_frames(), 2);
    EXPECT_EQ(sprite.frames_loaded(), 2);
    const auto instance = ctx.library.library_for_movie_mut(movie).instantiate_by_id(ctx.mc, 3);
    ASSERT_TRUE(instance);
    const auto copy = MovieClip::expect(*instance);
    // An instance points at the same shared record as the definition, which holds tags and
    // timeline, but has playback data of its own. Moving one instance's playhead therefore leaves
    // the others alone.
    EXPECT_EQ(copy.shared(), sprite.shared());
    EXPECT_NE(&copy.data(), &sprite.data());
    EXPECT_TRUE(copy.has_flag(movie_clip_flags::PLAYING));
  });
}

TEST(MovieClipRecords, RootClipIsAPlayingRootOfTheWholeMovie) {
  test::PreloadArena fx;
  // The header declares 7 frames while the tags show only one, so the total below can come only
  // from the header.
  const auto movie = test::movie_of(Tags().show_frame().end(), {.frames = 7});
  fx.add_root(movie);
  fx.run([&](PreloadContext&, test::PreloadRoot& root) {
    const auto clip = MovieClip::expect(root.kept[0]);
    EXPECT_TRUE(clip.has_flag(movie_clip_flags::PLAYING));
    EXPECT_TRUE(root.kept[0].get().base.has(display_flags::movie_root));
    EXPECT_TRUE(root.kept[0].get().base.has(display_flags::instantiated_by_timeline));
    EXPECT_EQ(clip.total_frames(), 7);
    // A root's slice spans all the tag data of the movie, unlike a sprite's, which covers a part.
    // Nothing has been preloaded yet, so the next frame to load is still the first.
    EXPECT_EQ(clip.shared()->swf.len(), movie->data.size());
    EXPECT_EQ(clip.shared()->preload.next_frame, 1);
  });
}

TEST(MovieClipRecords, KeyCodesOfKeyPressEvents) {
  struct Case {
    std::uint8_t swf;
    std::optional<std::uint8_t> key;
  };
  // The cases sit on both sides of each edge: 12 gives no key, 13 and 19 are kept, 20 gives none.
  // Accepted codes come back unchanged, and 0 is a key value of its own, not the empty result.
  for (const Case c :
       {Case{0, 0}, Case{6, 6}, Case{7, {}}, Case{8, 8}, Case{9, {}}, Case{12, {}}, Case{13, 13}, Case{19, 19},
        Case{20, {}}, Case{31, {}}, Case{32, 32}, Case{126, 126}, Case{127, {}}, Case{255, {}}}) {
    // The cast makes a failure print the code as a number, since a std::uint8_t would be streamed
    // as a character.
    EXPECT_EQ(ClipEventHandler::key_code_from_swf(c.swf), c.key) << int(c.swf);
  }
}

TEST(MovieClipRecords, AvmKindFollowsTheAs3FlagUnlessMarkedAvm1) {
  const auto as3 = test::movie_of(Tags(), {.as3 = true});
  EXPECT_TRUE(MovieClip::is_avm2_movie(as3));
  // The mark is set on a copy, so the movie checked above stays as it was. The mark outranks the
  // AS3 flag that the copy still carries.
  auto marked = std::make_shared<SwfMovie>(*as3);
  marked->treat_as_avm1 = true;
  EXPECT_FALSE(MovieClip::is_avm2_movie(marked));
  EXPECT_FALSE(MovieClip::is_avm2_movie(test::movie_of(Tags())));
}

}  // namespace
}  // namespace kestrune
