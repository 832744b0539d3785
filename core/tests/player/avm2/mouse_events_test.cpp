// Clip events as AS3 mouse events over a player's display list (root1 holds
// "box", which holds "inner"), and the mouse update's AS3 side: the release
// on the stage and the "mouseFocusChange" of a left press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm2/events.hpp"
#include "core/display_object/interactive.hpp"
#include "core/player/focus_tracker.hpp"
#include "core/player/mouse_update.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/wiring/mouse_events.hpp"
#include "as3_tree_player.hpp"

namespace kestrune {
namespace {

using avm2::Context;
using avm2::EventObject;
using avm2::Object;
using avm2::Result;
using avm2::Value;

// "<listener>:<type>" per call.
std::vector<std::string>* calls = nullptr;

// The listener's label is a template argument rather than a capture, so each instantiation is a
// plain function whose address can be passed as a NativeMethod. It takes the event from args[0]
// and appends to `calls` without checking either, so it must be called with an event while a
// fixture is set up.
template <const char* Listener>
Result<Value> note(Context& cx, Value, std::span<const Value> args) {
  const auto event = EventObject::from(args[0]);
  calls->push_back(std::string(Listener) + ":" + (*event)->event.borrow()->type.as_wstr().to_utf8_lossy().into_string());
  return Value();
}
// Records the call through note first, then marks the event cancelled, so a prevented event still
// shows up in the expected list under the same label.
template <const char* Listener>
Result<Value> note_and_prevent(Context& cx, Value self, std::span<const Value> args) {
  (void)note<Listener>(cx, self, args);
  const auto event = EventObject::from(args[0]);
  (*event)->event.borrow_mut(cx.mc, event->ptr)->cancelled = true;
  return Value();
}
// Named arrays with static storage, because a string literal cannot be a template argument of type
// const char*.
constexpr char kOnStage[] = "stage";
constexpr char kOnRoot[] = "root";
constexpr char kOnBox[] = "box";
constexpr char kOnInner[] = "inner";

struct ClipTree {
  DisplayObject stage, root, box, inner;
};

// Ties the free listener functions to one test at a time: they write through the global `calls`,
// which points at this fixture's own vector from SetUp to TearDown.
class MouseEventsTest : public testing::As3TreeTest {
protected:
  void SetUp() override {
    calls = &calls_;
    As3TreeTest::SetUp();
  }
  void TearDown() override { calls = nullptr; }

  // Looks the clips up by name from the stage down on each call, then runs f inside the player's
  // update. Expectations on calls_ can follow inside f or after with_tree returns.
  template <class F>
  void with_tree(F&& f) {
    in_update([&](UpdateContext& context, Context& cx, DisplayContext& ctx) {
      const DisplayObject root = child(ctx.stage, "root1");
      const DisplayObject box = child(root, "box");
      f(context, cx, ClipTree{ctx.stage, root, box, child(box, "inner")});
    });
  }
  static void listen(Context& cx, DisplayObject target, std::string_view type, avm2::NativeMethod listener) {
    As3TreeTest::listen(cx, object_of(target), type, listener);
  }
  // Dereferences the conversion unchecked, so the object must be an interactive one, as the clips
  // of the tree are.
  static InteractiveObject io(DisplayObject object) { return *InteractiveObject::from(object); }

  // One list for all listeners, in the order they were called, so comparing it checks the dispatch
  // order as well as who heard what.
  std::vector<std::string> calls_;
};

TEST_F(MouseEventsTest, AReleaseIsADoubleClickForAnOddIndexWhenDoubleClicksAreEnabled) {
  with_tree([&](UpdateContext& context, Context& cx, const ClipTree& t) {
    listen(cx, t.inner, "click", &note<kOnInner>);
    listen(cx, t.inner, "doubleClick", &note<kOnInner>);
    t.inner.write(cx.mc).interactive.set(InteractiveData::double_click_enabled, true);
    // The index is what picks the type: 1 and 3 are odd and give doubleClick, 2 gives click. Both
    // types have a listener, so each release counts as handled.
    for (const std::uint32_t index : {1u, 2u, 3u})
      EXPECT_TRUE(player::event_dispatch_to_avm2(context, io(t.inner), ClipEvent::with_index(ClipEventKind::Release, index)));
    // With the flag off the odd index 1 gives a plain click, the fourth entry in the list.
    t.inner.write(cx.mc).interactive.set(InteractiveData::double_click_enabled, false);
    player::event_dispatch_to_avm2(context, io(t.inner), ClipEvent::with_index(ClipEventKind::Release, 1));
  });
  EXPECT_EQ(calls_, (std::vector<std::string>{"inner:doubleClick", "inner:click", "inner:doubleClick", "inner:click"}));
}

TEST_F(MouseEventsTest, RollOutStopsBelowTheCommonAncestorAndMouseOutBubbles) {
  with_tree([&](UpdateContext& context, Context& cx, const ClipTree& t) {
    for (const auto& [object, listener] : {std::pair{t.stage, &note<kOnStage>}, {t.root, &note<kOnRoot>},
                                           {t.box, &note<kOnBox>}, {t.inner, &note<kOnInner>}})
      listen(cx, object, "rollOut", listener);
    listen(cx, t.box, "mouseOut", &note<kOnBox>);
    // Box is the related object and so the common ancestor: its rollOut listener stays silent, as
    // do those of root and stage. Its mouseOut entry comes from the event bubbling up from inner.
    player::event_dispatch_to_avm2(context, io(t.inner), ClipEvent::with_related(ClipEventKind::RollOut, io(t.box)));
    EXPECT_EQ(calls_, (std::vector<std::string>{"box:mouseOut", "inner:rollOut"}));
    calls_.clear();
    // Rolled out to nothing: the stage stands for it, and is not told.
    player::event_dispatch_to_avm2(context, io(t.inner), ClipEventKind::RollOut);
    EXPECT_EQ(calls_, (std::vector<std::string>{"box:mouseOut", "inner:rollOut", "box:rollOut", "root:rollOut"}));
  });
}

TEST_F(MouseEventsTest, AnUnheardPressAnswersWhetherAClickWouldBeHeardWithoutCallingIt) {
  with_tree([&](UpdateContext& context, Context& cx, const ClipTree& t) {
    EXPECT_FALSE(player::event_dispatch_to_avm2(context, io(t.inner), ClipEvent::with_index(ClipEventKind::Press, 0)));
    listen(cx, t.box, "click", &note<kOnBox>);
    // The press goes to inner, but the click listener sits on box, so the answer takes in the
    // ancestors a click would bubble to.
    EXPECT_TRUE(player::event_dispatch_to_avm2(context, io(t.inner), ClipEvent::with_index(ClipEventKind::Press, 0)));
    // The same click listener does not count for a right press.
    EXPECT_FALSE(player::event_dispatch_to_avm2(context, io(t.inner), ClipEventKind::RightPress));
    listen(cx, t.inner, "mouseWheel", &note<kOnInner>);
    EXPECT_TRUE(player::event_dispatch_to_avm2(context, io(t.inner), ClipEvent::mouse_wheel(250, true)));
  });
  EXPECT_EQ(calls_, (std::vector<std::string>{"inner:mouseWheel"})) << "the click was only looked up";
}

TEST_F(MouseEventsTest, AReleaseOverNothingReachesTheStage) {
  bool handled = false;
  with_tree([&](UpdateContext& context, Context& cx, const ClipTree& t) {
    listen(cx, t.stage, "click", &note<kOnStage>);
    // With no key held, the changed left button reads as a release; the focus test below passes
    // the same arguments with a key held to get a press.
    context.input.pressed_keys.clear();
    player::update_mouse_state(context, {mouse_button_bit(MouseButton::Left), false}, handled);
  });
  EXPECT_TRUE(handled);
  EXPECT_EQ(calls_, (std::vector<std::string>{"stage:click"}));
}

// A left press on the stage asks a focused AS3 object whether it lets the
// focus go: a listener preventing the default keeps it.
TEST_F(MouseEventsTest, APressOnTheStageAsksTheFocusedObjectWithMouseFocusChange) {
  with_tree([&](UpdateContext& context, Context& cx, const ClipTree& t) {
    t.inner.write(cx.mc).interactive.tab_enabled = true;
    DisplayContext display = display_object::display_context(context);
    // Focuses inner afresh on each call, since the first press takes the focus away and a second
    // would otherwise have no focused object to ask.
    const auto press_on_stage = [&] {
      interactive::set_focus(display, t.inner);
      context.input.pressed_keys = {1};
      bool handled = false;
      player::update_mouse_state(context, {mouse_button_bit(MouseButton::Left), false}, handled);
    };
    listen(cx, t.inner, "mouseFocusChange", &note<kOnInner>);
    press_on_stage();
    EXPECT_FALSE(context.display.focus.has_value());
    EXPECT_FALSE(t.inner.get().interactive.has(InteractiveData::has_focus));
    // The event is sent to inner and reaches the stage by bubbling, so a listener on an ancestor
    // can keep the focus too.
    listen(cx, t.stage, "mouseFocusChange", &note_and_prevent<kOnStage>);
    press_on_stage();
    EXPECT_EQ(context.display.focus, t.inner) << "the prevented change keeps the focus";
    EXPECT_TRUE(t.inner.get().interactive.has(InteractiveData::has_focus));
  });
  // Inner's listener stays registered for both presses, hence its two entries; the stage's was
  // added before the second press and is called after inner's.
  EXPECT_EQ(calls_, (std::vector<std::string>{"inner:mouseFocusChange", "inner:mouseFocusChange",
                                              "stage:mouseFocusChange"}));
}

// The tracker tells the old focus before the new one, and both events
// bubble up the display list.
TEST_F(MouseEventsTest, TheFocusTrackerSendsFocusOutThenFocusInAndBothBubble) {
  with_tree([&](UpdateContext& context, Context& cx, const ClipTree& t) {
    listen(cx, t.root, "focusIn", &note<kOnRoot>);
    listen(cx, t.root, "focusOut", &note<kOnRoot>);
    listen(cx, t.box, "focusOut", &note<kOnBox>);
    listen(cx, t.inner, "focusIn", &note<kOnInner>);
    const FocusTracker tracker(context);
    // Box has no focusIn listener, so the one entry is root hearing the event bubble.
    tracker.set_focus(io(t.box), false);
    EXPECT_EQ(calls_, (std::vector<std::string>{"root:focusIn"}));
    calls_.clear();
    // Box loses the focus although it is inner's parent. Its focusOut runs box then root before
    // inner's focusIn starts; that one passes box unheard, as box listens only for focusOut.
    tracker.set_focus(io(t.inner), false);
    EXPECT_EQ(calls_, (std::vector<std::string>{"box:focusOut", "root:focusOut", "inner:focusIn", "root:focusIn"}));
    EXPECT_FALSE(t.box.get().interactive.has(InteractiveData::has_focus));
    EXPECT_TRUE(t.inner.get().interactive.has(InteractiveData::has_focus));
  });
}

}  // namespace
}  // namespace kestrune
