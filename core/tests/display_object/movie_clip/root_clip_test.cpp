// Root clips, switching a clip's movie, and the byte counts of load progress.
#include "preload_fixture.hpp"

namespace kestrune {
namespace {

using test::Tags;

// A movie of `file_len` declared bytes whose tag data follows a 21-byte header.
std::shared_ptr<const SwfMovie> sized_movie(std::uint32_t file_len, std::size_t compressed_len) {
  // file_len must be at least 21, because the unsigned subtraction would wrap below that and ask
  // for a huge buffer. The data is plain zeros; compressed_len is only a number and nothing is
  // compressed.
  auto movie = std::make_shared<SwfMovie>();
  movie->data.assign(file_len - 21, 0);
  movie->header.header.version = 8;
  movie->header.uncompressed_len = file_len;
  movie->compressed_len = compressed_len;
  return movie;
}

TEST(MovieClipBytes, LoadProgressOfRootsAndSprites) {
  test::PreloadArena fx;
  fx.run([&](PreloadContext& ctx, test::PreloadRoot&) {
    const auto movie = sized_movie(10'000, 4'000);
    const auto root = movie_clip::new_root_with_loader_info(ctx.mc, movie, {});
    // A root's position counts from the start of the tag data, so the 21 header bytes are added:
    // 500 + 21 = 521.
    root.shared_mut(ctx.mc).preload.next_chunk_pos = 500;
    EXPECT_EQ(movie_clip::bytes_loaded(root), 521u);
    // 4,979 + 21 = 5,000 is half of the 10,000 declared bytes, so the compressed count is half of
    // 4,000.
    root.shared_mut(ctx.mc).preload.next_chunk_pos = 4'979;
    EXPECT_EQ(movie_clip::bytes_loaded(root), 5'000u);
    EXPECT_EQ(movie_clip::compressed_total_bytes(root), 4'000u);
    EXPECT_EQ(movie_clip::compressed_loaded_bytes(root), 2'000u);
    // This value marks the end of loading and is not a position, so it must give the full declared
    // length and not be added to the header size.
    root.shared_mut(ctx.mc).preload.next_chunk_pos = PreloadProgress::finished_pos;
    EXPECT_EQ(movie_clip::bytes_loaded(root), 10'000u);

    // A sprite whose tag data is a quarter of the movie's.
    const auto sprite_movie = sized_movie(10'021, 4'000);
    // The movie has 10,021 - 21 = 10,000 bytes of tag data and the slice takes 2,600 - 100 = 2,500
    // of them. The sprite's compressed total is the same quarter of 4,000, which is 1,000.
    const auto shared = ctx.mc.make<MovieClipShared>(SwfSlice(sprite_movie, 100, 2'600), 5, 1);
    const auto sprite = MovieClip::init_data(ctx.mc, shared);
    EXPECT_EQ(movie_clip::compressed_total_bytes(sprite), 1'000u);
    // A sprite has no file header, so its position is the loaded count as it stands. 1,250 of
    // 2,500 is half, which gives 500 of its 1,000 compressed bytes.
    sprite.shared_mut(ctx.mc).preload.next_chunk_pos = 1'250;
    EXPECT_EQ(movie_clip::bytes_loaded(sprite), 1'250u);
    EXPECT_EQ(movie_clip::compressed_loaded_bytes(sprite), 500u);
  });
}

TEST(MovieClipBytes, LyingHeadersAndEmptyMoviesGiveNoWrappedCounts) {
  test::PreloadArena fx;
  fx.run([&](PreloadContext& ctx, test::PreloadRoot&) {
    // A header declaring fewer bytes than the data holds.
    const auto root = movie_clip::new_root_with_loader_info(ctx.mc, sized_movie(100, 50), {});
    // sized_movie creates the object as non-const, so changing it through the cast is defined. The
    // data holds 100 - 21 = 79 bytes while the header now claims 10, so a header size worked out
    // by subtraction would be negative.
    auto& header = const_cast<SwfMovie&>(*root.movie()).header;
    header.uncompressed_len = 10;
    EXPECT_EQ(movie_clip::bytes_loaded(root), 0u);
    EXPECT_EQ(movie_clip::compressed_loaded_bytes(root), 0u);

    // With no bytes in the movie a share of the total has zero on both sides, and each count must
    // come out as 0. The sprite made from an empty movie below is held to the same rule.
    movie_clip::replace_with_empty_movie(ctx.mc, root);
    EXPECT_EQ(movie_clip::bytes_loaded(root), 0u);
    EXPECT_EQ(movie_clip::compressed_total_bytes(root), 0u);
    EXPECT_EQ(movie_clip::compressed_loaded_bytes(root), 0u);
    const auto empty_sprite = MovieClip::new_empty(ctx.mc, movie_clip::empty_movie(8, std::nullopt));
    EXPECT_EQ(movie_clip::compressed_total_bytes(empty_sprite), 0u);
    EXPECT_EQ(movie_clip::compressed_loaded_bytes(empty_sprite), 0u);
  });
}

TEST(MovieClipRoot, ReplaceMovieKeepsPlacementAndStartsOver) {
  test::PreloadArena fx;
  fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
    const auto clip = movie_clip::new_root_with_loader_info(ctx.mc, test::movie_of(Tags().show_frame().end()), {});
    root.kept.push_back(clip.as_display_object());
    // The state set here falls into two groups: name, depth, matrix and lock_root must outlast the
    // replacement, while script_placed, the child, the frame and the playback flags must not.
    auto& node = clip.as_display_object().write(ctx.mc);
    node.base.name = test::w("holder");
    node.base.depth = 7;
    node.base.matrix.tx = swf::Twips(40);
    node.base.flags |= display_flags::lock_root | display_flags::script_placed;
    node.children->depth_list.emplace(1, display_object::make(ctx.mc, DisplayObjectKind::Graphic, clip.movie()));
    clip.data_mut(ctx.mc).current_frame = 3;
    // Both playback flags are set opposite to what a fresh clip has, so the later equality check
    // proves a real reset.
    clip.set_flag(ctx.mc, movie_clip_flags::PLAYING, false);
    clip.set_flag(ctx.mc, movie_clip_flags::LOOP_QUEUED, true);

    const auto as3 = test::movie_of(Tags().show_frame().show_frame().end(), {.as3 = true, .frames = 2});
    movie_clip::replace_movie(ctx.mc, clip, as3, false, std::nullopt);
    const auto& after = clip.as_display_object().get();
    EXPECT_EQ(after.base.name, test::w("holder"));
    EXPECT_EQ(after.base.depth, 7);
    EXPECT_EQ(after.base.matrix.tx, swf::Twips(40));
    // Compares the whole set of flags, so script_placed must be gone and nothing but lock_root and
    // visible may remain.
    EXPECT_EQ(after.base.flags, display_flags::lock_root | display_flags::visible);
    EXPECT_TRUE(after.children->depth_list.empty());
    // The child list takes its kind from the new movie; the clip began with one that is not AS3.
    EXPECT_TRUE(after.children->is_avm2);
    EXPECT_EQ(clip.current_frame(), 0);
    EXPECT_EQ(clip.data().flags, movie_clip_flags::PLAYING);
    EXPECT_EQ(clip.total_frames(), 2);
    EXPECT_EQ(clip.movie(), as3);
  });
  // The clip now refers to new shared data. Collecting before the preload shows that this data is
  // reachable through the clip in kept and that dropping the old data does no harm.
  fx.arena.collect_all();
  EXPECT_TRUE(fx.preload_all());
  EXPECT_EQ(fx.with_shared([](const MovieClipShared& s) { return s.frames_loaded(); }), 2);
}

TEST(MovieClipRoot, EmptyMovieTakesTheParentClipsVersionAndUrl) {
  test::PreloadArena fx;
  fx.run([&](PreloadContext& ctx, test::PreloadRoot&) {
    auto parent_movie = std::make_shared<SwfMovie>(*test::movie_of(Tags(), {.version = 8}));
    parent_movie->url = "http://example.org/u.swf";
    const auto parent = movie_clip::new_root_with_loader_info(ctx.mc, parent_movie, {});
    const auto child = movie_clip::new_root_with_loader_info(ctx.mc, test::movie_of(Tags(), {.version = 6}), {});
    // Only the child's parent link is set, without placing it in the parent's child list, so the
    // link alone must be enough to find the version and URL.
    child.as_display_object().write(ctx.mc).base.parent = parent.as_display_object();
    movie_clip::replace_with_empty_movie(ctx.mc, child);
    EXPECT_EQ(child.movie()->version(), 8);
    EXPECT_EQ(child.movie()->url, "http://example.org/u.swf");
    EXPECT_TRUE(child.as_display_object().get().base.has(display_flags::movie_root));

    const auto orphan = movie_clip::new_root_with_loader_info(ctx.mc, test::movie_of(Tags(), {.version = 6}), {});
    // With no parent to ask, the clip keeps the version of its own former movie, 6, and takes the
    // bare file URL.
    movie_clip::replace_with_empty_movie(ctx.mc, orphan);
    EXPECT_EQ(orphan.movie()->version(), 6);
    EXPECT_EQ(orphan.movie()->url, "file:///");
  });
}

TEST(MovieClipRootDeathTest, ReplacingAClipWithLoaderInfoIsABrokenInvariant) {
  test::PreloadArena fx;
  // The closure runs in a separate process that must end with the quoted message, so the abort
  // does not take the test program down.
  EXPECT_DEATH(fx.run([&](PreloadContext& ctx, test::PreloadRoot&) {
    const auto movie = test::movie_of(Tags(), {.as3 = true});
    const auto clip = movie_clip::new_root_with_loader_info(
        ctx.mc, movie, [&](MovieClip root) { return std::optional<gc::Gc<gc::Object>>(root.data().shared); });
    movie_clip::replace_movie(ctx.mc, clip, nullptr, true, std::nullopt);
  }),
               "Called replace_movie on a clip with LoaderInfo set");
}

}  // namespace
}  // namespace kestrune
