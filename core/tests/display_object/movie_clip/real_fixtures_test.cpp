// Every real movie the SWF reader accepts preloads to its end, in one call
// and in many small chunks, with the same library, labels and scenes.
#include <algorithm>

#include "base/log.hpp"
#include "preload_fixture.hpp"

namespace kestrune {
namespace {

using namespace std::chrono_literals;

const std::filesystem::path& fixtures = test::real_fixtures;
using test::load_movie;

// Directory iteration has no fixed order, so the paths are sorted to make every run visit the
// movies alike. The extension is compared as written, so a name ending in ".SWF" is passed over.
std::vector<std::filesystem::path> movies() {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(fixtures)) {
    if (entry.path().extension() == ".swf") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(MovieClipRealFixtures, EveryMoviePreloadsAlikeAtOnceAndInChunks) {
  ASSERT_TRUE(std::filesystem::exists(fixtures)) << fixtures;
  // All three counts are checked after the loop. They keep the test from passing when the folder
  // is empty or the reader refuses most of it.
  std::size_t preloaded = 0, refused = 0, characters = 0;
  for (const auto& path : movies()) {
    const auto movie = load_movie(path);
    if (!movie) {
      // A refused movie is not a failure by itself; the limit after the loop allows two of them.
      ++refused;
      continue;
    }
    // Opened anew for each movie, so the records read below come from this movie's preload alone.
    base::log::Capture capture("warn");
    test::PreloadArena whole;
    whole.add_root(movie);
    // Movies that import stop once at the import (no loader serves it here).
    int calls_whole = 1;
    while (!whole.preload_all() && calls_whole < 4) ++calls_whole;
    // The count includes the call tested in the loop condition, so a movie done at once leaves 1
    // and one stopped by a single import leaves 2. Three calls are the most that pass.
    ASSERT_LT(calls_whole, 4) << path;
    // Taken before the second run starts, as the reference the chunked result must equal.
    const auto expected = test::summary(whole);
    for (const auto& record : capture.records()) {
      // Warnings are expected, for instance from imports that nothing serves, so only errors are
      // searched for the two messages.
      if (record.level != base::log::Level::Error) continue;
      EXPECT_EQ(record.message.find("Error running definition tag"), std::string::npos)
          << path << ": " << record.message;
      EXPECT_EQ(record.message.find("Unexpected EOF"), std::string::npos) << path;
    }

    // The second run gets its own arena and library and shares only the movie with the first.
    test::PreloadArena chunked;
    chunked.add_root(movie);
    // Moves the clock on by the second that is subtracted below, so the update start does not fall
    // before the clock's own start.
    chunked.clock.advance(1s);
    std::size_t calls = 0;
    bool done = false;
    // The cap turns a preload that never finishes into a failed assertion instead of a hang.
    while (!done && calls < 1'000'000) {
      // Built afresh for every call, so nothing used up in one chunk carries into the next.
      PreloadBudget budget{64, 64, 1ns};
      done = chunked.run([&](PreloadContext& ctx, test::PreloadRoot& root) {
        // Each update appears to have begun a second ago, far longer than the 1ns in the budget,
        // so a call has no time left from the outset.
        ctx.update_start = ctx.clock.now() - 1s;
        return movie_clip::preload(ctx, MovieClip::expect(root.kept[0]), budget);
      });
      // Collecting between chunks checks that a half-finished preload keeps everything it still
      // needs reachable. Every 64th call is enough and keeps the run short.
      if (++calls % 64 == 0) chunked.arena.collect_all();
    }
    ASSERT_TRUE(done) << path;
    EXPECT_EQ(test::summary(chunked), expected) << path;
    ++preloaded;
    // Counted from the summary text, where a line holding " kind " stands for one character.
    characters += std::count_if(expected.begin(), expected.end(),
                                [](const auto& line) { return line.find(" kind ") != std::string::npos; });
  }
  EXPECT_LE(refused, 2u);
  EXPECT_GT(preloaded, 60u);
  EXPECT_GT(characters, 300u);
  std::cout << preloaded << " movies, " << characters << " characters, " << refused << " refused\n";
}

TEST(MovieClipRealFixtures, ScenesAndLabelsOfTheScenesMovie) {
  test::PreloadArena fx;
  const auto movie = load_movie(fixtures / "scenes/scenes.swf");
  ASSERT_TRUE(movie) << fixtures / "scenes/scenes.swf";
  fx.add_root(movie);
  ASSERT_TRUE(fx.preload_all());
  // Scene starts and label frames count from 1 over the whole movie. The second scene begins at 1
  // + 20 = 21, so its label at 30 sits on that scene's tenth frame.
  fx.with_shared([](const MovieClipShared& shared) {
    EXPECT_EQ(shared.total_frames, 40);
    EXPECT_EQ(shared.frames_loaded(), 40);
    const auto timeline = shared.timeline.borrow();
    EXPECT_EQ(timeline->scenes,
              (std::vector<Scene>{{test::w("My first scene"), 1, 20}, {test::w("My second scene"), 21, 20}}));
    EXPECT_EQ(timeline->frame_label_index.at(test::w("S1 MiddleFrame")), 10);
    EXPECT_EQ(timeline->frame_label_index.at(test::w("S2 MiddleFrame")), 30);
  });
}

TEST(MovieClipRealFixtures, TimelineMovieHasFourteenFrames) {
  test::PreloadArena fx;
  const auto movie = load_movie(fixtures / "timeline/timeline.swf");
  ASSERT_TRUE(movie) << fixtures / "timeline/timeline.swf";
  fx.add_root(movie);
  ASSERT_TRUE(fx.preload_all());
  EXPECT_EQ(fx.with_shared([](const MovieClipShared& s) { return s.frames_loaded(); }), 14);
}

TEST(MovieClipRealFixtures, ImportedCharacterArrivesUnderTheImportersId) {
  test::PreloadArena fx;
  int loads = 0;
  // The requested URL is resolved inside the fixture folder, and the counter shows how often the
  // preload asks for it.
  fx.hooks.load_asset_movie = test::import_loader([&](const Request& request) {
    ++loads;
    return load_movie(fixtures / "importing" / request.url);
  });
  const auto movie = load_movie(fixtures / "importing/import_as2.swf");
  ASSERT_TRUE(movie) << fixtures / "importing/import_as2.swf";
  fx.add_root(movie);
  int calls = 0;
  // The import ends a call early, so calls repeat until one reports the end, ten at most.
  while (!fx.preload_all() && ++calls < 10) {
  }
  // Later calls must carry on with the movie already requested and not ask for it again.
  EXPECT_EQ(loads, 1);
  fx.run([&](PreloadContext& ctx, test::PreloadRoot&) {
    auto& library = ctx.library.library_for_movie_mut(movie);
    // The importer's own ID for the name is 1, and the character must be stored under that ID
    // whatever its ID is in the movie it came from.
    ASSERT_EQ(library.import_id(test::w("RedRect")), std::optional<std::uint16_t>(1));
    const auto* character = library.character_by_id(1);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->tag, CharacterTag::MovieClip);
  });
}

TEST(MovieClipRealFixtures, ImportWithoutANavigatorFinishesWithAWarning) {
  base::log::Capture capture;
  test::PreloadArena fx;
  const auto movie = load_movie(fixtures / "importing/import_as2.swf");
  ASSERT_TRUE(movie) << fixtures / "importing/import_as2.swf";
  fx.add_root(movie);
  // The first call stops at the import tag. With no load hook set nothing can arrive, so the
  // second call gives up on the import, warns and still runs to the end.
  EXPECT_FALSE(fx.preload_all());
  EXPECT_TRUE(fx.preload_all());
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::movie_clip", base::log::Level::Warn, "did not load"));
}

}  // namespace
}  // namespace kestrune
