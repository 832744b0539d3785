// Event dispatch over a player's display list: the stage has an AS3 object
// that listeners capture on, the phases run root down and back up over a
// timeline's clips, an AVM1 button ends willTrigger's walk, and the listener
// table keeps only the types that have listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "as3_builtins/slots.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/events.hpp"
#include "core/avm2/function.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/display_object/display_object.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/wiring/focus_events.hpp"
#include "as3_tree_player.hpp"
#include "player_fixture.hpp"
#include "preload_fixture.hpp"

namespace kestrune {
namespace {

using avm2::Context;
using avm2::EventObject;
using avm2::Object;
using avm2::Result;
using avm2::Value;

// What the listeners heard: "<name>@<phase>".
std::vector<std::string>* heard = nullptr;

// A native listener is a plain function pointer and cannot hold a reference to the test, so the
// name comes in as a template argument and the list through the global pointer. The phase is
// written as its number: 1 for capture, 2 at the target, 3 for bubbling.
template <const char* Name>
Result<Value> record(Context&, Value, std::span<const Value> args) {
  // The result is dereferenced unchecked: a listener gets the event as its first argument, so
  // record may only be used as a listener.
  const auto event = EventObject::from(args[0]);
  heard->push_back(std::string(Name) + "@" + std::to_string((*event)->event.borrow()->phase));
  return Value();
}
// A string literal cannot be a template argument, but a named array with static storage can, hence
// these constants.
constexpr char kStage[] = "stage";
constexpr char kBox[] = "box";
constexpr char kInner[] = "inner";

// Gives the recording listeners a list that lasts as long as one test. Tests read heard_, while
// the listeners write to it through the global pointer.
class PlayerEventsTest : public testing::As3TreeTest {
protected:
  // The pointer is set before the base class builds the player, so a listener called during that
  // work would already have a list to write to.
  void SetUp() override {
    heard = &heard_;
    As3TreeTest::SetUp();
  }
  // heard_ is destroyed with the fixture, so the pointer must not outlive the test.
  void TearDown() override { heard = nullptr; }

  std::vector<std::string> heard_;
};

// The tree is stage, root1, box, inner. The stage listens for capture, box and inner without it,
// and root1 has no listener, so it leaves no entry in the lists compared below.
TEST_F(PlayerEventsTest, TheStageCapturesAndTheContainerHearsOnlyABubblingEvent) {
  in_player([&](Context& cx, DisplayContext& ctx) {
    const auto stage = Object::from_handle(ctx.stage.get().avm2_object);
    ASSERT_TRUE(stage.has_value()) << "the stage has an AS3 object";
    EXPECT_TRUE((*stage)->instance_class()->has_class_in_chain(cx.avm2.classes().stage->inner_class()));
    const DisplayObject box = child(child(ctx.stage, "root1"), "box");
    const DisplayObject inner = child(box, "inner");
    // The last argument asks for the capture phase. Without it the stage would be heard after box
    // on the way up, as "stage@3", and not first.
    listen(cx, *stage, "hit", &record<kStage>, true);
    listen(cx, object_of(box), "hit", &record<kBox>);
    listen(cx, object_of(inner), "hit", &record<kInner>);

    const EventObject bubbling = EventObject::bare_event(cx, "hit", true, false);
    EXPECT_TRUE(avm2::events::dispatch_event(cx, object_of(inner), bubbling));
    // The order is the path of the event: down through the stage, then the target itself, then up
    // to box.
    EXPECT_EQ(heard_, (std::vector<std::string>{"stage@1", "inner@2", "box@3"}));
    EXPECT_EQ(*bubbling->event.borrow()->current_target, object_of(box)) << "the last object whose listeners ran";

    heard_.clear();
    const EventObject flat = EventObject::bare_event(cx, "hit", false, false);
    avm2::events::dispatch_event(cx, object_of(inner), flat);
    // The capture phase runs for an event that does not bubble as well, so the stage still hears
    // it; only box drops out.
    EXPECT_EQ(heard_, (std::vector<std::string>{"stage@1", "inner@2"}));
    // The phase still ends at 3 when the event does not bubble, although no listener is called in
    // that phase.
    EXPECT_EQ(flat->event.borrow()->phase, 3);

    // A simulated dispatch finds the listeners and calls none: the target
    // and current target are those a real dispatch would leave.
    heard_.clear();
    const EventObject asked = EventObject::bare_event(cx, "hit", true, false);
    EXPECT_TRUE(avm2::events::dispatch_event_simulated(cx, asked, object_of(inner)));
    EXPECT_EQ(*asked->event.borrow()->target, object_of(inner));
    EXPECT_EQ(*asked->event.borrow()->current_target, object_of(box));
    const EventObject unheard = EventObject::bare_event(cx, "miss", true, false);
    // Nobody listens for "miss", so the answer is false and the event is left without a target,
    // unlike the "hit" event above.
    EXPECT_FALSE(avm2::events::dispatch_event_simulated(cx, unheard, object_of(inner)));
    EXPECT_FALSE(unheard->event.borrow()->target.has_value());
    // This listener sits on an ancestor and the event does not bubble, so capture is the one phase
    // in which it can be found. The current target is then the stage and not box.
    listen(cx, *stage, "captured", &record<kStage>, true);
    const EventObject captured = EventObject::bare_event(cx, "captured", false, false);
    EXPECT_TRUE(avm2::events::dispatch_event_simulated(cx, captured, object_of(inner))) << "heard in the capture phase";
    EXPECT_EQ(*captured->event.borrow()->current_target, *stage);
    EXPECT_TRUE(heard_.empty());
  });
}

// willTrigger asks whether the object or one of its ancestors listens for a type. The same
// question is put twice, before and after a button is placed between inner and the listening box.
TEST_F(PlayerEventsTest, AnAvm1ButtonBetweenEndsWillTrigger) {
  in_player([&](Context& cx, DisplayContext& ctx) {
    const DisplayObject box = child(child(ctx.stage, "root1"), "box");
    const DisplayObject inner = child(box, "inner");
    listen(cx, object_of(box), "up", &record<kBox>);
    const Value type[] = {Value(cx.intern("up"))};
    // The call goes through the public method, as a script's would. inner has no "up" listener of
    // its own, so the true comes from box, its parent.
    EXPECT_EQ(Value(object_of(inner)).call_public_method(cx.intern("willTrigger"), type, cx)->as_bool(), true);
    // An AVM1 button has no AS3 object: the walk ends there.
    const DisplayObject button = display_object::make(ctx.mc, DisplayObjectKind::Avm1Button, box.get().movie);
    // Only the parent links are set, because the walk goes upwards by them. The child lists of box
    // and button are left as they were, so inner is still listed under box.
    button.write(ctx.mc).base.parent = box;
    inner.write(ctx.mc).base.parent = button;
    // The walk goes from inner to button and stops, so the listener on box, one step further up,
    // is not reached.
    EXPECT_EQ(Value(object_of(inner)).call_public_method(cx.intern("willTrigger"), type, cx)->as_bool(), false);
    // The parent link is put back so that it agrees with box's child list again before the player
    // goes on or is torn down.
    inner.write(ctx.mc).base.parent = box;
  });
}

// Records the phase as record does and then sets the event's cancelled flag, which is what
// dispatch_focus_event is expected to answer with.
Result<Value> cancel(Context& cx, Value, std::span<const Value> args) {
  const auto event = EventObject::from(args[0]);
  heard->push_back("cancel@" + std::to_string((*event)->event.borrow()->phase));
  (*event)->event.borrow_mut(cx.mc, event->ptr)->cancelled = true;
  return Value();
}

// A focus event without a target goes to the stage; the answer is whether a
// listener cancelled it. A target without an AS3 object takes none.
TEST_F(PlayerEventsTest, AFocusEventWithoutTargetGoesToTheStageAndAnswersWhetherItWasCancelled) {
  // The focus dispatch needs the whole UpdateContext, which in_player does not hand out, so the
  // test locks the player itself and builds both narrower contexts from it.
  player_.lock()->with_context([&](UpdateContext& context) {
    Context cx = avm2::player_context(context, context.avm2.stage_domain);
    DisplayContext ctx = display_object::display_context(context);
    const DisplayObject box = child(child(ctx.stage, "root1"), "box");
    listen(cx, *Object::from_handle(ctx.stage.get().avm2_object), "focusIn", &cancel);
    // No target is given, so the event goes to the stage, whose listener cancels it, and the
    // answer is true.
    EXPECT_TRUE(player::dispatch_focus_event(context, "focusIn", std::nullopt, box, std::nullopt));
    // The stage has no listener for "focusOut", so nothing cancels it and the answer is false.
    EXPECT_FALSE(player::dispatch_focus_event(context, "focusOut", std::nullopt, box, 9));
    const DisplayObject button = display_object::make(ctx.mc, DisplayObjectKind::Avm1Button, box.get().movie);
    // This is the type the stage does cancel, so the false shows that an event for the button is
    // not passed on to the stage.
    EXPECT_FALSE(player::dispatch_focus_event(context, "focusIn", button, box, std::nullopt));
  });
  // Three dispatches leave one entry. Its phase is 2 because the stage is the target itself and
  // not an ancestor of it.
  EXPECT_EQ(heard_, (std::vector<std::string>{"cancel@2"}));
}

// Reads a property as a script would and turns it into text, so fields of different types can be
// compared alike. A failed read gives "<error>", and a property that does not exist gives
// "undefined".
std::string text_of(Context& cx, Value object, std::string_view property) {
  const auto value = object.get_public_property(cx.intern(property), cx);
  if (!value) return "<error>";
  return std::string(value->coerce_to_string(cx)->as_wstr().to_utf8_lossy().view());
}

TEST_F(PlayerEventsTest, EngineEventsCarryTheirFieldsAndAFailedConstructionDropsTheEvent) {
  player_.lock()->with_context([&](UpdateContext& context) {
    Context cx = avm2::player_context(context, context.avm2.stage_domain);
    const auto io = EventObject::io_error_event(cx, cx.intern("gone"), 2032);
    ASSERT_TRUE(io.has_value());
    EXPECT_EQ(text_of(cx, Value(Object(*io)), "type"), "ioError");
    EXPECT_EQ(text_of(cx, Value(Object(*io)), "text"), "gone");
    EXPECT_EQ(text_of(cx, Value(Object(*io)), "errorID"), "2032");
    // 1e10 is above 4294967295, the largest 32-bit unsigned value, so the total comes out right
    // only if it stays a Number all the way to the property.
    const auto progress = EventObject::progress_event(cx, "progress", 5, 1e10);
    ASSERT_TRUE(progress.has_value());
    EXPECT_EQ(text_of(cx, Value(Object(*progress)), "bytesTotal"), "10000000000");
    // The third pair has an empty key, which ends the list, so the fourth must not reach the info
    // object even though its own key is valid.
    const avm2::NetStatusPair pairs[] = {{"code", "NetConnection.Connect.Success"}, {"level", "status"}, {"", "x"},
                                         {"after", "the end"}};
    const auto status = EventObject::net_status_event(cx, pairs);
    ASSERT_TRUE(status.has_value());
    const Value info = *Value(Object(*status)).get_public_property(cx.intern("info"), cx);
    EXPECT_EQ(text_of(cx, info, "code"), "NetConnection.Connect.Success");
    EXPECT_EQ(text_of(cx, info, "level"), "status");
    EXPECT_EQ(text_of(cx, info, "after"), "undefined") << "the pairs end at the first empty key";
    const auto http = EventObject::http_status_event(cx, 404, true);
    ASSERT_TRUE(http.has_value());
    EXPECT_EQ(text_of(cx, Value(Object(*http)), "status"), "404");

    // A constructor that cannot run (here: at the call depth limit) is
    // reported and gives no event.
    const std::uint32_t errors = cx.avm2.uncaught_error_count;
    // Sets the depth to the limit and keeps the old value in one step, so that the constructor's
    // own call is the one refused.
    const std::uint32_t depth = std::exchange(cx.avm2.call_depth, avm2::kMaxCallDepth);
    const auto refused = EventObject::text_event(cx, "link", cx.intern("x"), true, false);
    // Put back before the expectations, since later calls in this player would otherwise be
    // refused as well.
    cx.avm2.call_depth = depth;
    EXPECT_FALSE(refused.has_value());
    // Exactly one more, so the failure is reported once and not swallowed.
    EXPECT_EQ(cx.avm2.uncaught_error_count, errors + 1);
  });
}

// A script can store any object in the listener table's slot with its own
// setslot: the dispatch then finds no listeners and the listener natives
// throw TypeError #1034, where the process used to end.
TEST_F(PlayerEventsTest, AForeignObjectInTheTableSlotIsNoTable) {
  in_player([&](Context& cx, DisplayContext& ctx) {
    const Object box = object_of(child(child(ctx.stage, "root1"), "box"));
    // A real listener is added first, so the false from the dispatch below comes from the replaced
    // table and not from an object that had no listeners to begin with.
    listen(cx, box, "hit", &record<kBox>);
    avm2::ScriptObject::set_slot(cx.mc, box, as3_builtins::slots::flash::events::event_dispatcher::dispatch_list,
                                 Value(avm2::ScriptObject::new_object(cx)));
    EXPECT_FALSE(avm2::events::dispatch_event(cx, box, EventObject::bare_event(cx, "hit", true, false)));
    const Value type[] = {Value(cx.intern("hit"))};
    // The dispatch above ends quietly with false, but the listener method has to fail with an
    // error that a script can catch.
    const auto asked = Value(box).call_public_method(cx.intern("hasEventListener"), type, cx);
    ASSERT_FALSE(asked.has_value());
    EXPECT_NE(asked.error().fmt(cx).find("Error #1034"), std::string::npos) << asked.error().fmt(cx);
    EXPECT_TRUE(heard_.empty());
  });
}

// Fresh type names each frame (dispatches, removals, lookups) must not grow
// the table: it keeps only the types that still have listeners.
TEST_F(PlayerEventsTest, FreshTypesLeaveOnlyTheTypesWithListeners) {
  in_player([&](Context& cx, DisplayContext& ctx) {
    const Object box = object_of(child(child(ctx.stage, "root1"), "box"));
    listen(cx, box, "kept", &record<kBox>);
    listen(cx, box, "dropped", &record<kBox>);
    // Fetched after two calls of listen, when the slot already holds a table. The loop below works
    // on this same table, so its final count covers the dispatches too.
    const auto list = avm2::DispatchObject::from(box->get_slot(as3_builtins::slots::flash::events::event_dispatcher::dispatch_list));
    ASSERT_TRUE(list.has_value());
    // Removal needs the listener itself, so it is taken from the table's own snapshot. The false
    // selects the listeners added without capture, which is how "dropped" was added.
    const auto listener = (*list)->list.borrow()->snapshot(cx.intern("dropped"), false)[0];
    (*list)->list.borrow_mut(cx.mc, list->ptr)->remove(cx.intern("dropped"), listener, false);
    for (int i = 0; i < 100'000; ++i) {
      const std::string type = "fresh" + std::to_string(i);
      // The name is new in each round, so a table that made an entry on a mere lookup would end
      // with 100,000 extra types.
      avm2::events::dispatch_event(cx, box, EventObject::bare_event(cx, type, true, false));
      (*list)->list.borrow_mut(cx.mc, list->ptr)->remove(cx.intern(type), listener, false);
      EXPECT_FALSE((*list)->list.borrow()->has(cx.intern(type)));
    }
    // "kept" is the one type left: "dropped" went with its last listener, and the fresh names left
    // nothing behind.
    EXPECT_EQ((*list)->list.borrow()->type_count(), 1u);
    EXPECT_TRUE(heard_.empty());
  });
}

}  // namespace
}  // namespace kestrune
