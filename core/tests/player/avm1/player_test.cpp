// The script machine inside a real player: the built-in movie, the action
// queue drained at the end of the frame, timers, and the display host over
// the real display list.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/log.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/wiring/preload.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "../../avm1/harness.hpp"
#include "player_fixture.hpp"

namespace kestrune::avm1 {
namespace player_test {

using testing::Code;
using testing::text;
using Op = swf::avm1::ActionCode;

// Runs hand-assembled ActionScript bytecode in a player built around a one-frame movie and checks
// the effects from outside. A test usually queues code on the root clip, runs a frame so that the
// action queue drains, then reads the recorded traces or inspects the display list through the
// update context. Timers are driven by hand with update_timers, so no test waits for real time to
// pass. The test keeps shared handles to the clock and the log, which lets it change the clock and
// read traces after the player is built. Code is sliced with the same version as the movie,
// because the version decides the environment and several conversion rules.
constexpr std::string_view kNoMoreActions = "No more actions will be executed in this movie.";

// Bundles a built player with the clock and log it reports to. The version must match the movie's,
// since queue_on_root stamps it on the code it queues.
struct TestPlayer {
  std::shared_ptr<testing::CountingClock> clock = std::make_shared<testing::CountingClock>();
  std::shared_ptr<kestrune::testing::BackendLog> log = std::make_shared<kestrune::testing::BackendLog>();
  PlayerHandle handle;
  std::uint8_t version = 8;

  PoisonMutex<Player>::Guard lock() const { return lock_player_or_die(*handle); }

  template <class F>
  void with_context(F&& f) {
    // The player stays locked until f returns, so a callback should work through the context it
    // receives and not call the helpers here that lock again.
    lock()->with_context([&](UpdateContext& context) { f(context); });
  }
  // The root clip is the stage's child at depth 0. The lookup is dereferenced unchecked, so the
  // movie must already be in place.
  DisplayObject root(UpdateContext& context) const { return *context.display_stage->get().children->child_at_depth(0); }
  // Queues the code as the root clip's frame code, as the timeline does.
  void queue_on_root(const Code& code) {
    with_context([&](UpdateContext& context) {
      DisplayContext display = display_object::display_context(context);
      // Queuing only records the code; nothing runs until run_frame drains the queue.
      context.hooks.display.queue_avm1_action(display, root(context), code.slice(version));
    });
  }
  void run_frame() { lock()->run_frame(); }
};

// The default limit of 15 seconds keeps ordinary tests clear of the time-out; the time-out test
// passes 10 ms instead.
TestPlayer make_player(std::uint8_t version = 8, std::chrono::nanoseconds script_limit = std::chrono::seconds(15)) {
  TestPlayer test;
  test.version = version;
  PlayerBuilder builder;
  builder.with_clock(*test.clock)
      .with_log(std::make_unique<kestrune::testing::RecordingLogBackend>(test.log))
      .with_movie(kestrune::testing::one_frame_movie(12.0, version))
      .with_script_time_limit(script_limit);
  test.handle = builder.build();
  return test;
}

Code trace_call(std::string_view text) {
  Code c;  // trace(text) through the global function
  // CallFunction pops the name, then the argument count, then the arguments, so they are pushed in
  // the reverse order. The final Pop drops the return value and leaves the stack balanced.
  c.push_str(text).push_int(1).push_str("trace").op(Op::CallFunction).op(Op::Pop);
  return c;
}

// Places an empty clip named `name` at `depth` of `parent`.
DisplayObject place_child(UpdateContext& context, DisplayObject parent, std::string_view name, std::int32_t depth) {
  // The clip takes its movie from the parent. It joins the display list only with
  // replace_at_depth, and its name is what scripts later use to reach it, as in "hand" or
  // "_root.hand.tip".
  DisplayContext display = display_object::display_context(context);
  const DisplayObject child = MovieClip::new_empty(context.mc, parent.get().movie).as_display_object();
  ::kestrune::display_object::set_name(context.mc, child, wstr::WString::from_utf8_parts(name));
  display_object::replace_at_depth(display, parent, child, depth);
  return child;
}

TEST(Avm1Player, BuiltinMovieGivesTraceInBothEnvironments) {
  // Versions 6 and 8 use separate sets of globals. trace_call looks up the global function instead
  // of using the Trace opcode, so it passes only where that set defines trace.
  for (const std::uint8_t version : {std::uint8_t{6}, std::uint8_t{8}}) {
    TestPlayer player = make_player(version);
    player.queue_on_root(trace_call("from the global trace"));
    player.run_frame();
    EXPECT_EQ(player.log->traces, std::vector<std::string>{"from the global trace"}) << int(version);
  }
}

TEST(Avm1Player, FrameCodeRunsAtTheEndOfTheFrame) {
  TestPlayer player = make_player();
  player.queue_on_root(Code().push_str("queued").op(Op::Trace));
  EXPECT_TRUE(player.log->traces.empty()) << "queued code waits for the frame's end";
  // An empty log alone could mean the code was lost, so this checks that the entry is still
  // waiting.
  player.with_context([](UpdateContext& context) { EXPECT_FALSE(context.action_queue.empty()); });
  player.run_frame();
  EXPECT_EQ(player.log->traces, std::vector<std::string>{"queued"});
  player.with_context([](UpdateContext& context) { EXPECT_TRUE(context.action_queue.empty()); });
  player.run_frame();
  EXPECT_EQ(player.log->traces.size(), 1u) << "an entry runs once";
}

TEST(Avm1Player, RemovedClipsActionIsSkippedUnlessUnloadMarked) {
  TestPlayer player = make_player();
  player.with_context([&](UpdateContext& context) {
    const DisplayObject child = place_child(context, player.root(context), "gone", 1);
    // Only the flag is set; the clip stays in the display list. The skipped action therefore
    // depends on the flag and not on a failed lookup.
    child.write(context.mc).base.set(display_flags::avm1_removed, true);
    context.action_queue.queue_action(handle_of(child),
                                      action_type::Normal{Code().push_str("normal").op(Op::Trace).slice(8)}, false);
    // The last argument marks the entry as an unload action, the one kind of entry here that still
    // runs for a removed clip.
    context.action_queue.queue_action(handle_of(child),
                                      action_type::Normal{Code().push_str("unload").op(Op::Trace).slice(8)}, true);
  });
  player.run_frame();
  EXPECT_EQ(player.log->traces, std::vector<std::string>{"unload"});
}

TEST(Avm1Player, SetIntervalFiresThroughThePlayersTimers) {
  TestPlayer player = make_player();
  Code body;
  body.push_str("tick").op(Op::Trace);
  Code code;
  code.define_function("f", {}, body);
  // The first argument must be on top of the stack, so the delay of 100 is pushed before the
  // function, followed by the count 2 and the name.
  code.push_int(100).push_str("f").op(Op::GetVariable).push_int(2).push_str("setInterval").op(Op::CallFunction);
  // The returned id is already on the stack when the variable name is pushed. SetVariable wants
  // the value on top, so the two are swapped.
  code.push_str("id").op(Op::StackSwap).op(Op::SetVariable);
  player.queue_on_root(code);
  player.run_frame();
  player.with_context([](UpdateContext& context) { EXPECT_EQ(context.timers.size(), 1u); });
  // 50 ms is short of the 100 ms interval, so nothing may fire yet.
  player.lock()->update_timers(50.0);
  EXPECT_TRUE(player.log->traces.empty());
  player.lock()->collect_all();  // the queued timer holds its function
  // 50 + 60 = 110 ms, past the first interval, so the function runs once.
  player.lock()->update_timers(60.0);
  EXPECT_EQ(player.log->traces, std::vector<std::string>{"tick"});
  // The total is now 210 ms, which brings the second call and shows that the timer repeats.
  player.lock()->update_timers(100.0);
  EXPECT_EQ(player.log->traces.size(), 2u);

  // clearInterval(id) ends it.
  player.queue_on_root(
      Code().push_str("id").op(Op::GetVariable).push_int(1).push_str("clearInterval").op(Op::CallFunction).op(Op::Pop));
  player.run_frame();
  // 500 ms spans several intervals, so an unchanged count of 2 means that the timer is really
  // gone.
  player.lock()->update_timers(500.0);
  EXPECT_EQ(player.log->traces.size(), 2u);
}

TEST(Avm1Player, MethodTimerOfAnUnloadedClipIsDropped) {
  TestPlayer player = make_player();
  player.with_context([&](UpdateContext& context) { place_child(context, player.root(context), "clip", 1); });
  // clip.tick = function () { trace("method") }; setInterval(clip, "tick", 20)
  Code body;
  body.push_str("method").op(Op::Trace);
  Code code;
  // SetMember pops the value, the member name and the object, so the object is pushed first and
  // the function last.
  code.push_str("clip").op(Op::GetVariable).push_str("tick").define_function("", {}, body).op(Op::SetMember);
  code.push_int(20)
      .push_str("tick")
      .push_str("clip")
      .op(Op::GetVariable)
      .push_int(3)
      .push_str("setInterval")
      .op(Op::CallFunction)
      .op(Op::Pop);
  player.queue_on_root(code);
  player.run_frame();
  // 30 ms passes the 20 ms interval once, which proves the timer works before its clip is marked
  // as removed.
  player.lock()->update_timers(30.0);
  EXPECT_EQ(player.log->traces, std::vector<std::string>{"method"});
  player.with_context([&](UpdateContext& context) {
    // The clip is looked up again by depth because this is a new context callback, separate from
    // the one that placed it.
    const DisplayObject clip = *player.root(context).get().children->child_at_depth(1);
    clip.write(context.mc).base.set(display_flags::avm1_removed, true);
    // Marking the clip does not touch the timer list. The timer is still there and goes away only
    // in the next update.
    EXPECT_EQ(context.timers.size(), 1u);
  });
  // Another 30 ms makes the timer due again. The update finds its clip removed, so it drops the
  // timer without calling the method.
  player.lock()->update_timers(30.0);
  EXPECT_EQ(player.log->traces.size(), 1u);
  player.with_context([](UpdateContext& context) { EXPECT_EQ(context.timers.size(), 0u); });
}

TEST(Avm1Player, PathsAndPropertiesReachTheRealDisplayObjects) {
  TestPlayer player = make_player();
  player.with_context([&](UpdateContext& context) {
    // tip is placed inside hand, which gives the two-level path that the script resolves below.
    const DisplayObject hand = place_child(context, player.root(context), "hand", 1);
    place_child(context, hand, "tip", 1);
  });
  Code code;
  // hand._rotation = 90; hand._x = 15
  code.push_str("hand").op(Op::GetVariable).push_str("_rotation").push_int(90).op(Op::SetMember);
  code.push_str("hand").op(Op::GetVariable).push_str("_x").push_int(15).op(Op::SetMember);
  // _root.hand.tip._alpha = 50
  code.push_str("_root.hand.tip").op(Op::GetVariable).push_str("_alpha").push_int(50).op(Op::SetMember);
  // trace(_level0 == _root), _root.hand.tip, hand.tip._target, hand._x, and typeof HAND (case
  // matters from version 7)
  code.push_str("_level0").op(Op::GetVariable).push_str("_root").op(Op::GetVariable).op(Op::Equals2).op(Op::Trace);
  // Tracing a clip writes its dotted path from _level0, while _target on the next line gives the
  // slash form, "/hand/tip".
  code.push_str("_root.hand.tip").op(Op::GetVariable).op(Op::Trace);
  code.push_str("hand.tip").op(Op::GetVariable).push_str("_target").op(Op::GetMember).op(Op::Trace);
  code.push_str("hand").op(Op::GetVariable).push_str("_x").op(Op::GetMember).op(Op::Trace);
  code.push_str("HAND").op(Op::GetVariable).op(Op::TypeOf).op(Op::Trace);
  player.queue_on_root(code);
  player.run_frame();
  EXPECT_EQ(player.log->traces, (std::vector<std::string>{"true", "_level0.hand.tip", "/hand/tip", "15", "undefined"}));
  player.with_context([&](UpdateContext& context) {
    const DisplayObject hand = *player.root(context).get().children->child_at_depth(1);
    EXPECT_DOUBLE_EQ(display_object::rotation(context.mc, hand), 90.0);
    // Scripts use pixels and the display object stores twips, 20 to a pixel: 15 * 20 = 300.
    EXPECT_EQ(display_object::x(hand).value, 300);
    const DisplayObject tip = *hand.get().children->child_at_depth(1);
    // Script alpha is a percentage and the stored multiplier is fixed point with 256 as one: 50 *
    // 256 / 100 = 128.
    EXPECT_EQ(tip.get().base.color_transform.a_multiply.raw, 128);
    // The script objects were made on first use, with the payload and the
    // MovieClip prototype of the version-7 environment.
    ASSERT_TRUE(hand.get().avm1_object);
    EXPECT_TRUE(hand.get().has_avm1_object);
    // The link goes both ways: the clip holds its script object, and that object leads back to the
    // same clip.
    EXPECT_EQ(Object::from_handle(*hand.get().avm1_object).as_display_object(), handle_of(hand));
  });
}

// A clip's "enabled" property decides whether it acts as a button; text
// counts as a number up to version 6 and by its length from 7.
TEST(Avm1Player, AClipsEnabledPropertyIsReadByItsVersionsRules) {
  struct Case {
    std::uint8_t version;
    std::function<void(Code&)> push;  // none: the property is never set
    bool enabled;
  };
  // Undefined behaves like a property that was never set and leaves the clip enabled, while null
  // disables it. "0" shows the version rule: as a number it is 0 and false in version 6, but its
  // length of 1 makes it true in version 8. "abc" is not a number, hence false in version 6.
  const std::vector<Case> cases = {
      {8, nullptr, true},
      {8, [](Code& c) { c.push_undefined(); }, true},
      {8, [](Code& c) { c.push_null(); }, false},
      {8, [](Code& c) { c.push_bool(false); }, false},
      {8, [](Code& c) { c.push_int(0); }, false},
      {8, [](Code& c) { c.push_num(std::nan("")); }, false},
      {8, [](Code& c) { c.push_int(-2); }, true},
      {6, [](Code& c) { c.push_str("0"); }, false},
      {6, [](Code& c) { c.push_str("abc"); }, false},
      {6, [](Code& c) { c.push_str("2"); }, true},
      {8, [](Code& c) { c.push_str("0"); }, true},
      {8, [](Code& c) { c.push_str(""); }, false},
      {8, [](Code& c) { c.push_int(0).push_str("Object").op(Op::NewObject); }, true},
  };
  for (const Case& test : cases) {
    // A new player for each case keeps an enabled value from leaking into the next one, and lets
    // the version change.
    TestPlayer player = make_player(test.version);
    player.with_context([&](UpdateContext& context) { place_child(context, player.root(context), "button", 1); });
    if (test.push) {
      Code code;
      code.push_str("button").op(Op::GetVariable).push_str("enabled");
      // The case pushes just its value, which lands above the clip and the member name, the order
      // SetMember needs.
      test.push(code);
      code.op(Op::SetMember);
      player.queue_on_root(code);
    }
    player.run_frame();
    player.with_context([&](UpdateContext& context) {
      DisplayContext display = display_object::display_context(context);
      const DisplayObject button = *player.root(context).get().children->child_at_depth(1);
      // The pointer difference in the message gives the index of the failing case in the table.
      EXPECT_EQ(MovieClip::expect(button).enabled(display), test.enabled)
          << "version " << int(test.version) << ", case " << (&test - cases.data());
    });
  }
}

TEST(Avm1Player, ScriptObjectsGetTheClassPrototypeOfTheirEnvironment) {
  // The two versions fall on either side of the split between environments. Each must give _root
  // the prototype of the MovieClip class that its own scripts see.
  for (const std::uint8_t version : {std::uint8_t{6}, std::uint8_t{7}}) {
    TestPlayer player = make_player(version);
    // trace(_root.__proto__ == MovieClip.prototype); trace(_root instanceof Object)
    Code code;
    // Equals2 compares objects by identity, so an equal-looking prototype from the other
    // environment would trace false.
    code.push_str("_root").op(Op::GetVariable).push_str("__proto__").op(Op::GetMember);
    code.push_str("MovieClip")
        .op(Op::GetVariable)
        .push_str("prototype")
        .op(Op::GetMember)
        .op(Op::Equals2)
        .op(Op::Trace);
    player.queue_on_root(code);
    player.run_frame();
    EXPECT_EQ(player.log->traces, std::vector<std::string>{"true"}) << int(version);
  }
}

TEST(Avm1Player, AMissingLevelIsMadeOnTheStageOnce) {
  TestPlayer player = make_player();
  player.with_context([&](UpdateContext& context) {
    PlayerContext avm1(context);
    Context& cx = avm1.get();
    Environment& env = cx.avm1.environment(8);
    // get_or_create_level takes an activation. No script is running here, so one is set up by hand
    // with the root clip as its base.
    Activation activation(cx, ActivationIdentifier::root("[Test]"), 8, env.global_scope, cx.avm1.constant_pool(),
                          handle_of(player.root(context)), Value());
    EXPECT_EQ(avm1.host().level(0), handle_of(player.root(context)));
    // A plain lookup must not create the level; it gives an empty handle until get_or_create_level
    // is called.
    EXPECT_FALSE(avm1.host().level(3));
    const DisplayHandle level = avm1.host().get_or_create_level(activation, 3);
    // The level number is used as the depth on the stage, which puts level 3 beside the root clip
    // and not inside it.
    EXPECT_EQ(display_object_of(level).get().base.depth, 3);
    EXPECT_EQ(display_object_of(level).get().base.parent, context.display_stage);
    EXPECT_EQ(avm1.host().level(3), level);
    // A second request must return the same clip. A new one would replace whatever had been loaded
    // into the level.
    EXPECT_EQ(avm1.host().get_or_create_level(activation, 3), level);
    EXPECT_EQ(text(avm1.host().path(cx.mc, level)), "_level3");
  });
}

TEST(Avm1Player, ATimeOutHaltsTheMovieAndLogsOnce) {
  base::log::Capture log;
  TestPlayer player = make_player(8, std::chrono::milliseconds(10));
  // Each clock read moves time on by 1 ms, so the 10 ms limit is passed after about ten reads,
  // however fast the machine is.
  player.clock->step_per_read = std::chrono::milliseconds(1);
  // A jump action takes 5 bytes and its offset counts from its end, so -5 leads back to its own
  // start.
  player.queue_on_root(Code().jump(-5));  // jumps to itself
  player.run_frame();
  // Both entries are queued after the halt. The trace must not run, and the second loop must not
  // cause another time-out message.
  player.queue_on_root(Code().push_str("never").op(Op::Trace));
  player.queue_on_root(Code().jump(-5));
  player.run_frame();
  EXPECT_TRUE(player.log->traces.empty());
  player.with_context([](UpdateContext& context) { EXPECT_TRUE(context.avm1.halted()); });
  // Records are matched on the whole message text, so other log lines do not affect the count.
  std::size_t halts = 0;
  for (const auto& record : log.records())
    if (record.message == kNoMoreActions) ++halts;
  EXPECT_EQ(halts, 1u);
}

TEST(Avm1Player, ScriptLimitsSetTheRecursionDepthAndInitActionsRunAtOnce) {
  TestPlayer player = make_player();
  player.with_context([&](UpdateContext& context) {
    PreloadContext preload = movie_clip::preload_context(context);
    // These hooks can be unset, so they are checked before the calls below.
    ASSERT_TRUE(preload.hooks.set_max_recursion_depth);
    ASSERT_TRUE(preload.hooks.run_init_action);
    preload.hooks.set_max_recursion_depth(preload, 32);
    EXPECT_EQ(context.avm1.max_recursion_depth(), 32);
    const auto root = MovieClip::from(player.root(context));
    ASSERT_TRUE(root);
    // Unlike frame code, this does not go through the queue: the trace is expected without any
    // run_frame.
    preload.hooks.run_init_action(preload, *root, Code().push_str("init").op(Op::Trace).slice(8));
  });
  EXPECT_EQ(player.log->traces, std::vector<std::string>{"init"});
}

TEST(Avm1Player, RootValuesAreDefinedOnTheRootsScriptObject) {
  TestPlayer player = make_player();
  player.with_context([&](UpdateContext& context) {
    DisplayContext display = display_object::display_context(context);
    // The value goes on the root clip's script object, where frame code queued on the root finds
    // it as a plain variable.
    context.hooks.display.define_root_value(display, player.root(context), "$version", "LNX 32,0,0,0");
  });
  player.queue_on_root(Code().push_str("$version").op(Op::GetVariable).op(Op::Trace));
  player.run_frame();
  EXPECT_EQ(player.log->traces, std::vector<std::string>{"LNX 32,0,0,0"});
}

TEST(Avm1Player, ListenerNotificationsReachAGlobalBroadcasterEvenWhenHalted) {
  TestPlayer player = make_player();
  Code listener_body;
  // x is the listener's parameter, so the traced text shows that the notification's argument
  // arrived.
  listener_body.push_str("hi ").push_str("x").op(Op::GetVariable).op(Op::Add2).op(Op::Trace);
  Code code;
  // _global.B = new Object(); AsBroadcaster.initialize(_global.B)
  code.push_str("_global")
      .op(Op::GetVariable)
      .push_str("B")
      .push_int(0)
      .push_str("Object")
      .op(Op::NewObject)
      .op(Op::SetMember);
  code.push_str("_global")
      .op(Op::GetVariable)
      .push_str("B")
      .op(Op::GetMember)
      .push_int(1)
      .push_str("AsBroadcaster")
      .op(Op::GetVariable)
      .push_str("initialize")
      .op(Op::CallMethod)
      .op(Op::Pop);
  // l = new Object(); l.hi = function (x) { trace("hi " + x) }
  code.push_str("l").push_int(0).push_str("Object").op(Op::NewObject).op(Op::SetVariable);
  code.push_str("l").op(Op::GetVariable).push_str("hi").define_function("", {"x"}, listener_body).op(Op::SetMember);
  // Array.prototype.push is not built yet, so addListener cannot add: the listener goes into
  // _global.B._listeners[0] directly.
  code.push_str("_global")
      .op(Op::GetVariable)
      .push_str("B")
      .op(Op::GetMember)
      .push_str("_listeners")
      .op(Op::GetMember)
      .push_int(0)
      .push_str("l")
      .op(Op::GetVariable)
      .op(Op::SetMember);
  player.queue_on_root(code);
  // The broadcaster has to be set up in this frame, before the halt, because ordinary frame code
  // no longer runs afterwards.
  player.run_frame();
  player.with_context([&](UpdateContext& context) {
    context.avm1.halt();
    const auto name = [&](std::string_view s) { return AvmString::new_utf8(context.mc, s); };
    // The entry names the broadcaster "B" and the method "hi", and both are looked up when the
    // queue drains. The number 5.0 is traced as "5".
    context.action_queue.queue_action(handle_of(player.root(context)),
                                      action_type::NotifyListeners{name("B"), name("hi"), {Value(5.0)}}, false);
  });
  player.run_frame();
  EXPECT_EQ(player.log->traces, std::vector<std::string>{"hi 5"});
}

TEST(Avm1Player, CollectionMidwayKeepsTheMachinesObjects) {
  TestPlayer player = make_player();
  player.queue_on_root(Code().push_str("kept").push_str("value").op(Op::SetVariable));
  player.run_frame();
  // At this point nothing is queued, so the variable must survive through the root clip's script
  // object alone.
  player.lock()->collect_all();
  player.queue_on_root(Code().push_str("kept").op(Op::GetVariable).op(Op::Trace).append_code(trace_call("after")));
  // This collection happens while code is waiting, so the queued entry itself must also keep what
  // it needs until the frame runs.
  player.lock()->collect_all();
  player.run_frame();
  EXPECT_EQ(player.log->traces, (std::vector<std::string>{"value", "after"}));
}

}  // namespace
}  // namespace kestrune::avm1
