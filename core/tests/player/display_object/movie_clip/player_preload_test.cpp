// The player's preload of its root clip, and imports loaded through its navigator.
#include <deque>

#include "base/log.hpp"
#include "core/player/wiring/deferred_unload.hpp"
#include "core/player/wiring/preload.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "player_fixture.hpp"
#include "preload_fixture.hpp"

namespace kestrune {
namespace {

const std::filesystem::path importing = test::real_fixtures / "importing";

// Reads files below its base path and keeps spawned tasks for the test to run.
class QueueNavigator final : public NullNavigatorBackend {
public:
  QueueNavigator(std::string base, std::shared_ptr<std::deque<loader::LoaderTask>> tasks)
      : NullNavigatorBackend(std::move(base)), tasks_(std::move(tasks)) {}
  void spawn_future(loader::LoaderTask task) override { tasks_->push_back(std::move(task)); }

private:
  std::shared_ptr<std::deque<loader::LoaderTask>> tasks_;
};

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
    EXPECT_FALSE(player->preload(WorkLimit::unbounded()));
    ASSERT_EQ(tasks->size(), 1u);
    EXPECT_FALSE(player->preload(WorkLimit::unbounded()));  // waiting
  }
  // The task takes the player's lock itself.
  auto task = std::move(tasks->front());
  tasks->pop_front();
  EXPECT_TRUE(task.poll());
  auto player = test_player.lock();
  EXPECT_TRUE(player->preload(WorkLimit::unbounded()));
  player->with_context([&](UpdateContext& context) {
    const auto* character = context.library.library_for_movie_mut(movie).character_by_id(1);
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->tag, CharacterTag::MovieClip);
  });
  player->collect_all();
}

TEST(MovieClipPlayerPreload, ImportDroppedByTheNullNavigatorFinishesWithAWarning) {
  base::log::Capture capture;
  auto test_player = player_with(nullptr);
  const auto movie = test::load_movie(importing / "import_as2.swf");
  ASSERT_TRUE(movie) << importing / "import_as2.swf";
  auto player = test_player.lock();
  place_root(*player, movie);
  EXPECT_FALSE(player->preload(WorkLimit::unbounded()));
  EXPECT_TRUE(player->preload(WorkLimit::unbounded()));
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::movie_clip", base::log::Level::Warn,
                               "the movie imported from \"imported_as2.swf\" did not load"));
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
      root.data_mut(context.mc).current_frame = 5;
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
