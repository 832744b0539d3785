// The focus tracker over assembled AVM1 movies: the order of the
// notifications, the hover sync with buttons, the highlight rules, and
// focus handlers that move the focus again.
#include "core/player/focus_tracker.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "assembled_player.hpp"
#include "base/log.hpp"

namespace kestrune {
namespace {

using test::AssembledPlayer;

// Counts kept outside the backend, because the player takes ownership of the KeyboardUi. The test
// and the backend share this object.
struct Keyboard {
  int opened = 0;
  int closed = 0;
};
class KeyboardUi final : public NullUiBackend {
public:
  explicit KeyboardUi(std::shared_ptr<Keyboard> seen) : seen_(std::move(seen)) {}
  void open_virtual_keyboard() override { ++seen_->opened; }
  void close_virtual_keyboard() override { ++seen_->closed; }

private:
  std::shared_ptr<Keyboard> seen_;
};

// obj.<method> = function () { trace(<text>) }
std::string trace_method(std::string_view object, std::string_view method, std::string_view text) {
  // SetMember takes the object, the member name and the value from the stack, so the function is
  // defined last. The three strings go into the assembly text as they are, so a quote in one of
  // them would end the literal early.
  return fmt::format(R"(
  Push "{}"
  GetVariable
  Push "{}"
  DefineFunction "" ()
    Push "{}"
    Trace
  SetMember)",
                     object, method, text);
}

// Selection.addListener({onSetFocus: function (old, now) { trace(now) }})
const std::string selection_listener = R"(
  Push "onSetFocus"
  DefineFunction "" ("old", "now")
    Push "now"
    GetVariable
    Trace
  Push 1
  InitObject
  Push 1
  Push "Selection"
  GetVariable
  Push "addListener"
  CallMethod
  Pop)";

// Buttons a at (10, 10) and b at (100, 10), a point-sized button p and a
// text field t; `script` runs in the first frame.
std::string focus_movie(int version, std::string_view script) {
  // Shape 4 has bounds of no width or height, and button 11 uses it for its hit state: that makes
  // `p` the point-sized case of the highlight rules. Buttons `a` and `b` share one definition and
  // differ just in name, depth and place.
  return fmt::format(R"(movie version={} width=200 height=200
{}
shape 4 bounds=5,5,5,5
  fill solid #000000
  path fill0=1
    move 5 5
button 10
  record 1 states=up,over,down,hit depth=1
button 11
  record 4 states=up,hit depth=1
edittext 12 bounds=0,0,50,20 text="t"
place 10 depth=1 name="a" x=10 y=10
place 10 depth=2 name="b" x=100 y=10
place 11 depth=3 name="p" x=10 y=100
place 12 depth=4 name="t" x=100 y=100
doaction{}
showframe
)",
                     version, test::kSquares, script);
}

// Holds the player and the keyboard counts for one test. start() may be called again within a
// test: it replaces the player, while the keyboard counts run on, so tests compare them with a
// value read beforehand.
struct FocusTest : ::testing::Test {
  void start(int version, const std::string& script = "") {
    player.emplace(test::assemble(focus_movie(version, script)),
                   [&](PlayerBuilder& b) { b.with_ui(std::make_unique<KeyboardUi>(keyboard)); });
    player->step();
    // Reading the traces also empties them, so whatever the first frame printed does not show up
    // in a test's first expectation.
    player->traces();
  }
  void focus(std::optional<std::string_view> name) {
    // No name stands for no focus: the tracker is then given an empty target, which clears the
    // focus.
    const auto target = name ? InteractiveObject::from(player->child(*name)) : std::nullopt;
    player->with([&](UpdateContext& context) { FocusTracker(context).set_focus(target, false); });
  }
  std::optional<DisplayObject> hovered() {
    return player->with([](UpdateContext& context) -> std::optional<DisplayObject> {
      const auto& h = context.display.mouse.hovered;
      return h ? std::optional(h->as_display_object()) : std::nullopt;
    });
  }
  FocusHighlight highlight() {
    return player->with([](UpdateContext& context) { return FocusTracker(context).highlight(); });
  }

  std::shared_ptr<Keyboard> keyboard = std::make_shared<Keyboard>();
  std::optional<AssembledPlayer> player;
};

TEST_F(FocusTest, KillFocusThenSetFocusThenTheSelectionListeners) {
  std::string script = trace_method("a", "onSetFocus", "a set") + trace_method("a", "onKillFocus", "a kill") +
                       trace_method("b", "onSetFocus", "b set") + trace_method("b", "onKillFocus", "b kill");
  start(6, script + selection_listener);
  focus("a");
  // Nothing had the focus before, so there is no onKillFocus. The second line is the listener's
  // `now` argument, printed as the path of the new focus.
  EXPECT_EQ(player->traces(), (std::vector<std::string>{"a set", "_level0.a"}));
  focus("b");
  EXPECT_EQ(player->traces(), (std::vector<std::string>{"a kill", "b set", "_level0.b"}));
  focus(std::nullopt);
  // Clearing the focus runs the old object's onKillFocus and still tells the Selection listeners,
  // with null as the new focus.
  EXPECT_EQ(player->traces(), (std::vector<std::string>{"b kill", "null"}));
}

TEST_F(FocusTest, FocusedButtonsFollowInTheirHoverState) {
  start(6);
  const DisplayObject a = player->child("a"), b = player->child("b");
  focus("a");
  EXPECT_EQ(player->state(a), ButtonState::Over) << "rolled over from nothing";
  EXPECT_TRUE(hovered() == a);
  // Moving the focus from a to b has to undo a's rollover as well as start b's, or two buttons
  // would look hovered at once.
  focus("b");
  EXPECT_EQ(player->state(a), ButtonState::Up);
  EXPECT_EQ(player->state(b), ButtonState::Over);
  EXPECT_TRUE(hovered() == b);
  player->with([&](UpdateContext&) {
    EXPECT_FALSE(a.get().interactive.has(InteractiveData::has_focus));
    EXPECT_TRUE(b.get().interactive.has(InteractiveData::has_focus));
  });
}

TEST_F(FocusTest, FocusingTheFocusedObjectOnlySyncsHoverAndAsksForTheKeyboard) {
  start(6, trace_method("a", "onSetFocus", "a set") + trace_method("a", "onRollOut", "a out") +
               trace_method("a", "onRollOver", "a over"));
  focus("a");
  // onSetFocus runs within focus() itself, as the first test shows, but the rollover methods are
  // queued and need a player event to run them.
  player->mouse(0, 0);  // the queued methods run
  EXPECT_EQ(player->traces(), (std::vector<std::string>{"a set", "a over"}));
  const int closed = keyboard->closed;
  focus("a");
  player->mouse(0, 0);
  // "a set" is missing because the focus did not change. Only the hover sync repeats: the hovered
  // object is rolled out and the focused one rolled over, even though both are a.
  EXPECT_EQ(player->traces(), (std::vector<std::string>{"a out", "a over"})) << "out to itself, over from itself";
  // A button takes no typed text, so focusing it again asks for the keyboard to be closed, not
  // opened.
  EXPECT_EQ(keyboard->closed, closed + 1);
  EXPECT_EQ(keyboard->opened, 0);
}

TEST_F(FocusTest, NoFocusFromNoFocusRollsOutTheHoveredObjectAndClosesTheKeyboard) {
  start(6);
  const DisplayObject a = player->child("a");
  // The hover comes from the mouse here and nothing has the focus, so what follows cannot be the
  // effect of a focus being lost.
  player->mouse(30, 30);
  ASSERT_EQ(player->state(a), ButtonState::Over);
  const int closed = keyboard->closed;
  // The focus goes from none to none, yet the call is not skipped as a whole: the hover sync and
  // the keyboard request still happen.
  focus(std::nullopt);
  EXPECT_EQ(player->state(a), ButtonState::Up);
  EXPECT_FALSE(hovered());
  EXPECT_EQ(keyboard->closed, closed + 1);
  EXPECT_EQ(highlight(), FocusHighlight::NoFocus);
}

TEST_F(FocusTest, TheHighlightFollowsTheRulesOfItsKind) {
  struct Case {
    int version;
    std::string_view name;
    // Unset means the object has no setting of its own, which is different from false: on button a
    // in SWF 6 unset shows the highlight and false hides it.
    std::optional<bool> focus_rect;
    FocusHighlight expected;
  };
  const Case cases[] = {
      {6, "a", std::nullopt, FocusHighlight::Shown},
      {6, "a", false, FocusHighlight::Hidden},
      {5, "a", false, FocusHighlight::Shown},  // SWF 5 follows the stage's setting only
      {6, "p", std::nullopt, FocusHighlight::Hidden},  // a point-sized hit area
      {6, "t", true, FocusHighlight::Hidden},
  };
  for (const Case& c : cases) {
    // A fresh player per case keeps the focus and highlight of one case out of the next.
    start(c.version);
    const DisplayObject object = player->child(c.name);
    player->with([&](UpdateContext& context) { object.write(context.mc).interactive.focus_rect = c.focus_rect; });
    focus(c.name);
    EXPECT_EQ(highlight(), c.expected) << "SWF " << c.version << " " << c.name;
  }
}

// A focused object that is hidden, taken from its parent or unloaded gives
// the focus up through the tracker: its onKillFocus runs, the Selection
// listeners hear of it, and the flag, the focus and the highlight are cleared.
TEST_F(FocusTest, AHiddenRemovedOrUnloadedFocusGivesTheFocusUpThroughTheTracker) {
  using Loss = std::function<void(DisplayContext&, DisplayObject)>;
  // Three ways to lose a focused object, all made through display calls and none of them through
  // set_focus. Each must end in the same notifications and the same cleared state.
  const std::pair<std::string_view, Loss> losses[] = {
      {"hidden", [](DisplayContext& display, DisplayObject a) { display_object::set_visible(display, a, false); }},
      {"taken from its parent",
       [](DisplayContext& display, DisplayObject a) {
         display_object::remove_child_directly(display, *a.get().base.parent, a);
       }},
      {"unloaded", [](DisplayContext& display, DisplayObject a) { display_object::avm1_unload(display, a); }},
  };
  for (const auto& [how, lose] : losses) {
    start(6, trace_method("a", "onKillFocus", "a kill") + selection_listener);
    const DisplayObject a = player->child("a");
    focus("a");
    // Drops the "_level0.a" line that focusing a has just printed, so the expectation below holds
    // what the loss itself caused.
    player->traces();
    player->on_display([&](DisplayContext& display) { lose(display, a); });
    EXPECT_EQ(player->traces(), (std::vector<std::string>{"a kill", "null"})) << how;
    player->with([&](UpdateContext& context) {
      EXPECT_FALSE(context.display.focus.has_value()) << how;
      EXPECT_FALSE(a.get().interactive.has(InteractiveData::has_focus)) << how;
    });
    EXPECT_EQ(highlight(), FocusHighlight::NoFocus) << how;
  }
}

TEST_F(FocusTest, FocusHandlersThatMoveTheFocusAgainStopAtTheCap) {
  // a.onSetFocus = function () { Selection.setFocus(b) }, and b's the other way.
  const auto bounce = [](std::string_view from, std::string_view to) {
    // CallMethod finds the arguments beneath their count, the object and the method name, so the
    // new target is pushed first. Without a cap the two handlers would call each other for ever.
    return fmt::format(R"(
  Push "{}"
  GetVariable
  Push "onSetFocus"
  DefineFunction "" ()
    Push "{}"
    GetVariable
    Push 1
    Push "Selection"
    GetVariable
    Push "setFocus"
    CallMethod
    Pop
  SetMember)",
                       from, to);
  };
  start(6, bounce("a", "b") + bounce("b", "a"));
  base::log::Capture log("warn");
  focus("a");
  const auto records = log.records();
  const auto warnings = std::count_if(records.begin(), records.end(), [](const base::log::Record& r) {
    return r.target == "kestrune_core::focus_tracker" && r.level == base::log::Level::Warn;
  });
  // One warning for the whole chain: the cap is reported once, not again by each nested call as it
  // returns.
  EXPECT_EQ(warnings, 1);
  // Stopping the chain leaves the focus on some object and does not clear it. Which of the two
  // buttons holds it is left open.
  player->with([](UpdateContext& context) { EXPECT_TRUE(context.display.focus.has_value()); });
}

}  // namespace
}  // namespace kestrune
