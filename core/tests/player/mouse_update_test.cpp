// The mouse state update through its test seam: the mouse position, the
// pressed keys and the last click set on the context, the changed buttons
// and the movement passed in. Buttons stand in for the interactive objects:
// each records the clip events its own handling receives and shows Over
// while hovered, as a button does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/display_object/interactive.hpp"
#include "core/player/mouse_update.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "player_fixture.hpp"
#include "../display_object/tree_fixture.hpp"

namespace kestrune {
namespace {

// Both logs sit in one object behind a shared_ptr because the hook closure and the UI backend are
// handed over to the player, while the test goes on reading what they write.
struct Seen {
  std::vector<std::string> events;  // "<name>:<event>[><related>]"
  std::vector<MouseCursor> cursors;
};

class RecordingUi final : public NullUiBackend {
public:
  explicit RecordingUi(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
  void set_mouse_cursor(MouseCursor cursor) override { seen_->cursors.push_back(cursor); }

private:
  std::shared_ptr<Seen> seen_;
};

// The stage is answered by its kind before any name is read; every other object passed in needs a
// name set.
std::string object_name(DisplayObject object) {
  if (object.kind == DisplayObjectKind::Stage) return "stage";
  return object.get().base.name->as_wstr().to_utf8_lossy().into_string();
}

class MouseUpdateTest : public ::testing::Test {
protected:
  // Hooks go in while the player is being built, then one frame runs, and only then is the event
  // log emptied, so each test starts from a player that has run its first frame and sees only the
  // events it causes itself.
  void SetUp() override {
    EngineHooks hooks;
    // The closure holds its own copy of the shared pointer instead of the fixture. An event with a
    // related object gets a suffix: a roll from a to b is logged on a as "a:RollOut>b".
    hooks.display.handle_button_clip_event = [seen = seen_](DisplayContext& ctx, InteractiveObject button,
                                                            const ClipEvent& e) {
      std::string line = object_name(button.as_display_object()) + ":" + std::string(clip_event_info(e.kind).name);
      if (e.related) line += ">" + object_name(e.related->as_display_object());
      seen->events.push_back(line);
      // Only the two roll events change the button's state; presses, releases and drags are logged
      // and leave it as it was.
      auto& state = button.as_display_object().write(ctx.mc).button->state;
      if (e.kind == ClipEventKind::RollOver) state = ButtonState::Over;
      if (e.kind == ClipEventKind::RollOut) state = ButtonState::Up;
      return false;
    };
    player_ = testing::make_test_player([&](PlayerBuilder& b) {
      b.with_movie(testing::one_frame_movie(25.0)).with_engine_hooks(std::move(hooks)).with_ui(std::make_unique<RecordingUi>(seen_));
    });
    player_.lock()->run_frame();
    seen_->events.clear();
  }

  template <class F>
  void in_player(F&& f) {
    player_.lock()->with_context([&](UpdateContext& context) { f(context); });
  }
  // A button on the root clip at `depth`, hit through a box of 400 twips at (x, 0).
  DisplayObject button(std::string_view name, std::int32_t depth, std::int32_t x = 0, std::uint16_t id = 0) {
    std::optional<DisplayObject> made;
    in_player([&](UpdateContext& context) {
      DisplayContext ctx = display_object::display_context(context);
      // The root clip is the stage's child at depth 0, and the dereference relies on it being
      // there.
      const DisplayObject root = *ctx.stage.get().children->child_at_depth(0);
      test::TreeBuilder t{ctx, root.get().movie};
      const DisplayObject b = test::named(ctx, DisplayObjectKind::Avm1Button, root.get().movie, name);
      // Buttons made without an id all share 0, so a test that cares whether two buttons are the
      // same character must pass ids.
      b.write(ctx.mc).character_id = id;
      t.place(root, b, depth);
      // The box is given the button as its parent and listed as its hit area, but is not placed
      // among the root's children. A button at x = 1000 is therefore hit from 1000 to 1400 and not
      // at 100.
      const DisplayObject area = t.box(x, 0, x + 400, 400);
      area.write(ctx.mc).base.parent = b;
      b.write(ctx.mc).button->hit_area.push_back(area);
      made = b;
    });
    return *made;
  }
  // One update with the mouse at (x, y) and the left, middle or right keys held.
  bool update(std::int32_t x, std::uint8_t changed = 0, std::vector<std::uint32_t> held = {}, bool moved = false) {
    bool handled = false;
    bool redraw = false;
    in_player([&](UpdateContext& context) {
      // The y is fixed at 100, within the 0 to 400 height of every box button() makes, so x alone
      // decides what lies under the mouse.
      context.mouse_position = {x, 100};
      // `held` is the whole set of keys after the change, and `changed` says which buttons to look
      // at: left with {1} is a press, left with an empty set is a release.
      context.input.pressed_keys = {held.begin(), held.end()};
      redraw = player::update_mouse_state(context, {changed, moved}, handled);
    });
    return redraw;
  }
  // Emptying the log on each read makes every expectation cover just the events since the previous
  // take(); the cursors are kept.
  std::vector<std::string> take() { return std::exchange(seen_->events, {}); }
  void set(DisplayObject object, std::function<void(DisplayObjectNode&)> change) {
    in_player([&](UpdateContext& context) { change(object.write(context.mc)); });
  }
  std::optional<DisplayObject> hovered() {
    std::optional<DisplayObject> found;
    in_player([&](UpdateContext& context) {
      if (context.display.mouse.hovered) found = context.display.mouse.hovered->as_display_object();
    });
    return found;
  }

  std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
  testing::TestPlayer player_;
};

constexpr std::uint8_t left = mouse_button_bit(MouseButton::Left);
constexpr std::uint8_t middle = mouse_button_bit(MouseButton::Middle);
constexpr std::uint8_t right = mouse_button_bit(MouseButton::Right);

TEST_F(MouseUpdateTest, ANewcomerIsRolledOverAndTheCursorFollowsItOnce) {
  update(100);
  EXPECT_TRUE(take().empty());
  // The button appears under a mouse that stays still, and the next update passes no movement, so
  // the roll-over comes from picking again and not from a move.
  button("a", 1);
  EXPECT_TRUE(update(100)) << "a button's roll-over asks for a redraw";
  EXPECT_EQ(take(), (std::vector<std::string>{"a:RollOver"}));
  EXPECT_EQ(seen_->cursors, (std::vector<MouseCursor>{MouseCursor::Hand}));
  EXPECT_FALSE(update(100));
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(seen_->cursors.size(), 1u) << "sent only on a change";
}

TEST_F(MouseUpdateTest, AHoveredObjectKeepsTheHoverWhenCoveredAndLosesItOnceHidden) {
  const DisplayObject a = button("a", 1);
  update(100);
  take();
  button("b", 2);  // on top, under the mouse too
  update(100);
  EXPECT_TRUE(take().empty()) << "nothing changed and a is still visible";
  set(a, [](DisplayObjectNode& node) { node.base.set(display_flags::visible, false); });
  update(100);
  // Each of the two events names the other button as its related object, with the roll-out first.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:RollOut>b", "b:RollOver>a"}));
}

TEST_F(MouseUpdateTest, AButtonRemovedAndPlacedAgainAtItsDepthKeepsItsHover) {
  const DisplayObject a = button("a", 1, 0, 7);
  update(100);
  take();
  set(a, [](DisplayObjectNode& node) { node.base.set(display_flags::avm1_removed, true); });
  in_player([&](UpdateContext& context) {
    DisplayContext ctx = display_object::display_context(context);
    display_object::remove_child(ctx, *a.get().base.parent, a);
  });
  // The depth 1 and the id 7 match those of the removed button, so the new object takes over the
  // hover without a RollOut or a RollOver.
  const DisplayObject again = button("again", 1, 0, 7);
  update(100);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(hovered(), again);
  // Another character at that depth is a newcomer.
  set(again, [](DisplayObjectNode& node) { node.base.set(display_flags::avm1_removed, true); });
  in_player([&](UpdateContext& context) {
    DisplayContext ctx = display_object::display_context(context);
    display_object::remove_child(ctx, *again.get().base.parent, again);
  });
  // The depth is the same but the id is 8 instead of 7, so the hover is not carried over.
  button("other", 1, 0, 8);
  update(100);
  update(100);
  // The sum of both updates is one RollOver without a related object: the removed button is
  // neither sent a RollOut nor named as the place the mouse came from.
  EXPECT_EQ(take(), (std::vector<std::string>{"other:RollOver"})) << "and nothing to the removed one";
}

TEST_F(MouseUpdateTest, PressAndReleaseOnOneObjectAndReleaseElsewhere) {
  button("a", 1, 0);
  button("b", 2, 1000);
  update(100);
  take();
  update(100, left, {1});
  update(100, left, {});
  EXPECT_EQ(take(), (std::vector<std::string>{"a:Press", "a:MouseUpInside", "a:Release"}));

  update(100, left, {1});
  take();
  // Released over b: the roll step first, then the release's events; the
  // last roll-over names what was hovered before the roll step.
  update(1100, left, {});
  // The mouse jumps from 100 to 1100 in the same update as the release. b, now under the mouse,
  // gets MouseUpInside, while a, where the press began, gets ReleaseOutside.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:RollOut>b", "b:RollOver>a", "b:MouseUpInside", "a:ReleaseOutside",
                                              "b:RollOver>a"}));
}

TEST_F(MouseUpdateTest, DraggingOffAndOnThePressedObject) {
  button("a", 1, 0);
  button("b", 2, 1000);
  update(100);
  update(100, left, {1});
  take();
  // No button changes but key 1 is still held, which turns the roll events into DragOut and
  // DragOver.
  update(1100, 0, {1}, true);
  EXPECT_EQ(take(), (std::vector<std::string>{"b:MouseMoveInside", "a:DragOut>b", "b:DragOver>a"}));
  update(100, 0, {1}, true);
  // The pressed object's drag event comes before the other's in both directions: a:DragOut leads
  // on the way off, a:DragOver on the way back.
  EXPECT_EQ(take(), (std::vector<std::string>{"a:MouseMoveInside", "a:DragOver>b", "b:DragOut>a"}));
}

TEST_F(MouseUpdateTest, ButtonsChangedTogetherRunLeftMiddleRight) {
  button("a", 1);
  update(100);
  take();
  update(100, left | middle | right, {1, 2, 4});
  EXPECT_EQ(take(), (std::vector<std::string>{"a:Press", "a:MiddlePress", "a:RightPress"}));
  // The middle key is no longer held either, but its bit is not in the mask, so no middle release
  // is delivered.
  update(100, right | left, {});
  EXPECT_EQ(take(), (std::vector<std::string>{"a:MouseUpInside", "a:Release", "a:RightMouseUpInside",
                                              "a:RightRelease"}));
}

TEST_F(MouseUpdateTest, AMoveIsDeliveredInsideTheObjectUnderTheMouse) {
  button("a", 1);
  update(100);
  take();
  // The position is the same as before; passing `moved` is enough for the event.
  update(100, 0, {}, true);
  EXPECT_EQ(take(), (std::vector<std::string>{"a:MouseMoveInside"}));
}

TEST_F(MouseUpdateTest, AFocusedAvm1ButtonKeepsTheFocusWhenTheStageIsPressed) {
  const DisplayObject a = button("a", 1);
  in_player([&](UpdateContext& context) {
    DisplayContext ctx = display_object::display_context(context);
    interactive::set_focus(ctx, a);
  });
  // At x = 5000 the mouse is far outside the button's box of 0 to 400, so the press lands on the
  // stage.
  update(5000, left, {1});
  in_player([&](UpdateContext& context) {
    // The focus is recorded twice, in the display state and as a flag on the object, and both must
    // survive the press.
    EXPECT_EQ(context.display.focus, a);
    EXPECT_TRUE(a.get().interactive.has(InteractiveData::has_focus));
  });
}

}  // namespace
}  // namespace kestrune
