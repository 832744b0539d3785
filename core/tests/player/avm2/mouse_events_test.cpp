// Clip events as AS3 mouse events over a player's display list (root1 holds
// "box", which holds "inner"), and the mouse update's AS3 side: the release
// on the stage and the "mouseFocusChange" of a left press.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm2/events.hpp"
#include "core/avm2/function.hpp"
#include "core/display_object/interactive.hpp"
#include "core/player/mouse_update.hpp"
#include "core/player/wiring/avm2_context.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/wiring/mouse_events.hpp"
#include "player_fixture.hpp"
#include "preload_fixture.hpp"

namespace kestrune {
namespace {

using avm2::Context;
using avm2::EventObject;
using avm2::Object;
using avm2::Result;
using avm2::Value;

// "<listener>:<type>" per call.
std::vector<std::string>* calls = nullptr;

template <const char* Listener>
Result<Value> note(Context& cx, Value, std::span<const Value> args) {
  const auto event = EventObject::from(args[0]);
  calls->push_back(std::string(Listener) + ":" + (*event)->event.borrow()->type.as_wstr().to_utf8_lossy().into_string());
  return Value();
}
template <const char* Listener>
Result<Value> note_and_prevent(Context& cx, Value self, std::span<const Value> args) {
  (void)note<Listener>(cx, self, args);
  const auto event = EventObject::from(args[0]);
  (*event)->event.borrow_mut(cx.mc, event->ptr)->cancelled = true;
  return Value();
}
constexpr char kStage[] = "stage";
constexpr char kRoot[] = "root";
constexpr char kBox[] = "box";
constexpr char kInner[] = "inner";

std::shared_ptr<const SwfMovie> nested_clips_movie() {
  const auto place = [](std::uint16_t id, std::string_view name) {
    return test::Tags().u8(0x22).u16(1).u16(id).str(name);  // PlaceObject2 at depth 1: character and name
  };
  test::Tags tags;
  tags.tag(69, test::Tags().u32(0x08));  // FileAttributes: AS3
  tags.define_sprite(1, 1, test::Tags().show_frame().end());
  tags.define_sprite(2, 1, test::Tags().tag(26, place(1, "inner")).show_frame().end());
  tags.tag(26, place(2, "box")).show_frame().end();
  return test::movie_of(tags, {.version = 10, .as3 = true});
}

struct Tree {
  DisplayObject stage, root, box, inner;
};

class MouseEventsTest : public ::testing::Test {
protected:
  void SetUp() override {
    calls = &calls_;
    player_ = testing::make_test_player([](PlayerBuilder& b) { b.with_movie(nested_clips_movie()); });
    player_.lock()->run_frame();
  }
  void TearDown() override { calls = nullptr; }

  template <class F>
  void in_player(F&& f) {
    player_.lock()->with_context([&](UpdateContext& context) {
      Context cx = avm2::player_context(context, context.avm2.stage_domain);
      const DisplayObject stage = *context.display_stage;
      const DisplayObject root = *stage.get().children->child_at_depth(0);
      const DisplayObject box = *root.get().children->child_at_depth(1);
      f(context, cx, Tree{stage, root, box, *box.get().children->child_at_depth(1)});
    });
  }
  static void listen(Context& cx, DisplayObject target, std::string_view type, avm2::NativeMethod listener) {
    const auto method = cx.mc.make<avm2::Method>("listener", listener);
    const Object function(avm2::function_from_method(
        cx, avm2::BoundMethod{method, std::nullopt, avm2::ScopeChain(), std::nullopt, std::nullopt}));
    const Value args[] = {Value(cx.intern(type)), Value(function)};
    ASSERT_TRUE(Value(*Object::from_handle(target.get().avm2_object))
                    .call_public_method(cx.intern("addEventListener"), args, cx)
                    .has_value());
  }
  static InteractiveObject io(DisplayObject object) { return *InteractiveObject::from(object); }

  testing::TestPlayer player_;
  std::vector<std::string> calls_;
};

TEST_F(MouseEventsTest, AReleaseIsADoubleClickForAnOddIndexWhenDoubleClicksAreEnabled) {
  in_player([&](UpdateContext& context, Context& cx, const Tree& t) {
    listen(cx, t.inner, "click", &note<kInner>);
    listen(cx, t.inner, "doubleClick", &note<kInner>);
    t.inner.write(cx.mc).interactive.set(InteractiveData::double_click_enabled, true);
    for (const std::uint32_t index : {1u, 2u, 3u})
      EXPECT_TRUE(player::event_dispatch_to_avm2(context, io(t.inner), ClipEvent::with_index(ClipEventKind::Release, index)));
    t.inner.write(cx.mc).interactive.set(InteractiveData::double_click_enabled, false);
    player::event_dispatch_to_avm2(context, io(t.inner), ClipEvent::with_index(ClipEventKind::Release, 1));
  });
  EXPECT_EQ(calls_, (std::vector<std::string>{"inner:doubleClick", "inner:click", "inner:doubleClick", "inner:click"}));
}

TEST_F(MouseEventsTest, RollOutStopsBelowTheCommonAncestorAndMouseOutBubbles) {
  in_player([&](UpdateContext& context, Context& cx, const Tree& t) {
    for (const auto& [object, listener] : {std::pair{t.stage, &note<kStage>}, {t.root, &note<kRoot>},
                                           {t.box, &note<kBox>}, {t.inner, &note<kInner>}})
      listen(cx, object, "rollOut", listener);
    listen(cx, t.box, "mouseOut", &note<kBox>);
    player::event_dispatch_to_avm2(context, io(t.inner), ClipEvent::with_related(ClipEventKind::RollOut, io(t.box)));
    EXPECT_EQ(calls_, (std::vector<std::string>{"box:mouseOut", "inner:rollOut"}));
    calls_.clear();
    // Rolled out to nothing: the stage stands for it, and is not told.
    player::event_dispatch_to_avm2(context, io(t.inner), ClipEventKind::RollOut);
    EXPECT_EQ(calls_, (std::vector<std::string>{"box:mouseOut", "inner:rollOut", "box:rollOut", "root:rollOut"}));
  });
}

TEST_F(MouseEventsTest, AnUnheardPressAnswersWhetherAClickWouldBeHeardWithoutCallingIt) {
  in_player([&](UpdateContext& context, Context& cx, const Tree& t) {
    EXPECT_FALSE(player::event_dispatch_to_avm2(context, io(t.inner), ClipEvent::with_index(ClipEventKind::Press, 0)));
    listen(cx, t.box, "click", &note<kBox>);
    EXPECT_TRUE(player::event_dispatch_to_avm2(context, io(t.inner), ClipEvent::with_index(ClipEventKind::Press, 0)));
    EXPECT_FALSE(player::event_dispatch_to_avm2(context, io(t.inner), ClipEventKind::RightPress));
    listen(cx, t.inner, "mouseWheel", &note<kInner>);
    EXPECT_TRUE(player::event_dispatch_to_avm2(context, io(t.inner), ClipEvent::mouse_wheel(250, true)));
  });
  EXPECT_EQ(calls_, (std::vector<std::string>{"inner:mouseWheel"})) << "the click was only looked up";
}

TEST_F(MouseEventsTest, AReleaseOverNothingReachesTheStage) {
  bool handled = false;
  in_player([&](UpdateContext& context, Context& cx, const Tree& t) {
    listen(cx, t.stage, "click", &note<kStage>);
    context.input.pressed_keys.clear();
    player::update_mouse_state(context, {mouse_button_bit(MouseButton::Left), false}, handled);
  });
  EXPECT_TRUE(handled);
  EXPECT_EQ(calls_, (std::vector<std::string>{"stage:click"}));
}

// A left press on the stage asks a focused AS3 object whether it lets the
// focus go: a listener preventing the default keeps it.
TEST_F(MouseEventsTest, APressOnTheStageAsksTheFocusedObjectWithMouseFocusChange) {
  in_player([&](UpdateContext& context, Context& cx, const Tree& t) {
    t.inner.write(cx.mc).interactive.tab_enabled = true;
    DisplayContext display = display_object::display_context(context);
    const auto press_on_stage = [&] {
      interactive::set_focus(display, t.inner);
      context.input.pressed_keys = {1};
      bool handled = false;
      player::update_mouse_state(context, {mouse_button_bit(MouseButton::Left), false}, handled);
    };
    listen(cx, t.inner, "mouseFocusChange", &note<kInner>);
    press_on_stage();
    EXPECT_FALSE(context.display.focus.has_value());
    EXPECT_FALSE(t.inner.get().interactive.has(InteractiveData::has_focus));
    listen(cx, t.stage, "mouseFocusChange", &note_and_prevent<kStage>);
    press_on_stage();
    EXPECT_EQ(context.display.focus, t.inner) << "the prevented change keeps the focus";
    EXPECT_TRUE(t.inner.get().interactive.has(InteractiveData::has_focus));
  });
  EXPECT_EQ(calls_, (std::vector<std::string>{"inner:mouseFocusChange", "inner:mouseFocusChange",
                                              "stage:mouseFocusChange"}));
}

}  // namespace
}  // namespace kestrune
