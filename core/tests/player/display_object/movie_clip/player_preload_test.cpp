// The player's preload of its root clip, and imports loaded through its navigator.
#include <deque>
#include <fstream>

#include <unistd.h>

#include "base/log.hpp"
#include "core/player/wiring/deferred_unload.hpp"
#include "core/player/wiring/preload.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "player_fixture.hpp"
#include "preload_fixture.hpp"
#include "short_tag_writer.hpp"

namespace kestrune {
namespace {

// Runs the player's preload over a root clip and lets the test decide when each spawned task
// proceeds. QueueNavigator puts the tasks in a shared queue; the test polls them with the player
// unlocked and then calls preload again, which returns true once nothing is pending. The
// ImportFolder fixture automates that cycle over files in a temporary folder, covering good,
// broken, missing and self-importing movies. The final test uses the same queue to hold back a
// clip's deferred unload and inspect the clip afterwards.
const std::filesystem::path importing = test::real_fixtures / "importing";

// Reads files below its base path and keeps spawned tasks for the test to run.
class QueueNavigator final : public NullNavigatorBackend {
public:
  QueueNavigator(std::string base, std::shared_ptr<std::deque<loader::LoaderTask>> tasks)
      : NullNavigatorBackend(std::move(base)), tasks_(std::move(tasks)) {}
  // Nothing runs here: the task only waits in the queue, so a test can look at the player between
  // the spawn and the completion.
  void spawn_future(loader::LoaderTask task) override { tasks_->push_back(std::move(task)); }

private:
  // Shared with the test, because the navigator itself moves into the player and is out of reach
  // from then on.
  std::shared_ptr<std::deque<loader::LoaderTask>> tasks_;
};

// A null navigator leaves the builder's default in place. The preload hooks must be installed
// before the player is built, since the builder takes them over.
testing::TestPlayer player_with(std::unique_ptr<NavigatorBackend> navigator) {
  return testing::make_test_player([&](PlayerBuilder& builder) {
    EngineHooks hooks;
    movie_clip::install_preload_hooks(hooks);
    builder.with_engine_hooks(std::move(hooks));
    if (navigator) builder.with_navigator(std::move(navigator));
  });
}

// A stage with the movie's root clip at depth 0.
void place_root(Player& player, const std::shared_ptr<const SwfMovie>& movie) {
  player.with_context([&](UpdateContext& context) {
    context.display_stage = display_object::make(context.mc, DisplayObjectKind::Stage, movie);
    const auto root = movie_clip::new_root_with_loader_info(context.mc, movie, {});
    // Puts the root straight into the depth list without playing a frame, so anything loaded
    // afterwards is due to the preload.
    context.display_stage->write(context.mc).children->depth_list.emplace(0, root.as_display_object());
  });
}

TEST(MovieClipPlayerPreload, RootClipPreloadsInFramesAndWithoutAStageThereIsNothingToDo) {
  auto test_player = player_with(nullptr);
  {
    auto player = test_player.lock();
    EXPECT_TRUE(player->preload(WorkLimit::unbounded()));  // no root clip: the player's default
    const auto movie = test::load_movie(test::real_fixtures / "timeline/timeline.swf");
    ASSERT_TRUE(movie) << test::real_fixtures / "timeline/timeline.swf";
    place_root(*player, movie);
    EXPECT_TRUE(player->preload(WorkLimit::unbounded()));
    // The frame count is read only after the preload has reported that it is done.
    const auto frames = player->with_context(
        [](UpdateContext& context) { return movie_clip::root_clip(context)->frames_loaded(); });
    EXPECT_EQ(frames, 14);
  }
}

TEST(MovieClipPlayerPreload, ImportedCharacterArrivesThroughTheNavigator) {
  auto tasks = std::make_shared<std::deque<loader::LoaderTask>>();
  auto test_player = player_with(std::make_unique<QueueNavigator>(importing.string(), tasks));
  const auto movie = test::load_movie(importing / "import_as2.swf");
  ASSERT_TRUE(movie) << importing / "import_as2.swf";
  {
    auto player = test_player.lock();
    place_root(*player, movie);
    // Even with unlimited work the preload cannot finish, because the imported movie has yet to
    // arrive. The call only starts the fetch and leaves one task in the queue.
    EXPECT_FALSE(player->preload(WorkLimit::unbounded()));
    ASSERT_EQ(tasks->size(), 1u);
    EXPECT_FALSE(player->preload(WorkLimit::unbounded()));  // waiting
  }
  // The task takes the player's lock itself.
  auto task = std::move(tasks->front());
  tasks->pop_front();
  // A single poll carries the fetch through to the end; a result that is still pending would
  // convert to false.
  EXPECT_TRUE(task.poll());
  auto player = test_player.lock();
  EXPECT_TRUE(player->preload(WorkLimit::unbounded()));
  player->with_context([&](UpdateContext& context) {
    // The character is looked up in the importing movie's library under the id that movie gave it,
    // not in the library of the movie it came from.
    const auto* character = context.library.library_for_movie_mut(movie).character_by_id(1);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->tag, CharacterTag::MovieClip);
  });
  player->collect_all();
}

TEST(MovieClipPlayerPreload, ImportDroppedByTheNullNavigatorFinishesWithAWarning) {
  // Must exist before the preload runs, since it collects the messages logged from here on.
  base::log::Capture capture;
  auto test_player = player_with(nullptr);
  const auto movie = test::load_movie(importing / "import_as2.swf");
  ASSERT_TRUE(movie) << importing / "import_as2.swf";
  auto player = test_player.lock();
  place_root(*player, movie);
  // The first call still reports a pending import. The navigator drops the task unrun, and that
  // alone has to end the wait, or the next call could never return true.
  EXPECT_FALSE(player->preload(WorkLimit::unbounded()));
  EXPECT_TRUE(player->preload(WorkLimit::unbounded()));
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::movie_clip", base::log::Level::Warn,
                               "the movie imported from \"imported_as2.swf\" did not load"));
}

// A folder of files the imports read, a player whose navigator reads it,
// and the pool of the tasks it was handed, run by the test.
class ImportFolder : public ::testing::Test {
protected:
  void SetUp() override { std::filesystem::create_directories(folder_); }
  // The folder name is the same for every test in the process, so each test must remove its files;
  // otherwise a missing.swf or first.swf of one could show up in another.
  void TearDown() override { std::filesystem::remove_all(folder_); }
  void copy(const std::filesystem::path& from, const std::string& name) {
    std::filesystem::copy_file(from, folder_ / name, std::filesystem::copy_options::overwrite_existing);
  }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(folder_ / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Preloads the movie as the root, running the tasks it starts (and those
  // they start) until none is left or `max_tasks` ran; the errors the tasks
  // ended with.
  std::vector<std::string> preload_with_imports(const std::shared_ptr<const SwfMovie>& movie, int max_tasks = 50) {
    std::vector<std::string> errors;
    {
      auto player = player_.lock();
      place_root(*player, movie);
      // Expects unfinished work, so this helper suits only movies with at least one import. The
      // lock is released at the end of the block because the tasks take it themselves.
      EXPECT_FALSE(player->preload(WorkLimit::unbounded()));
    }
    // Tasks run in the order they were spawned. The limit keeps a movie that spawns imports
    // without end from hanging the test; the check after the loop then fails on what is left.
    for (int ran = 0; !tasks_->empty() && ran < max_tasks; ++ran) {
      auto task = std::move(tasks_->front());
      tasks_->pop_front();
      while (true) {
        auto result = task.poll();
        // An empty result means the task is not finished, and it is polled again at once. A task
        // must therefore be able to complete through polling alone.
        if (!result) continue;
        if (!*result) errors.push_back(result->error().text());
        break;
      }
      // Each finished task is followed by a preload, so the importer can take what arrived and
      // start further imports before the queue is checked again.
      player_.lock()->preload(WorkLimit::unbounded());
    }
    EXPECT_TRUE(tasks_->empty());
    return errors;
  }
  // Returns null when the importing movie's library has no character under that id, which is how
  // the tests recognise an import that delivered nothing.
  const Character* character(const std::shared_ptr<const SwfMovie>& movie, std::uint16_t id) {
    return player_.lock()->with_context([&](UpdateContext& context) {
      return context.library.library_for_movie_mut(movie).character_by_id(id);
    });
  }
  // Not a plain query: it runs the preload once more and reports whether that finished.
  bool root_preloaded() { return player_.lock()->preload(WorkLimit::unbounded()); }

  // The process id keeps test processes running side by side out of each other's folder.
  std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("kestrune_imports_" + std::to_string(::getpid()));
  std::shared_ptr<std::deque<loader::LoaderTask>> tasks_ = std::make_shared<std::deque<loader::LoaderTask>>();
  // The initializer uses folder_ and tasks_, and members are built in declaration order, so this
  // one must stay below both.
  testing::TestPlayer player_ = player_with(std::make_unique<QueueNavigator>(folder_.string(), tasks_));
};

// A movie whose frame imports "RedRect" twice: as id 1 from `first` and as
// id 2 from `second`.
std::shared_ptr<const SwfMovie> two_imports_movie(const std::string& first, const std::string& second) {
  test::ShortTagWriter w;
  for (const auto& [url, id] : {std::pair{first, 1}, std::pair{second, 2}}) {
    std::vector<std::uint8_t> body(url.begin(), url.end());
    body.push_back(0);
    // After the zero-terminated address come two little-endian words: one asset, then the id it
    // gets in this movie. The asset's zero-terminated name follows.
    body.insert(body.end(), {1, 0, static_cast<std::uint8_t>(id), 0});
    for (const char c : std::string("RedRect")) body.push_back(static_cast<std::uint8_t>(c));
    body.push_back(0);
    w.tag(57, body);  // ImportAssets
  }
  w.tag(1, {});  // ShowFrame
  w.tag(0, {});  // End
  auto movie = std::make_shared<SwfMovie>();
  // The data holds only tags, without a file header, so the version and frame count are filled in
  // by hand below.
  movie->data = w.bytes;
  movie->header.header.version = 8;
  movie->header.header.num_frames = 1;
  movie->header.uncompressed_len = static_cast<std::uint32_t>(w.bytes.size() + 21);
  movie->url = "file:///two_imports.swf";
  return movie;
}

TEST_F(ImportFolder, TwoImportTagsBothDeliverBeforeThePreloadFinishes) {
  copy(importing / "imported_as2.swf", "first.swf");
  copy(importing / "imported_as2.swf", "second.swf");
  const auto movie = two_imports_movie("first.swf", "second.swf");
  // An empty error list means that both fetch tasks ended well; whether the characters really
  // arrived is checked per id below.
  EXPECT_EQ(preload_with_imports(movie), std::vector<std::string>{});
  EXPECT_TRUE(root_preloaded());
  for (const std::uint16_t id : {1, 2}) {
    const Character* imported = character(movie, id);
    ASSERT_NE(imported, nullptr) << id;
    EXPECT_EQ(imported->tag, CharacterTag::MovieClip) << id;
  }
}

// What is not a movie ends the wait with a warning; a missing file ends the
// task with the fetch's error; either way the importer finishes its preload.
TEST_F(ImportFolder, AnImportThatIsNoMovieEndsTheWait) {
  // These bytes open with the PNG signature, so the content is identified by what it holds,
  // although the file is called first.swf.
  write("first.swf", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0});
  const auto movie = two_imports_movie("first.swf", "missing.swf");
  base::log::Capture capture;
  const std::vector<std::string> errors = preload_with_imports(movie);
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::movie_clip", base::log::Level::Warn,
                               "Unsupported content type for ImportAssets: Png"));
  // Only the missing file counts as a failed task. The picture was fetched successfully and is
  // turned down afterwards with a warning, so it adds no error.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("Could not fetch: file://")) << errors[0];
  EXPECT_NE(errors[0].find("/missing.swf because FetchError("), std::string::npos) << errors[0];
  EXPECT_TRUE(root_preloaded());
  EXPECT_EQ(character(movie, 1), nullptr);
}

TEST_F(ImportFolder, AnImportedMovieThatCannotBeReadEndsTheWait) {
  // The header announces a compressed movie of version 8 with a length of 100. The filler after it
  // makes the failure come from unpacking, not from the file type check.
  std::vector<std::uint8_t> broken{'C', 'W', 'S', 8, 100, 0, 0, 0};  // its body is no zlib stream
  broken.resize(40, 0xEE);
  write("first.swf", broken);
  copy(importing / "imported_as2.swf", "second.swf");
  const auto movie = two_imports_movie("first.swf", "second.swf");
  base::log::Capture capture;
  EXPECT_EQ(preload_with_imports(movie), std::vector<std::string>{});
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::movie_clip", base::log::Level::Warn, "cannot be read"));
  EXPECT_TRUE(root_preloaded());
  EXPECT_EQ(character(movie, 1), nullptr);
  // The second import is delivered although the first failed, so one bad file does not cost the
  // importer its other characters.
  EXPECT_NE(character(movie, 2), nullptr);
}

// A movie importing from itself would import again at each level: the chain
// stops with an error and every wait ends.
TEST_F(ImportFolder, AnImportChainStopsAfterEightMovies) {
  // The importing movie is stored under the name it imports, so each load finds another copy of
  // the same importer.
  copy(importing / "import_as2.swf", "imported_as2.swf");
  const auto movie = test::load_movie(importing / "import_as2.swf");
  ASSERT_TRUE(movie);
  base::log::Capture capture;
  // The chain ends with a logged error and not a failed task, hence the empty list. The helper's
  // allowance of 50 tasks lies well above the limit of 8, so it is the limit that empties the
  // queue.
  EXPECT_EQ(preload_with_imports(movie), std::vector<std::string>{});
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::movie_clip", base::log::Level::Error,
                               "more than 8 movies import each other in a chain"));
  EXPECT_TRUE(root_preloaded());
}

}  // namespace
}  // namespace kestrune

namespace kestrune {
namespace {

TEST(MovieClipDeferredUnload, TaskEmptiesTheClipOnceWhenRun) {
  auto tasks = std::make_shared<std::deque<loader::LoaderTask>>();
  auto test_player = player_with(std::make_unique<QueueNavigator>(std::string(), tasks));
  const auto movie = test::load_movie(test::real_fixtures / "timeline/timeline.swf");
  ASSERT_TRUE(movie) << test::real_fixtures / "timeline/timeline.swf";
  {
    auto player = test_player.lock();
    place_root(*player, movie);
    EXPECT_TRUE(player->preload(WorkLimit::unbounded()));
    player->with_context([](UpdateContext& context) {
      const auto root = *movie_clip::root_clip(context);
      // Gives the clip a frame number other than zero, so the zero found at the end must come from
      // the unload.
      root.data_mut(context.mc).current_frame = 5;
      // This only queues the work; the clip keeps its movie and frame until the task is polled.
      movie_clip::spawn_deferred_unload(context, root);
    });
    player->collect_all();  // the task keeps the clip alive
  }
  ASSERT_EQ(tasks->size(), 1u);
  auto task = std::move(tasks->front());
  tasks->pop_front();
  EXPECT_TRUE(task.poll());  // done in one step
  auto player = test_player.lock();
  player->with_context([&](UpdateContext& context) {
    // The clip itself is still found as the root. The unload swaps its movie for one without data
    // but with the same version, and leaves the root flag set.
    const auto root = *movie_clip::root_clip(context);
    EXPECT_TRUE(root.movie()->data.empty());
    EXPECT_EQ(root.movie()->version(), movie->version());
    EXPECT_EQ(root.current_frame(), 0);
    EXPECT_EQ(root.total_frames(), 0);
    EXPECT_TRUE(root.as_display_object().get().base.has(display_flags::movie_root));
  });
}

}  // namespace
}  // namespace kestrune
