// Chunked preload: where a chunk ends, how the budget stops and resumes it,
// and that every budget loads the same definitions.
#include "base/log.hpp"
#include "preload_fixture.hpp"

namespace kestrune {
namespace preload_test {

using namespace std::chrono_literals;
using test::Tags;

constexpr std::string_view target = "kestrune_core::display_object::movie_clip";

// Runs a whole preload and returns the number of the frame that would come next. Counting starts
// at 1, so the result is one more than the frames completed.
std::uint16_t next_frame_after_full_preload(const Tags& tags) {
  test::PreloadArena fx;
  fx.add_root(test::movie_of(tags));
  EXPECT_TRUE(fx.preload_all());
  return fx.with_shared([](const MovieClipShared& s) { return s.preload.next_frame; });
}

TEST(MovieClipPreload, StreamEndsAsItMay) {
  struct Case {
    const char* name;
    Tags tags;
    std::uint16_t next_frame;
  };
  // Two ShowFrames lead from 1 to 3. A lone End still completes one frame and gives 2, and a
  // ShowFrame behind End is not read, so the last case also stays at 2.
  const Case cases[] = {
      {"without End, after the last complete tag", Tags().define_shape(1).show_frame().show_frame(), 3},
      {"only End", Tags().end(), 2},
      {"nothing: finished before reading, no frame counted", Tags(), 1},
      {"End before more frames", Tags().show_frame().end().show_frame(), 2},
  };
  for (const auto& c : cases) EXPECT_EQ(next_frame_after_full_preload(c.tags), c.next_frame) << c.name;
}

// A header that promises two frames over tags with no ShowFrame: the finished
// preload counts the one frame every finished clip reports, not two, and a
// tag stream that is empty from the start counts none.
TEST(MovieClipPreload, FramesPromisedWithoutShowFrameLoadOne) {
  struct Case {
    const char* name;
    Tags tags;
    std::uint16_t loaded;
  };
  const Case cases[] = {
      {"only End", Tags().end(), 1},
      {"a definition, no End", Tags().define_shape(1), 1},
      {"no tags at all", Tags(), 0},
  };
  for (const Case& c : cases) {
    test::PreloadArena fx;
    fx.add_root(test::movie_of(c.tags, {.frames = 2}));
    EXPECT_TRUE(fx.preload_all()) << c.name;
    EXPECT_EQ(fx.with_shared([](const MovieClipShared& s) { return s.frames_loaded(); }), c.loaded) << c.name;
    // The total keeps the header's promise even when fewer frames were loaded.
    EXPECT_EQ(fx.with_shared([](const MovieClipShared& s) { return s.total_frames; }), 2) << c.name;
  }
}

TEST(MovieClipPreload, TagPastTheDataIsNotHandled) {
  base::log::Capture capture;
  Tags tags = Tags().define_shape(1).show_frame();
  // A short tag header holds the code above the low six bits and the length within them. The two
  // bytes that follow would be id 9, so a body read in spite of its length would show up as that
  // character.
  tags.u16(2 << 6 | 20).u16(9);  // a DefineShape declaring 20 bytes with 2 left
  test::PreloadArena fx;
  fx.add_root(test::movie_of(tags));
  EXPECT_TRUE(fx.preload_all());
  EXPECT_TRUE(
      capture.contains("kestrune_common::tag_utils", base::log::Level::Error, "Unexpected EOF when reading tag"));
  fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
    auto& library = ctx.library.library_for_movie_mut(root.kept[0].get().movie);
    EXPECT_NE(library.character_by_id(1), nullptr);
    EXPECT_EQ(library.character_by_id(9), nullptr);
  });
}

TEST(MovieClipPreload, CorruptHeaderMidStreamFinishesWithOneWarning) {
  base::log::Capture capture;
  Tags tags = Tags().define_shape(1).show_frame();
  // A header takes two bytes, so the single one left cannot be read as a tag.
  tags.u8(0x3F);  // one byte: no tag header fits
  test::PreloadArena fx;
  fx.add_root(test::movie_of(tags));
  EXPECT_TRUE(fx.preload_all());
  std::size_t warnings = 0;
  for (const auto& record : capture.records()) {
    if (record.target == target && record.level == base::log::Level::Warn) ++warnings;
  }
  EXPECT_EQ(warnings, 1u);
  // The ShowFrame before the bad byte was counted, and finishing adds no second frame.
  EXPECT_EQ(fx.with_shared([](const MovieClipShared& s) { return s.preload.next_frame; }), 2);
}

TEST(MovieClipPreload, SpentBudgetStopsAfterTheTagReachingZeroAndResumes) {
  // Four shapes of 7 body bytes each: a count of 10 reaches 0 on the second.
  Tags tags;
  // With a count of 10, the first shape leaves 3 and the second brings it to 0, so each chunk
  // registers two shapes.
  for (std::uint16_t id = 1; id <= 4; ++id) tags.define_shape(id);
  tags.show_frame().end();
  test::PreloadArena fx;
  fx.add_root(test::movie_of(tags));
  auto count_registered = [&] {
    return fx.run([](PreloadContext& ctx, test::PreloadRoot& root) {
      return ctx.library.library_for_movie_mut(root.kept[0].get().movie).num_characters();
    });
  };
  // The fields are the remaining count, the amount it is refilled to and the time limit.
  PreloadBudget budget{10, 10, 1ns};
  fx.clock.advance(1ms);  // the time limit passes while the update runs
  fx.hooks = {};
  EXPECT_FALSE(fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
    // One millisecond has passed against a limit of one nanosecond. Within the limit, a count
    // reaching zero would be refilled and the chunk would go on.
    ctx.update_start = ctx.clock.now() - 1ms;
    return movie_clip::preload(ctx, MovieClip::expect(root.kept[0]), budget);
  }));
  EXPECT_EQ(count_registered(), 2u);
  // Taking 7 from 3 stops at zero. Wrapping round would leave a huge count and no stop.
  EXPECT_EQ(budget.remaining, 0u);
  budget = PreloadBudget{10, 10, 1ns};
  EXPECT_FALSE(fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
    ctx.update_start = ctx.clock.now() - 1ms;
    return movie_clip::preload(ctx, MovieClip::expect(root.kept[0]), budget);
  }));
  EXPECT_EQ(count_registered(), 4u);
  // The ShowFrame and End tags are still unread, which is why the second chunk was not finished
  // either.
  EXPECT_TRUE(fx.preload_all());
}

TEST(MovieClipPreload, CountRunningOutInTimeRefills) {
  PreloadBudget budget{10, 25, 1s};
  base::ManualClock clock;
  const auto start = clock.now();
  // False means carry on. The charge of 4 leaves 6 and the clock plays no part yet.
  EXPECT_FALSE(budget.consume(clock, start, 4));
  EXPECT_EQ(budget.remaining, 6u);
  // A charge of 100 empties the count, but no time has passed, so it is set to 25. The excess is
  // not carried over into the new count.
  EXPECT_FALSE(budget.consume(clock, start, 100));
  EXPECT_EQ(budget.remaining, 25u);
  clock.advance(2s);
  // The charge uses up exactly 25 with two seconds gone against a limit of one, so this time the
  // answer is to stop.
  EXPECT_TRUE(budget.consume(clock, start, 25));
  PreloadBudget unlimited = PreloadBudget::unlimited();
  EXPECT_FALSE(unlimited.consume(clock, start, 4'000'000'000u));
}

TEST(MovieClipPreload, OverBudgetSpriteResumesInsideItselfFirst) {
  Tags inner;
  for (std::uint16_t id = 10; id < 20; ++id) inner.define_shape(id);
  inner.show_frame().end();
  const Tags tags = Tags().define_sprite(5, 1, inner).define_shape(30).show_frame().end();
  test::PreloadArena fx;
  fx.add_root(test::movie_of(tags));
  auto has = [&](std::uint16_t id) {
    return fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
      return ctx.library.library_for_movie_mut(root.kept[0].get().movie).character_by_id(id) != nullptr;
    });
  };
  fx.clock.advance(1s);
  auto chunk = [&] {
    PreloadBudget budget{20, 20, 1ns};
    return fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
      ctx.update_start = ctx.clock.now() - 1s;
      return movie_clip::preload(ctx, MovieClip::expect(root.kept[0]), budget);
    });
  };
  // The count goes 20, 16, 9, 2, 0, which loads shapes 10, 11 and 12.
  EXPECT_FALSE(chunk());  // 4 for the sprite, then three shapes of 7
  EXPECT_TRUE(has(5));
  EXPECT_TRUE(has(12));
  EXPECT_FALSE(has(13));
  // The parent remembers the unfinished sprite by id, and the next chunk goes back into it before
  // reading any more of the parent's own tags.
  EXPECT_EQ(fx.with_shared([](const MovieClipShared& s) { return s.preload.pending_sprite; }),
            std::optional<std::uint16_t>(5));
  // A collection between two chunks must not free the half-loaded sprite, or the next call would
  // have nothing to resume.
  fx.arena.collect_all();
  // The count goes 20, 13, 6, 0, which loads shapes 13, 14 and 15.
  EXPECT_FALSE(chunk());  // three more inside the sprite, none of the parent's
  EXPECT_TRUE(has(15));
  EXPECT_FALSE(has(16));
  EXPECT_FALSE(has(30));
  while (!chunk()) {
  }
  EXPECT_TRUE(has(19));
  EXPECT_TRUE(has(30));
  // The ShowFrame inside the sprite does not count towards the parent, which has completed one
  // frame of its own.
  EXPECT_EQ(fx.with_shared([](const MovieClipShared& s) { return s.preload.next_frame; }), 2);
}

TEST(MovieClipPreload, FinishedPreloadReadsNothingMore) {
  test::PreloadArena fx;
  fx.add_root(test::movie_of(Tags().define_shape(1).show_frame().end()));
  EXPECT_TRUE(fx.preload_all());
  // With a count of 1 and no time allowed, a single charge would show in the remaining count.
  PreloadBudget budget{1, 1, 0ns};
  EXPECT_TRUE(fx.preload(budget));
  EXPECT_EQ(budget.remaining, 1u);  // nothing was charged
  EXPECT_EQ(fx.with_shared([](const MovieClipShared& s) { return s.preload.next_chunk_pos; }),
            PreloadProgress::finished_pos);
}

TEST(MovieClipPreload, SpritesNestedDeeperThanEightLevelsAreRefused) {
  base::log::Capture capture;
  Tags sprite = Tags().show_frame().end();
  // Wraps from the inside out: 20 is the innermost sprite and 11 the outermost. That puts 18 at
  // level 8 and 19 at level 9, where it is refused, and 20 is never reached because it lies inside
  // 19.
  for (std::uint16_t id = 20; id > 10; --id) sprite = Tags().define_sprite(id, 1, sprite).show_frame().end();
  test::PreloadArena fx;
  fx.add_root(test::movie_of(sprite));
  // The refusal is logged but does not keep the outer sprites from finishing.
  EXPECT_TRUE(fx.preload_all());
  fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
    auto& library = ctx.library.library_for_movie_mut(root.kept[0].get().movie);
    for (std::uint16_t id = 11; id <= 18; ++id) EXPECT_NE(library.character_by_id(id), nullptr) << id;
    EXPECT_EQ(library.character_by_id(19), nullptr);
    EXPECT_EQ(library.character_by_id(20), nullptr);
  });
  EXPECT_TRUE(capture.contains(target, base::log::Level::Error, "nested more than 8 levels"));
}

TEST(MovieClipPreload, EveryBudgetLoadsTheSameDefinitions) {
  // Each sprite defines two shapes in separate frames, with ids id and id + 1, so the two sprites
  // use 40, 41 and 50, 51 without a clash.
  auto inner = [](std::uint16_t id) {
    return Tags().define_shape(id).frame_label("in").show_frame().define_shape(id + 1).show_frame().end();
  };
  const Tags tags = Tags()
                        .define_shape(1)
                        .frame_label("one")
                        .show_frame()
                        .define_sprite(2, 2, inner(40))
                        .define_shape(3)
                        .frame_label("two")
                        .show_frame()
                        .define_sprite(4, 2, inner(50))
                        .show_frame()
                        .end();
  test::PreloadArena reference;
  reference.add_root(test::movie_of(tags, {.frames = 3}));
  ASSERT_TRUE(reference.preload_all());
  const auto expected = test::summary(reference);
  // Guards the comparison below, which two nearly empty summaries would also pass.
  ASSERT_GT(expected.size(), 8u);
  // A count of 1 gives the smallest chunks, and the empty optional at the end stands for no limit.
  for (const std::optional<std::uint32_t> count :
       {std::optional<std::uint32_t>(1), std::optional<std::uint32_t>(7), std::optional<std::uint32_t>(100),
        std::optional<std::uint32_t>(10'000), std::optional<std::uint32_t>()}) {
    test::PreloadArena fx;
    fx.add_root(test::movie_of(tags, {.frames = 3}));
    fx.clock.advance(1s);
    int calls = 0;
    bool done = false;
    // The cap turns a preload that makes no progress into a failed check instead of an endless
    // loop.
    while (!done && calls < 1000) {
      PreloadBudget budget{count, count, 1ns};
      done = fx.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
        ctx.update_start = ctx.clock.now() - 1s;
        return movie_clip::preload(ctx, MovieClip::expect(root.kept[0]), budget);
      });
      ++calls;
      // Collecting after every third chunk makes unfinished work survive collections at different
      // points of the stream.
      if (calls % 3 == 0) fx.arena.collect_all();
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(test::summary(fx), expected) << (count ? *count : 0);
    if (!count) {
      // Without a count the preload runs through in one call, even though the time limit is long
      // past.
      EXPECT_EQ(calls, 1);
    }
  }
}

}  // namespace
}  // namespace kestrune
