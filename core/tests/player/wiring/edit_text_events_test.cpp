// A text field's clip events and focus in a real player: presses select by
// their click count and follow links, drags select, the wheel scrolls, and
// focus changes tell the host and set the selection.
#include <gtest/gtest.h>

#include "../../avm1/harness.hpp"
#include "base/log.hpp"
#include "core/display_object/edit_text_mouse.hpp"
#include "core/display_object/hit_test.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/wiring/edit_text.hpp"
#include "../../display_object/edit_text/field_fixture.hpp"
#include "navigation_fakes.hpp"
#include "player_fixture.hpp"

namespace kestrune {
namespace {

using avm1::testing::Code;
using Op = swf::avm1::ActionCode;
using swf::EditTextFlag;
using Range = std::pair<std::uint32_t, std::uint32_t>;

// Sends mouse, wheel and focus events to a text field in a real player and checks the selection,
// the scroll position and what leaves the player. Four shared records catch the output: traces,
// navigations, host notifications and, where errors matter, the captured log. A fixed-width font
// makes every character's position computable, so a test names a character and a line and the
// mouse position follows from them. Place the field before sending events to it, and read the
// selection only while there is one.
class RecordingReceiver final : public PlayerNotificationReceiver {
public:
  explicit RecordingReceiver(std::shared_ptr<std::vector<PlayerNotification>> seen, bool fails)
      : seen_(std::move(seen)), fails_(fails) {}
  // Records before it fails, so a refused notification still counts as sent.
  base::Result<void, std::string> notify(const PlayerNotification& notification) override {
    seen_->push_back(notification);
    if (fails_) return std::unexpected(std::string("host gone"));
    return {};
  }

private:
  std::shared_ptr<std::vector<PlayerNotification>> seen_;
  bool fails_;
};

// Owns the player and the test's share of each record its backends write to. The handle comes
// last, so it is destroyed before the records.
struct FieldPlayer {
  static constexpr std::uint8_t VERSION = 8;
  std::shared_ptr<avm1::testing::CountingClock> clock = std::make_shared<avm1::testing::CountingClock>();
  std::shared_ptr<testing::BackendLog> log = std::make_shared<testing::BackendLog>();
  std::shared_ptr<testing::NavigationLog> navigation = std::make_shared<testing::NavigationLog>();
  std::shared_ptr<std::vector<PlayerNotification>> notifications = std::make_shared<std::vector<PlayerNotification>>();
  PlayerHandle handle;

  // With receiver_fails set, the host end refuses each notification. The receiver is installed
  // after the build because it is set on the finished player.
  explicit FieldPlayer(bool receiver_fails = false) {
    PlayerBuilder builder;
    builder.with_clock(*clock)
        .with_log(std::make_unique<testing::RecordingLogBackend>(log))
        .with_navigator(std::make_unique<testing::RecordingNavigator>(navigation))
        .with_movie(testing::one_frame_movie(12.0, VERSION));
    handle = builder.build();
    lock_player_or_die(*handle)->set_notification_receiver(
        std::make_unique<RecordingReceiver>(notifications, receiver_fails));
  }

  template <class F>
  void with_context(F&& f) {
    lock_player_or_die(*handle)->with_context([&](UpdateContext& context) { f(context); });
  }
  static DisplayObject root(UpdateContext& context) {
    return *context.display_stage->get().children->child_at_depth(0);
  }

  // Queues the script on the root and runs one frame to execute it. It locks the player twice in
  // turn, so call it outside with_context.
  void run(const Code& code) {
    with_context([&](UpdateContext& context) {
      DisplayContext display = display_object::display_context(context);
      context.hooks.display.queue_avm1_action(display, root(context), code.slice(VERSION));
    });
    lock_player_or_die(*handle)->run_frame();
  }
  std::vector<std::string> take_traces() { return std::exchange(log->traces, {}); }

  // A field "tf" of the fixed font on the root at depth 1: character i
  // spans 40 + 120 i .. 160 + 120 i, line n 240 n .. 240 n + 240.
  EditText place(std::string_view text, std::uint16_t flags = 0) {
    // Carries the field out of the callback, which returns nothing.
    std::optional<EditText> placed;
    with_context([&](UpdateContext& c) {
      const DisplayObject parent = root(c);
      auto& library = c.library.library_for_movie_mut(parent.get().movie);
      // Registers the font once per movie library, so a second call of place finds it there and
      // skips this step.
      if (!library.character_by_id(test::FIELD_FONT_ID)) {
        const font::Font font = font::Font::from_swf_tag(c.mc, test::fixed_font_tag(test::FIELD_FONT_ID, "Fixed"),
                                                         parent.get().movie->encoding, font::FontType::Embedded);
        library.register_character(
            test::FIELD_FONT_ID,
            Character{.tag = CharacterTag::Font, .font = FontDescriptor{"Fixed", false, false}, .font_object = font});
      }
      // The font has to be in the library by now, because the field is laid out with it when it is
      // made from the tag.
      html::LayoutContext layout = edit_text_player::layout_context(c);
      const EditText prototype = EditText::from_swf_tag(layout, parent.get().movie, test::field_tag(flags, text));
      const DisplayObject field = prototype.instantiate(c.mc);
      ::kestrune::display_object::set_name(c.mc, field, wstr::WString::from_utf8_parts("tf"));
      DisplayContext display = display_object::display_context(c);
      display_object::replace_at_depth(display, parent, field, 1);
      // Runs after the field has its name and its place on the root, so that set-up sees both.
      display_object::post_instantiation(display, field);
      placed = EditText::expect(field);
    });
    return *placed;
  }

  // The event with the mouse over character `index` of line `line`.
  bool at(EditText field, std::uint32_t index, std::uint32_t line, const TextFieldEvent& event) {
    bool handled = false;
    with_context([&](UpdateContext& c) {
      c.mouse_position = TwipsPoint{static_cast<std::int32_t>(40 + 120 * index + 10),
                                    static_cast<std::int32_t>(240 * line + 100)};
      handled = edit_text_player::handle_event(c, field, event);
    });
    return handled;
  }
};

// Reads the selection unchecked, so the field must have one. The order of the ends is kept: from
// is greater than to when the selection runs backward.
Range selected(EditText field) { return {field.data().selection->from, field.data().selection->to}; }

// The number in a press counts the clicks before it: 0 places a caret, 1 selects the word and 2
// the line. The steps build on each other, since each drag starts from the selection the press
// before it left.
TEST(EditTextEventsTest, ClicksSelectACaretAWordOrALineAndDragsExtendThem) {
  FieldPlayer p;
  const EditText f = p.place("hello world");
  EXPECT_TRUE(p.at(f, 8, 0, TextFieldPress{1}));
  EXPECT_EQ(selected(f), (Range{6, 11})) << "double click on world";
  // Starting from the word at 6 to 11, a drag back to character 1 takes in the whole word "hello".
  // The fixed end moves to 11, so that "world" stays selected, and the moving end goes to 0.
  EXPECT_FALSE(p.at(f, 1, 0, TextFieldMoveWhilePressed{f.as_display_object()})) << "a drag is never handled";
  EXPECT_EQ(selected(f), (Range{11, 0})) << "backward, from the word's end";
  // With no pressed object, the move belongs to a press made elsewhere and leaves the selection
  // alone.
  EXPECT_FALSE(p.at(f, 3, 0, TextFieldMoveWhilePressed{std::nullopt}));
  EXPECT_EQ(selected(f), (Range{11, 0})) << "the press went down elsewhere";
  EXPECT_TRUE(p.at(f, 3, 0, TextFieldPress{2}));
  EXPECT_EQ(selected(f), (Range{0, 11})) << "triple click";
  EXPECT_TRUE(p.at(f, 3, 0, TextFieldPress{0}));
  EXPECT_EQ(selected(f), (Range{3, 3}));
  EXPECT_FALSE(p.at(f, 3, 0, TextFieldEvent{})) << "other events";
}

TEST(EditTextEventsTest, TheClipsMousePickFindsASelectableFieldInside) {
  FieldPlayer p;
  const EditText f = p.place("hello");
  p.with_context([&](UpdateContext& c) {
    // The point (100, 100) lies in the first character, which spans 40 to 160. An x of 5000 is far
    // to the right of the text and picks nothing.
    const auto found = movie_clip::mouse_pick_avm1(FieldPlayer::root(c), swf::Point{swf::Twips(100), swf::Twips(100)},
                                                   false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->as_display_object(), f.as_display_object());
    EXPECT_FALSE(
        movie_clip::mouse_pick_avm1(FieldPlayer::root(c), swf::Point{swf::Twips(5000), swf::Twips(100)}, false));
  });
}

TEST(EditTextEventsTest, APressWithoutACharacterPutsACaretAtTheEndEvenWithoutSelection) {
  FieldPlayer p;
  const EditText f = p.place("abc", EditTextFlag::NO_SELECT);
  // Dropping the laid-out lines leaves no character for the mouse to hit, while the text itself
  // still has its three characters.
  p.with_context([&](UpdateContext& c) { f.data_mut(c.mc).layout.lines.clear(); });
  EXPECT_TRUE(p.at(f, 0, 0, TextFieldPress{0}));
  EXPECT_EQ(selected(f), (Range{3, 3}));
  // The caret is set, but the press is not remembered as a click on a character.
  EXPECT_FALSE(f.data().last_click);
}

TEST(EditTextEventsTest, AsfunctionLinksCallAvm1FunctionsOnTheParent) {
  FieldPlayer p;
  // Tracing this shows which object the function is called on: "_level0" is the root, the field's
  // parent.
  const Code show =
      Code().push_str("a").op(Op::GetVariable).op(Op::Trace).push_str("this").op(Op::GetVariable).op(Op::Trace);
  p.run(Code().define_function("go", {"a"}, show).define_function("bad", {}, Code().push_str("no").op(Op::Throw)));
  // Each link covers two characters, so the links begin at indexes 0, 2, 4 and 6, and the presses
  // below choose a link by index. Only the first has a comma, and the part after it is passed as
  // the argument "7".
  const EditText f = p.place(
      "<a href=\"asfunction:_root.go,7\">ab</a><a href=\"asfunction:go\">cd</a><a href=\"asfunction:bad\">ef</a>"
      "<a href=\"asfunction:missing\">gh</a>",
      EditTextFlag::HTML);
  EXPECT_TRUE(p.at(f, 1, 0, TextFieldPress{0}));
  EXPECT_EQ(p.take_traces(), (std::vector<std::string>{"7", "_level0"}));
  p.at(f, 2, 0, TextFieldPress{0});
  EXPECT_EQ(p.take_traces(), (std::vector<std::string>{"undefined", "_level0"})) << "no comma, no argument";
  // Starts just before the throwing link, so the records hold nothing from the earlier presses.
  base::log::Capture capture("error");
  p.at(f, 4, 0, TextFieldPress{0});
  EXPECT_TRUE(capture.contains("kestrune_core::display_object::edit_text", base::log::Level::Error,
                               "Couldn't execute URL \"asfunction:bad\": A script has thrown a custom error."));
  // Drops the error from "bad", as otherwise the check for an empty log would fail for the wrong
  // reason.
  capture.clear();
  p.at(f, 6, 0, TextFieldPress{0});
  EXPECT_TRUE(capture.records().empty()) << "a name that finds nothing calls nothing";
  EXPECT_TRUE(p.navigation->navigations.empty());
}

TEST(EditTextEventsTest, OtherLinksGoToTheNavigatorAndAvm1FieldsIgnoreEventLinks) {
  FieldPlayer p;
  // The links cover the indexes 0 to 1, 2 to 3 and 4 to 5, and "plain" starts at 6. Four presses
  // give two navigations: the event link is ignored and index 7 has no link.
  const EditText f = p.place(
      "<a href=\"ASFUNCTION:go\">ab</a><a href=\"event:buy\">cd</a><a href=\"http://x.example/\" "
      "target=\"_BLANK\">ef</a>plain",
      EditTextFlag::HTML | EditTextFlag::NO_SELECT);
  p.at(f, 0, 0, TextFieldPress{0});
  p.at(f, 2, 0, TextFieldPress{0});
  p.at(f, 5, 0, TextFieldPress{0});
  p.at(f, 7, 0, TextFieldPress{0});
  const auto& seen = p.navigation->navigations;
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].url, "ASFUNCTION:go") << "prefixes are case-sensitive";
  EXPECT_EQ(seen[1].url, "http://x.example/");
  // The target comes out in lower case, although the link spells it "_BLANK".
  EXPECT_EQ(seen[1].target, "_blank");
  // A link is opened without sending any script variables along.
  EXPECT_FALSE(seen[1].variables);
  EXPECT_FALSE(f.data().last_click) << "links are followed in fields that cannot be selected";
}

TEST(EditTextEventsTest, TheWheelScrollsByLinesOrPixelsAndAlwaysTellsListeners) {
  FieldPlayer p;
  const EditText f = p.place("1\r2\r3\r4\r5\r6\r7\r8\r9\r10", EditTextFlag::MULTILINE);
  // The handler sits on the field itself, which hears its own broadcasts without being added as a
  // listener.
  p.run(Code()
            .push_str("tf")
            .op(Op::GetVariable)
            .push_str("onScroller")
            .define_function("", {"t"}, Code().push_str("scrolled").op(Op::Trace))
            .op(Op::SetMember));
  for (const TextFieldWheel turn : {TextFieldWheel{3.0, false}, TextFieldWheel{300.0, true}}) {
    p.with_context([&](UpdateContext& c) { f.set_scroll(c.mc, 5); });
    EXPECT_TRUE(p.at(f, 0, 0, turn));
    EXPECT_EQ(f.data().scroll, 2u);
    EXPECT_EQ(p.take_traces(), std::vector<std::string>{"scrolled"});
  }
  p.with_context([&](UpdateContext& c) { f.set_scroll(c.mc, 1); });
  // The result tells whether the scroll position changed, not whether listeners were told: the
  // broadcast is still sent at the top.
  EXPECT_FALSE(p.at(f, 0, 0, TextFieldWheel{3.0, false})) << "already at the top";
  EXPECT_EQ(p.take_traces(), std::vector<std::string>{"scrolled"});
  // With the wheel disabled the event stops early: no scrolling and no broadcast.
  p.with_context([&](UpdateContext& c) { f.data_mut(c.mc).mouse_wheel_enabled = false; });
  EXPECT_FALSE(p.at(f, 0, 0, TextFieldWheel{-3.0, false}));
  EXPECT_EQ(f.data().scroll, 1u);
  EXPECT_TRUE(p.take_traces().empty());
}

TEST(EditTextEventsTest, FocusTellsTheHostAndAvm1FieldsSelectAllThenDropTheSelection) {
  FieldPlayer p;
  const EditText f = p.place("hello", EditTextFlag::PASSWORD);
  p.with_context([&](UpdateContext& c) {
    // 200 twips are 10 pixels, at 20 twips to the pixel. The non-zero offset shows that the
    // notification gives the field's position in pixels.
    display_object::set_x(c.mc, f.as_display_object(), swf::Twips(200));
    edit_text_player::on_focus_changed(c, f, true);
    // Selecting all is a separate step from the focus change, so the test makes both calls itself.
    edit_text_player::select_all_on_focus(c, f.as_display_object());
  });
  ASSERT_EQ(p.notifications->size(), 1u);
  EXPECT_EQ(std::get<TextInputWanted>(p.notifications->front()),
            (TextInputWanted{.password = true, .x = 10.0, .y = 0.0, .width = 100.0, .height = 20.0}));
  EXPECT_EQ(selected(f), (Range{0, 5}));
  // Losing focus drops the selection altogether, so check that there is none instead of calling
  // selected.
  p.with_context([&](UpdateContext& c) { edit_text_player::on_focus_changed(c, f, false); });
  EXPECT_FALSE(f.data().selection);
  ASSERT_EQ(p.notifications->size(), 2u);
  EXPECT_TRUE(std::holds_alternative<TextInputEnded>(p.notifications->back()));
}

// The field is made from an ActionScript 3 movie and never placed, since the movie it belongs to
// is what decides the behaviour here.
TEST(EditTextEventsTest, As3FieldsKeepTheirCaretOnFocus) {
  FieldPlayer p;
  p.with_context([&](UpdateContext& c) {
    html::LayoutContext layout = edit_text_player::layout_context(c);
    const EditText f = EditText::from_swf_tag(layout, test::header_movie(10, true), test::field_tag(0, "hello"));
    // The caret starts after the last of the five characters. Selecting all would give 0 to 5, so
    // an unchanged (5, 5) shows that nothing was selected.
    ASSERT_EQ(f.data().selection->from, 5u);
    edit_text_player::select_all_on_focus(c, f.as_display_object());
    EXPECT_EQ(selected(f), (Range{5, 5}));
    edit_text_player::on_focus_changed(c, f, false);
    EXPECT_EQ(selected(f), (Range{5, 5})) << "losing focus keeps it too";
  });
}

TEST(EditTextEventsTest, AFailedNotificationIsLogged) {
  FieldPlayer p(true);
  const EditText f = p.place("x");
  base::log::Capture capture("error");
  // The failure ends in the log: the focus change itself returns normally and the host's message
  // is kept in the logged text.
  p.with_context([&](UpdateContext& c) { edit_text_player::on_focus_changed(c, f, true); });
  EXPECT_TRUE(capture.contains("kestrune_core::context", base::log::Level::Error,
                               "Failed to send player notification: host gone"));
}

}  // namespace
}  // namespace kestrune
