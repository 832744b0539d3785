/*
 * Checks the table of movie loads: how records get and lose their slots, which of them are
 * preloaded, and when they are retired. Some tests put hand-made records into the table and
 * replace its preload and event callbacks to steer a pass. Others go the whole way through
 * load_movie_into_clip, which adds a record and returns a task for the navigator. What becomes of
 * that task, dropped unrun or run to a failure, decides the record's fate at the next frame.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "core/display_object/movie_clip/root_clip.hpp"
#include "core/player/load_manager.hpp"
#include "core/player/load_task.hpp"
#include "core/player/wiring/preload.hpp"
#include "core/display_object/graphic.hpp"
#include "one_frame_movie.hpp"
#include "short_tag_writer.hpp"
#include "player_fixture.hpp"
#include "runtime/scripted_navigator.hpp"

namespace kestrune {
namespace {

using testing::make_test_player;

// Without a navigator argument the test player's own one stays in place, which drops the tasks it
// is given. Tests that need a task to run pass a scripted one.
testing::TestPlayer movie_player(std::unique_ptr<NavigatorBackend> navigator = nullptr) {
  return make_test_player([&](PlayerBuilder& b) {
    b.with_movie(testing::one_frame_movie(30.0));
    if (navigator) b.with_navigator(std::move(navigator));
  });
}

DisplayObject root_object(UpdateContext& context) { return movie_clip::root_clip(context)->as_display_object(); }

// Makes a record whose target is the root clip, in whatever status a test needs, without starting
// a load. A Pending record also needs a liveness token whose keeper is still held, or the retire
// pass takes its task for gone and removes it.
Loader record(UpdateContext& context, LoaderStatus status, bool avm2 = false,
              loader::TaskLiveness task = loader::TaskLiveness()) {
  const DisplayObject root = root_object(context);
  // The empty second field means that no MovieClipLoader asked for the load, as with a plain
  // loadMovie, so there is nobody to send events to.
  MovieLoaderVmData data = Avm1LoadRequester{HeldDisplayObject::hold(context, root), std::nullopt};
  // The requester's kind decides how a finished record is retired: an AVM1 one goes at once, an
  // AVM2 one stays until its events have fired.
  if (avm2) data = Avm2LoadRequester{std::nullopt, context.dynamic_roots.stash(context.mc, gc::Gc<gc::Object>(root.node)),
                                     std::nullopt, std::nullopt};
  return Loader{HeldDisplayObject::hold(context, root), std::move(data), std::nullopt, nullptr, status, task};
}

TEST(LoadManager, ARemovedSlotIsReusedAtGenerationPlusTwo) {
  auto test = movie_player();
  test.lock()->with_context([](UpdateContext& context) {
    LoadManager& table = *context.hooks.load_manager;
    const LoaderHandle first = table.add_loader(record(context, LoaderStatus::Failed));
    EXPECT_EQ(table.get(first)->self_handle, first);
    table.remove(first);
    const LoaderHandle second = table.add_loader(record(context, LoaderStatus::Failed));
    EXPECT_EQ(second.index, first.index);
    // The slot's index comes back but with a different version, so a handle kept from the removed
    // record cannot reach the new one.
    EXPECT_EQ(second.version, first.version + 2);
    EXPECT_EQ(table.get(first), nullptr);
    table.remove(first);  // stale: ignored
    // Both handles share one index, so a removal that went by index alone would have deleted the
    // second record here.
    EXPECT_NE(table.get(second), nullptr);
  });
}

TEST(LoadManager, OnlyParsingRecordsArePreloadedUntilTheyFinish) {
  auto test = movie_player();
  test.lock()->with_context([](UpdateContext& context) {
    LoadManager& table = *context.hooks.load_manager;
    std::vector<LoaderHandle> preloaded;
    int steps_left = 2;
    table.preload_movie = [&](UpdateContext&, LoaderHandle handle, const WorkLimit&) -> base::Result<bool, loader::Error> {
      preloaded.push_back(handle);
      // Counts down from 2: the first call leaves 1 and reports unfinished, the second leaves 0
      // and reports done. This gives the false and then true expected of the two passes below.
      return --steps_left <= 0;
    };
    const WorkLimit limit = WorkLimit::unbounded();
    EXPECT_TRUE(table.run_preloads(context, limit));  // an empty table
    // The keeper has to stay in a named variable: it is what keeps the Pending record's task
    // counted as alive.
    auto [token, keeper] = loader::TaskLiveness::make();
    table.add_loader(record(context, LoaderStatus::Pending, false, token));
    const LoaderHandle parsing = table.add_loader(record(context, LoaderStatus::Parsing));
    EXPECT_FALSE(table.run_preloads(context, limit));
    EXPECT_TRUE(table.run_preloads(context, limit));
    // Just the parsing handle shows up, once per pass. The Pending record is not preloaded, and it
    // does not keep the second pass from reporting that all is done.
    EXPECT_EQ(preloaded, (std::vector<LoaderHandle>{parsing, parsing}));

    table.preload_movie = [](UpdateContext&, LoaderHandle, const WorkLimit&) -> base::Result<bool, loader::Error> {
      return std::unexpected(loader::Error::invalid_swf("bad tag"));
    };
    base::log::Capture capture("error");
    // A failed preload counts as finished, so one bad movie does not hold the pass back. The error
    // goes to the log instead of to the caller.
    EXPECT_TRUE(table.run_preloads(context, limit));
    EXPECT_TRUE(capture.contains(loader::kLogTarget, base::log::Level::Error,
                                 "Error encountered while preloading movie: Invalid SWF: bad tag"));
  });
}

TEST(LoadManager, RetirePassRemovesFinishedAvm1AndFailedRecords) {
  auto test = movie_player();
  test.lock()->with_context([](UpdateContext& context) {
    LoadManager& table = *context.hooks.load_manager;
    auto [token, keeper] = loader::TaskLiveness::make();
    const LoaderHandle pending = table.add_loader(record(context, LoaderStatus::Pending, false, token));
    const LoaderHandle parsing = table.add_loader(record(context, LoaderStatus::Parsing));
    const LoaderHandle loaded = table.add_loader(record(context, LoaderStatus::Succeeded));
    const LoaderHandle failed = table.add_loader(record(context, LoaderStatus::Failed));
    const LoaderHandle as3 = table.add_loader(record(context, LoaderStatus::Succeeded, true));
    // Empties the queue of what was there before, so the check after the retire pass sees just
    // what that pass added.
    while (context.action_queue.pop_action()) {
    }
    table.retire_finished_loaders(context);
    // loadMovie has no MovieClipLoader: nothing is queued for it.
    EXPECT_TRUE(context.action_queue.empty());
    EXPECT_NE(table.get(pending), nullptr);
    EXPECT_NE(table.get(parsing), nullptr);
    EXPECT_EQ(table.get(loaded), nullptr);
    EXPECT_EQ(table.get(failed), nullptr);
    EXPECT_NE(table.get(as3), nullptr);  // waits for "complete"

    // The pending record's task goes without delivering: the record goes too.
    { auto gone = std::move(keeper); }
    // Destroying the keeper does not remove the record by itself. This pass notices that the task
    // is gone and does it.
    table.retire_finished_loaders(context);
    EXPECT_EQ(table.get(pending), nullptr);
    EXPECT_NE(table.get(as3), nullptr);

    // Each pass asks the root, then the two records left (the parsing one and
    // the AS3 one); "complete" comes from the fourth question on.
    int fired = 0;
    table.fire_init_and_complete = [&](UpdateContext&, DisplayObject) -> std::optional<bool> { return ++fired > 3; };
    table.dispatch_pending_load_events(context);
    // The first pass used questions one to three, all answered false, so the AS3 record has to
    // survive it.
    EXPECT_NE(table.get(as3), nullptr);
    table.dispatch_pending_load_events(context);
    EXPECT_EQ(table.get(as3), nullptr);
  });
}

TEST(LoadManager, FramesRetireTheRecordsOfDroppedLoads) {
  // The screensaver's navigator drops every task unrun: a movie that loads
  // every frame must not grow the table.
  auto test = movie_player();
  for (int frame = 0; frame < 3; ++frame) {
    test.lock()->with_context([](UpdateContext& context) {
      Request request;
      request.url = "other.swf";
      auto task = context.hooks.load_manager->load_movie_into_clip(context, root_object(context), std::move(request),
                                                                   std::nullopt);
      ASSERT_TRUE(task);
      // The size is 1 in each round and not growing, which shows that the previous round's record
      // is gone before this load is added.
      EXPECT_EQ(context.hooks.load_manager->size(), 1u);
      // The task is dropped inside this call, but its record stays in the table until run_frame
      // below retires it.
      context.navigator.spawn_future(std::move(*task));
    });
    test.lock()->run_frame();
    test.lock()->with_context([](UpdateContext& context) { EXPECT_EQ(context.hooks.load_manager->size(), 0u); });
  }
}

// AVM1 loads go only into clips, and never into the root of an AS3 movie:
// no record, no task, nothing changes.
TEST(LoadManager, Avm1LoadsGoOnlyIntoClipsOfAvm1Content) {
  auto avm1 = movie_player();
  avm1.lock()->with_context([](UpdateContext& context) {
    LoadManager& table = *context.hooks.load_manager;
    // A bare graphic is a display object but not a clip, so it stands for the targets that must be
    // refused.
    const DisplayObject shape = graphic::empty(context.mc, context.root_movie);
    EXPECT_FALSE(table.load_movie_into_clip(context, shape, Request{"a.swf"}, std::nullopt));
    EXPECT_EQ(table.size(), 0u);
    EXPECT_TRUE(table.load_movie_into_clip(context, root_object(context), Request{"a.swf"}, std::nullopt));
    // The returned task was destroyed at the end of the statement above, yet its record still
    // counts: records are removed by the retire pass, not by the task's end.
    EXPECT_EQ(table.size(), 1u);
  });
  test::ShortTagWriter tags;
  tags.tag(1, {});  // ShowFrame
  auto as3 = make_test_player([&](PlayerBuilder& b) { b.with_movie(test::one_frame_as3_movie(tags, "file:///as3.swf")); });
  as3.lock()->with_context([](UpdateContext& context) {
    LoadManager& table = *context.hooks.load_manager;
    EXPECT_FALSE(table.load_movie_into_clip(context, root_object(context), Request{"a.swf"}, std::nullopt));
    EXPECT_EQ(table.size(), 0u);
  });
}

TEST(LoadManager, ADroppedTaskFreesItsRootInsideSpawnFuture) {
  auto test = movie_player();
  base::log::Capture capture("error");
  test.lock()->with_context([](UpdateContext& context) {
    const std::size_t roots_before = context.dynamic_roots.size();
    // The handles add one dynamic root. Moving their unique_ptr into the task below ties that
    // root's life to the task's.
    auto handles = std::make_unique<LoadTaskHandles<DisplayObjectNode>>(
        load_task_handles(context, root_object(context).node));
    EXPECT_EQ(context.dynamic_roots.size(), roots_before + 1);
    context.navigator.spawn_future(loader::LoaderTask([handles = std::move(handles)]() -> std::optional<loader::TaskResult> {
      return std::unexpected(loader::Error::cancelled());
    }));
    // Checked before with_context returns, so the root must already be freed when spawn_future
    // comes back, with no later frame or collection needed for it.
    EXPECT_EQ(context.dynamic_roots.size(), roots_before);
  });
  test.lock()->collect_all();
  test.lock()->run_frame();
  // The task's body would have returned a cancelled error. Its absence from the log, after a
  // collection and a frame, shows that the body was not run and the drop was not reported as a
  // failure.
  EXPECT_FALSE(capture.contains(loader::kLogTarget, base::log::Level::Error, "Asynchronous error occurred: Load cancelled"));
}

TEST(LoadManager, ARunTaskFetchesAndFailsItsRecord) {
  auto navigator = std::make_unique<testing::ScriptedNavigator>();
  // Taken before the navigator is moved into the player, which owns it from then on. The reference
  // serves to run the executor and read the fetched URLs.
  testing::ScriptedNavigator& scripted = *navigator;
  scripted.script("missing.swf",
                  testing::ScriptedResponse{{}, 0, false, {}, 1, loader::Error::fetch_error("gone"), {}, {}});
  auto test = movie_player(std::move(navigator));
  LoaderHandle handle;
  test.lock()->with_context([&](UpdateContext& context) {
    Request request;
    request.url = "missing.swf";
    auto task = context.hooks.load_manager->load_movie_into_clip(context, root_object(context), std::move(request),
                                                                 std::nullopt);
    // The load has just added the one record in the table, so the first handle is its own. It is
    // kept to look the record up after the task has run.
    handle = context.hooks.load_manager->handles().at(0);
    context.navigator.spawn_future(std::move(*task));
  });
  base::log::Capture capture("error");
  // The pool runs with the player unlocked, as hosts run it between frames.
  EXPECT_EQ(scripted.executor().run_once(), 1u);  // the fetch waits one poll
  EXPECT_EQ(scripted.executor().run_once(), 0u);
  EXPECT_EQ(scripted.fetched(), (std::vector<std::string>{"missing.swf"}));
  EXPECT_TRUE(capture.contains(loader::kLogTarget, base::log::Level::Error,
                               "Error during movie loading of missing.swf: FetchError(\"gone\")"));
  test.lock()->with_context([&](UpdateContext& context) {
    // The task itself marks the record as failed, before another frame has run. The record is kept
    // until the frame below retires it.
    EXPECT_EQ(context.hooks.load_manager->get(handle)->status, LoaderStatus::Failed);
  });
  test.lock()->run_frame();
  test.lock()->with_context([](UpdateContext& context) { EXPECT_EQ(context.hooks.load_manager->size(), 0u); });
}

}  // namespace
}  // namespace kestrune
