// The events of a MovieClipLoader's load, played by the test in place of the
// load's task: the loader hears them first (it heads its own listener
// list), then each added listener, with the target clip and the event's
// arguments; onLoadInit waits for the frame's action queue.
#include <gtest/gtest.h>

#include "core/player/wiring/movie_clip_loader_events.hpp"
#include "../avm1/globals/movie_clip_scene.hpp"

namespace kestrune::avm1::testing {
namespace {

namespace events = movie_clip_loader_events;

// function (t, x, y) { trace(name + "|" + t + "|" + x + "|" + y); }
Arg event_handler(const std::string& name) {
  Code body;
  body.push_str(name);
  for (const char* param : {"t", "x", "y"}) {
    body.push_str("|").op(ActionCode::Add2);
    body.push_str(param).op(ActionCode::GetVariable).op(ActionCode::Add2);
  }
  body.op(ActionCode::Trace);
  return [body](Code& c) { c.define_function("", {"t", "x", "y"}, body); };
}

// A loader `mcl` with its own onLoadStart and a listener `rec` of all five
// events; the loads given by `loads` start from the root's script.
std::vector<std::string> start_loads(ClipScene& scene, const std::function<void(Code&)>& loads) {
  return scene.run([&](Code& c) {
    set(c, "mcl", [](Code& k) { k.push_int(0).push_str("MovieClipLoader").op(ActionCode::NewObject); });
    set_member(c, var("mcl"), "onLoadStart", event_handler("loader onLoadStart"));
    set(c, "rec", obj({}));
    for (const char* event : {"onLoadStart", "onLoadProgress", "onLoadComplete", "onLoadInit", "onLoadError"})
      set_member(c, var("rec"), event, event_handler(event));
    run(c, call(var("mcl"), "addListener", {var("rec")}));
    loads(c);
  });
}

std::vector<std::string> new_traces(ClipScene& scene, std::size_t& seen) {
  const auto& traces = scene.player().player.log->traces;
  std::vector<std::string> out(traces.begin() + static_cast<std::ptrdiff_t>(seen), traces.end());
  seen = traces.size();
  return out;
}

TEST(MovieClipLoaderEvents, ASucceedingLoadSendsStartProgressCompleteThenInit) {
  ClipScene scene;
  const Traces started = start_loads(scene, [](Code& c) {
    trace(c, call(var("mcl"), "loadClip", {s("a.swf"), s("clip2")}));
  });
  EXPECT_EQ(started, (Traces{"true"}));
  const auto& loads = scene.navigation().loads;
  ASSERT_EQ(loads.size(), 1u);
  ASSERT_TRUE(loads[0].held);
  std::size_t seen = scene.player().player.log->traces.size();
  scene.player().with([&](UpdateContext& context) {
    const auto loader = loads[0].held->broadcaster(context);
    ASSERT_TRUE(loader);
    const DisplayObject target = loads[0].held->target_clip(context);
    events::load_start(context, *loader, target);
    events::load_progress(context, *loader, target, 10, 100);
    events::load_complete(context, *loader, target, 200);
    events::queue_load_init(context, *loader, target);
  });
  EXPECT_EQ(
      new_traces(scene, seen),
      (Traces{"loader onLoadStart|_level0.clip2|undefined|undefined", "onLoadStart|_level0.clip2|undefined|undefined",
              "onLoadProgress|_level0.clip2|10|100", "onLoadComplete|_level0.clip2|200|undefined"}));
  // The init event runs with the frame's queued actions.
  scene.player().step();
  EXPECT_EQ(new_traces(scene, seen), (Traces{"onLoadInit|_level0.clip2|undefined|undefined"}));
}

// The table's retire pass sends the init event of a finished MovieClipLoader
// record, in the calling clip's name, and drops the record; the event waits
// for the frame's queued actions like any other init.
TEST(MovieClipLoaderEvents, RetiringALoadedRecordQueuesInitForItsLoader) {
  ClipScene scene;
  start_loads(scene, [](Code& c) { run(c, call(var("mcl"), "loadClip", {s("a.swf"), s("clip2")})); });
  const auto& loads = scene.navigation().loads;
  ASSERT_EQ(loads.size(), 1u);
  std::size_t seen = scene.player().player.log->traces.size();
  scene.player().with([&](UpdateContext& context) {
    LoadManager& table = *context.hooks.load_manager;
    const auto loader = loads[0].held->broadcaster(context);
    ASSERT_TRUE(loader);
    Avm1LoadRequester requester{HeldDisplayObject::hold(context, loader->caller_clip),
                                context.dynamic_roots.stash(context.mc, loader->loader.cell().as_gc())};
    const LoaderHandle handle =
        table.add_loader(Loader{HeldDisplayObject::hold(context, loads[0].held->target_clip(context)),
                                std::move(requester), std::nullopt, nullptr, LoaderStatus::Succeeded, {}});
    table.retire_finished_loaders(context);
    EXPECT_EQ(table.get(handle), nullptr);
  });
  EXPECT_EQ(new_traces(scene, seen), Traces{});
  scene.player().step();
  EXPECT_EQ(new_traces(scene, seen), (Traces{"onLoadInit|_level0.clip2|undefined|undefined"}));
}

TEST(MovieClipLoaderEvents, AFailingLoadSendsLoadError) {
  ClipScene scene;
  start_loads(scene, [](Code& c) { run(c, call(var("mcl"), "loadClip", {s("missing.swf"), n(3)})); });
  const auto& loads = scene.navigation().loads;
  ASSERT_EQ(loads.size(), 1u);
  std::size_t seen = scene.player().player.log->traces.size();
  scene.player().with([&](UpdateContext& context) {
    events::load_error(context, *loads[0].held->broadcaster(context), loads[0].held->target_clip(context));
  });
  EXPECT_EQ(new_traces(scene, seen), (Traces{"onLoadError|_level3|LoadNeverCompleted|undefined"}));
}

// A listener added or a broadcastMessage replaced after loadClip still
// counts: the events go through the loader as it is when they happen.
TEST(MovieClipLoaderEvents, EventsGoThroughTheLoadersBroadcastMessageOfTheirTime) {
  ClipScene scene;
  start_loads(scene, [](Code& c) {
    run(c, call(var("mcl"), "loadClip", {s("a.swf"), s("clip2")}));
    run(c, call(var("mcl"), "removeListener", {var("rec")}));
    set_member(c, var("mcl"), "broadcastMessage", event_handler("replaced"));
  });
  const auto& loads = scene.navigation().loads;
  ASSERT_EQ(loads.size(), 1u);
  std::size_t seen = scene.player().player.log->traces.size();
  scene.player().with([&](UpdateContext& context) {
    events::load_progress(context, *loads[0].held->broadcaster(context), loads[0].held->target_clip(context), 1, 2);
  });
  EXPECT_EQ(new_traces(scene, seen), (Traces{"replaced|onLoadProgress|_level0.clip2|1"}));
}

// loadMovie names no loader: its load has nobody to tell.
TEST(MovieClipLoaderEvents, LoadMovieHasNoBroadcaster) {
  ClipScene scene;
  scene.run([](Code& c) { run(c, call(var("clip2"), "loadMovie", {s("b.swf")})); });
  const auto& loads = scene.navigation().loads;
  ASSERT_EQ(loads.size(), 1u);
  ASSERT_TRUE(loads[0].held);
  scene.player().with([&](UpdateContext& context) { EXPECT_FALSE(loads[0].held->broadcaster(context)); });
}

}  // namespace
}  // namespace kestrune::avm1::testing
