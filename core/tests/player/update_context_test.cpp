/*
 * Checks what the player does around a closure that receives an UpdateContext: what is copied back
 * when the context closes, which hooks run after it and in what order, and what happens on
 * release. Tests install EngineHooks that write to local variables, act through `with_context`,
 * `apply_update`, `run_frame` or `render`, and compare the record. Those locals are captured by
 * reference, so they are declared before the player. Several tests clear the record after building
 * the player, so that only later work is compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "base/testing/fatal.hpp"
#include "core/player/frame_lifecycle.hpp"
#include "core/player/load_task.hpp"
#include "player_fixture.hpp"

namespace kestrune {
namespace update_context_test {

using testing::make_test_player;

// An arena object that tests can hand around as a display object or clip.
struct Token final : gc::Object {
  explicit Token(std::string name) : name(std::move(name)) {}
  void trace(gc::Tracer&) const override {}
  std::string name;
};

// The outer call holds the arena for its whole closure, so a second context on the same player
// must stop the process rather than share it. Both calls go through one `Player&` from a single
// guard, so the arena check is reached without locking the player twice.
TEST(UpdateContextDeathTest, NestedContextEndsTheProcess) {
  auto test = make_test_player();
  OSTREL_EXPECT_FATAL(
      {
        auto guard = test.lock();
        Player& player = *guard;
        player.with_context([&](UpdateContext&) { player.with_context([](UpdateContext&) {}); });
      },
      "arena already borrowed");
}

TEST(UpdateContextDeathTest, PlayerHandleDuringReleaseEndsTheProcess) {
  OSTREL_EXPECT_FATAL(
      {
        auto test = make_test_player([](PlayerBuilder& builder) {
          EngineHooks hooks;
          // The hook runs while the player is being released. No strong handle is left by then, so
          // the weak reference behind `player_handle` cannot be upgraded.
          hooks.flush_shared_objects = [](UpdateContext& context) { (void)context.player_handle(); };
          builder.with_engine_hooks(std::move(hooks));
        });
        test.handle.reset();
      },
      "Could not upgrade weak reference to player");
}

TEST(UpdateContext, OneFrameRateCallPerChange) {
  auto test = make_test_player([](PlayerBuilder& builder) { builder.with_frame_rate(30.0); });
  auto player = test.lock();
  // Drops whatever was reported while the player was being built with its rate of 30.
  test.log->frame_rates.clear();

  player->with_context([](UpdateContext&) {});
  EXPECT_TRUE(test.log->frame_rates.empty());

  // The rate is compared once per context, not on each assignment, so 10 is never reported and
  // only the final 24 goes out.
  player->with_context([](UpdateContext& context) {
    context.frame_rate = 10.0;
    context.frame_rate = 24.0;
  });
  EXPECT_EQ(test.log->frame_rates, std::vector<double>{24.0});

  // A rate that is not a number never compares equal: each context reports it.
  player->with_context([](UpdateContext& context) { context.frame_rate = std::numeric_limits<double>::quiet_NaN(); });
  player->with_context([](UpdateContext&) {});
  // One entry for 24 and two for NaN, the second from a context that did not touch the rate.
  ASSERT_EQ(test.log->frame_rates.size(), 3u);
  EXPECT_TRUE(std::isnan(test.log->frame_rates[1]));
  EXPECT_TRUE(std::isnan(test.log->frame_rates[2]));
}

TEST(UpdateContext, RecordsTheRootClipsCurrentFrame) {
  std::optional<std::uint16_t> frame;
  auto test = make_test_player([&](PlayerBuilder& builder) {
    EngineHooks hooks;
    // Returns the captured variable, so changing `frame` later changes what the next context
    // records.
    hooks.current_frame = [&frame](UpdateContext&) { return frame; };
    builder.with_engine_hooks(std::move(hooks));
  });
  auto player = test.lock();
  EXPECT_EQ(player->current_frame(), std::nullopt);  // no clip at depth 0
  frame = 7;
  // An empty closure is enough: opening and closing a context refreshes the stored frame, and
  // `current_frame` returns that copy without calling the hook.
  player->with_context([](UpdateContext&) {});
  EXPECT_EQ(player->current_frame(), 7);
}

TEST(UpdateContext, WithContextRunsNoQueuedActionsButApplyUpdateDoes) {
  std::vector<std::string> steps;
  auto test = make_test_player([&](PlayerBuilder& builder) {
    EngineHooks hooks;
    hooks.run_actions = [&](UpdateContext&) { steps.push_back("actions"); };
    hooks.update_drag = [&](UpdateContext&) { steps.push_back("drag"); };
    hooks.update_mouse_state = [&](UpdateContext&) { steps.push_back("mouse"); };
    builder.with_engine_hooks(std::move(hooks));
  });
  auto player = test.lock();
  // Removes steps recorded during construction, so the next comparison sees the closure alone.
  steps.clear();
  player->with_context([&](UpdateContext&) { steps.push_back("closure"); });
  EXPECT_EQ(steps, std::vector<std::string>{"closure"});
  steps.clear();
  // Passes the closure's result through, even though the action queue, the drag update and the
  // mouse update still run after the closure has returned.
  const int answer = player->apply_update([&](UpdateContext&) {
    steps.push_back("closure");
    return 42;
  });
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(steps, (std::vector<std::string>{"closure", "actions", "drag", "mouse"}));
}

TEST(UpdateContext, HostEntryPointsChangeTheStage) {
  auto test = make_test_player();
  auto player = test.lock();
  player->set_background_color(swf::Color{1, 2, 3, 255});
  player->with_context([](UpdateContext& context) {
    ASSERT_TRUE(context.stage.background_color);
    EXPECT_EQ(*context.stage.background_color, (swf::Color{1, 2, 3, 255}));
  });
  // An empty value removes the colour instead of leaving the previous one in place.
  player->set_background_color(std::nullopt);
  player->with_context([](UpdateContext& context) { EXPECT_FALSE(context.stage.background_color); });

  // Bitmap downsampling is not set separately but follows from the quality: on for Best and
  // High16x16Linear, off for High and Low.
  for (auto [quality, downsampling] :
       {std::pair{StageQuality::High, false}, std::pair{StageQuality::Best, true},
        std::pair{StageQuality::High16x16Linear, true}, std::pair{StageQuality::Low, false}}) {
    player->set_quality(quality);
    player->with_context([&](UpdateContext& context) {
      EXPECT_EQ(context.stage.quality, quality);
      EXPECT_EQ(context.stage.use_bitmap_downsampling, downsampling) << static_cast<int>(quality);
    });
  }
  // Low is the last quality in the loop, so the latest logged value shows that the change also
  // reached the backend.
  EXPECT_EQ(test.log->qualities.back(), StageQuality::Low);
}

TEST(UpdateContext, RenderBackgroundColour) {
  auto test = make_test_player();
  auto player = test.lock();
  player->render();
  EXPECT_EQ(test.log->backgrounds.back(), (swf::Color{255, 255, 255, 255}));  // no colour: white

  player->set_background_color(swf::Color{10, 20, 30, 255});
  player->render();
  EXPECT_EQ(test.log->backgrounds.back(), (swf::Color{10, 20, 30, 255}));

  // The steps build on each other: the colour set above is still stored, but a transparent window
  // overrides it with fully transparent black.
  player->with_context([](UpdateContext& context) { context.stage.window_mode = WindowMode::Transparent; });
  player->render();
  EXPECT_EQ(test.log->backgrounds.back(), (swf::Color{0, 0, 0, 0}));

  // Fullscreen cancels the transparency while the window mode stays Transparent, so the stored
  // colour is used again.
  player->with_context([](UpdateContext& context) { context.stage.fullscreen = true; });
  player->render();
  EXPECT_EQ(test.log->backgrounds.back(), (swf::Color{10, 20, 30, 255}));
}

TEST(UpdateContext, RenderBroadcastsOnlyWhenInvalidated) {
  std::vector<std::string> events;
  auto test = make_test_player([&](PlayerBuilder& builder) {
    EngineHooks hooks;
    hooks.broadcast_frame_event = [&](UpdateContext&, std::string_view event) { events.emplace_back(event); };
    builder.with_engine_hooks(std::move(hooks));
  });
  auto player = test.lock();
  player->render();
  EXPECT_TRUE(events.empty());
  player->with_context([](UpdateContext& context) { context.stage.invalidated = true; });
  player->render();
  EXPECT_EQ(events, std::vector<std::string>{"render"});
  // The previous render cleared the flag along with its broadcast, so this one adds no event.
  player->render();
  EXPECT_EQ(events.size(), 1u);
}

// Records the frame work in order, with the phase each step saw.
struct PhaseRecorder {
  std::vector<std::string> steps;
  EngineHooks hooks(bool avm2) {
    EngineHooks h;
    // Builds a hook that appends its name and the numeric phase at call time, such as "enter@0".
    // The hook keeps `this`, so the recorder must stay in place while the player exists; the name
    // is copied because the hook outlives this call.
    auto record = [this](std::string name) {
      return [this, name](UpdateContext& context) {
        steps.push_back(name + "@" + std::to_string(static_cast<int>(context.phase)));
      };
    };
    h.stage_is_avm2 = [avm2](UpdateContext&) { return avm2; };
    h.enter_frame = record("enter");
    h.construct_frame = record("construct");
    h.run_frame_scripts = [this](UpdateContext& context, bool goto_order) {
      // The flag selects the label, which lets a test tell the script pass of a goto from that of
      // a normal frame.
      steps.push_back(std::string(goto_order ? "scripts-goto" : "scripts") + "@" +
                      std::to_string(static_cast<int>(context.phase)));
    };
    // Broadcast events are recorded by bare name, without a phase, which is why the expected lists
    // mix both forms.
    h.broadcast_frame_event = [this](UpdateContext&, std::string_view event) { steps.emplace_back(event); };
    h.run_queued_frame_script = [this](UpdateContext& context, gc::Gc<gc::Object> clip) {
      // The cast holds only because the tests put nothing but Token objects in the script queue.
      const auto& token = static_cast<const Token&>(*clip);
      steps.push_back("queued " + token.name);
      // A clip queued while draining runs in the same loop.
      if (token.name == "a") context.frame_script_queue.push_back(context.mc.make<Token>("b"));
    };
    h.run_object_frame_scripts = [this](UpdateContext&, gc::Gc<gc::Object> object) {
      steps.push_back("object " + static_cast<const Token&>(*object).name);
    };
    h.dispatch_pending_load_events = record("loads");
    h.dispatch_context3d_create = record("stage3d");
    h.prune_unparented = record("prune");
    h.avm1_run_frame = record("avm1");
    h.run_actions = record("actions");
    return h;
  }
};

TEST(UpdateContext, Avm2FramePhasesRunInOrder) {
  PhaseRecorder recorder;
  auto test = make_test_player([&](PlayerBuilder& builder) { builder.with_engine_hooks(recorder.hooks(true)); });
  auto player = test.lock();
  recorder.steps.clear();
  // Enter 0, Construct 1, FrameScripts 2, Exit 3, Idle 4.
  player->with_context([](UpdateContext& context) {
    // Queues only "a"; its hook adds "b" during the drain, so both must appear before `exitFrame`.
    context.frame_script_queue.push_back(context.mc.make<Token>("a"));
    frame_lifecycle::run_all_phases_avm2(context);
  });
  EXPECT_EQ(recorder.steps,
            (std::vector<std::string>{"enter@0", "construct@1", "frameConstructed", "scripts@2", "queued a", "queued b",
                                      "exitFrame", "loads@3", "stage3d@3", "prune@3"}));
  // The phase is back at Idle after the cleanup steps, which themselves still ran under Exit.
  EXPECT_EQ(player->phase(), LifecyclePhase::Idle);
}

TEST(UpdateContext, Avm1MovieRunsNoAvm2Phases) {
  PhaseRecorder recorder;
  // Every AVM2 hook is installed here too; only the false answer from `stage_is_avm2` keeps them
  // from running.
  auto test = make_test_player([&](PlayerBuilder& builder) { builder.with_engine_hooks(recorder.hooks(false)); });
  auto player = test.lock();
  recorder.steps.clear();
  player->run_frame();
  // The preload step's actions, then the AVM1 frame and the action queue,
  // then the queue again at the end of the mouse update.
  EXPECT_EQ(recorder.steps, (std::vector<std::string>{"actions@4", "avm1@4", "actions@4", "actions@4"}));
  EXPECT_EQ(player->phase(), LifecyclePhase::Idle);
}

TEST(UpdateContext, GotoPhasesRestoreThePhaseInProgress) {
  PhaseRecorder recorder;
  auto test = make_test_player([&](PlayerBuilder& builder) { builder.with_engine_hooks(recorder.hooks(true)); });
  auto player = test.lock();
  recorder.steps.clear();
  player->with_context([](UpdateContext& context) {
    // Imitates a goto made by a script while the Enter phase is in progress. The goto runs its own
    // Construct to Exit sequence and must then put Enter back, or the interrupted frame would
    // continue in the wrong phase.
    context.phase = LifecyclePhase::Enter;
    // This entry is discarded, not run: the queue is empty afterwards and no "queued dropped" step
    // is recorded.
    context.frame_script_queue.push_back(context.mc.make<Token>("dropped"));
    const std::vector<gc::Gc<gc::Object>> removed{context.mc.make<Token>("x"), context.mc.make<Token>("y")};
    frame_lifecycle::run_goto_frame_phases(context, removed, context.mc.make<Token>("clip"));
    EXPECT_EQ(context.phase, LifecyclePhase::Enter);
    EXPECT_TRUE(context.frame_script_queue.empty());
  });
  // Compared with a full frame there is no enter step and no "stage3d" step. The removed objects
  // run their scripts in the given order, after the goto script pass and before `exitFrame`.
  EXPECT_EQ(recorder.steps, (std::vector<std::string>{"construct@1", "frameConstructed", "scripts-goto@2", "object x",
                                                      "object y", "exitFrame", "loads@3", "prune@3"}));
}

TEST(UpdateContext, PostFrameCallbacksRunOnce) {
  auto test = make_test_player();
  auto player = test.lock();
  int runs = 0;
  player->with_context([&](UpdateContext& context) {
    context.post_frame_callbacks.push_back(
        PostFrameCallback{context.mc.make<Token>("t"), [&runs](UpdateContext&, gc::Gc<gc::Object>) { ++runs; }});
  });
  // The first frame takes the callback off the list as it runs it, so the second frame finds
  // nothing to call.
  player->run_frame();
  player->run_frame();
  EXPECT_EQ(runs, 1);
}

TEST(UpdateContext, LoadTaskKeepsItsTargetAliveUntilDropped) {
  auto test = make_test_player();
  std::optional<LoadTaskHandles<Token>> task;
  gc::GcWeak<Token> weak;
  test.lock()->with_context([&](UpdateContext& context) {
    auto target = context.mc.make<Token>("target");
    // A weak reference does not keep the token alive, so it can later show whether the token was
    // collected.
    weak = target.downgrade(context.mc);
    task = load_task_handles(context, target);
    EXPECT_EQ(task->player, test.handle);
  });
  // One count belongs to the test's own handle and one to the task, so a pending load also keeps
  // the player itself alive.
  EXPECT_EQ(test.handle.use_count(), 2);
  test.lock()->collect_all();
  test.lock()->with_context([&](UpdateContext& context) {
    EXPECT_TRUE(weak.upgrade(context.mc));
    // The task refers to its target through the dynamic roots, which hold it across collections.
    // The object itself is obtained by a fetch inside a context.
    EXPECT_EQ(context.dynamic_roots.fetch(context.mc, task->target)->name, "target");
  });
  // Dropping the task gives up both the player handle and the root. The token itself goes only at
  // the next collection, so the weak reference is tried after `collect_all`.
  task.reset();
  EXPECT_EQ(test.handle.use_count(), 1);
  test.lock()->collect_all();
  test.lock()->with_context([&](UpdateContext& context) { EXPECT_FALSE(weak.upgrade(context.mc)); });
}

TEST(UpdateContext, ReleaseFlushesSharedObjectsFirst) {
  int flushes = 0;
  auto test = make_test_player([&](PlayerBuilder& builder) {
    EngineHooks hooks;
    // The context is still complete during release, so the hook can write to storage.
    hooks.flush_shared_objects = [&flushes](UpdateContext& context) {
      ++flushes;
      context.storage.put("so", {1, 2, 3});
    };
    builder.with_engine_hooks(std::move(hooks));
  });
  // Drops the last handle, and the flush finishes before `reset` returns, so the count can be
  // checked at once.
  test.handle.reset();
  EXPECT_EQ(flushes, 1);
}

TEST(UpdateContext, DragHookFollowsTheMouseAfterEveryFrame) {
  int drags = 0;
  auto test = make_test_player([&](PlayerBuilder& builder) {
    EngineHooks hooks;
    hooks.update_drag = [&drags](UpdateContext&) { ++drags; };
    builder.with_engine_hooks(std::move(hooks));
  });
  test.lock()->run_frame();
  // The counter is not cleared after construction, so this also requires that building the player
  // does not call the hook.
  EXPECT_EQ(drags, 1);
}

}  // namespace
}  // namespace kestrune
