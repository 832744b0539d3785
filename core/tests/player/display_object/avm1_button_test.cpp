// AVM1 buttons in assembled movies, driven through the mouse update: their
// states, condition actions, methods and sounds; and the real movie whose
// buttons move its panels.
#include <gtest/gtest.h>

#include <filesystem>

#include "assembled_player.hpp"
#include "base/log.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/object.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/interactive.hpp"
#include "core/library/movie_library.hpp"

namespace kestrune {
namespace {

using test::AssembledPlayer;
using test::RecordingSounds;
using test::SoundEvents;
using test::slot_of;

// Button 10 at (10, 10): red when up, blue (moved 5 px right) when over or
// down, hit through the green square; each action traces its name.
std::string button_movie(int version, std::string_view extra = "") {
  // The placeholders take the version, the shared square shapes and the caller's extra tags. The
  // extra text stands after the button's definition and before its placement. The rollover action
  // carries a key code on purpose, for the test that follows.
  return fmt::format(R"(movie version={} width=200 height=200
{}
button 10
  record 1 states=up depth=1
  record 2 states=over,down depth=1 x=5 color=1,1,1,0.5
  record 3 states=hit depth=2
  action press
    Push "press"
    Trace
  action release
    Push "release"
    Trace
  action rollover key=66
    Push "rollover"
    Trace
  action key=65
    Push "key A"
    Trace
{}
place 10 depth=1 name="b" x=10 y=10
showframe
)",
                     version, test::kSquares, extra);
}

TEST(Avm1Button, RollOverPressAndReleaseShowTheirStatesAndRunTheirActions) {
  AssembledPlayer p(test::assemble(button_movie(6)));
  p.step();
  const DisplayObject b = p.child("b");
  // shown_at gives the character shown at a depth of the button, or 0 when the depth is empty.
  EXPECT_EQ(p.shown_at(b, 1), 1);
  EXPECT_EQ(p.shown_at(b, 2), 0) << "the hit area is no child";

  // The point (30, 30) lies inside the hit square of the button placed at (10, 10). The later
  // (150, 150) lies outside it.
  p.mouse(30, 30);
  EXPECT_EQ(p.state(b), ButtonState::Over);
  EXPECT_EQ(p.shown_at(b, 1), 2);
  EXPECT_EQ(p.traces(), (std::vector<std::string>{"rollover"})) << "a transition action with a key code still matches";

  // The child of the Over state is kept for comparison with the child found at the same depth once
  // the button is down.
  const DisplayObject over_child = p.with([&](UpdateContext&) { return *b.get().children->child_at_depth(1); });
  // A script moves the child; the next state puts it back where its record says.
  p.with([&](UpdateContext& context) { display_object::set_x(context.mc, over_child, swf::Twips(0)); });
  p.press(30, 30);
  EXPECT_EQ(p.state(b), ButtonState::Down);
  p.with([&](UpdateContext&) {
    const DisplayObject down_child = *b.get().children->child_at_depth(1);
    EXPECT_TRUE(down_child == over_child) << "the same depth and character keep their child";
    // The record says x=5 pixels, which is 5 * 20 = 100 twips. The script had set 0, so this value
    // can only come from applying the record again.
    EXPECT_EQ(down_child.get().base.matrix.tx, swf::Twips(100));
    // The record's alpha of 0.5 is held as fixed point with 8 fraction bits: 0.5 * 256 = 128.
    EXPECT_EQ(down_child.get().base.color_transform.a_multiply.raw, 128);
  });
  // traces() hands over what was traced since it was last called, so "rollover" does not appear
  // again here.
  EXPECT_EQ(p.traces(), (std::vector<std::string>{"press"}));

  p.release(30, 30);
  EXPECT_EQ(p.state(b), ButtonState::Over);
  EXPECT_EQ(p.traces(), (std::vector<std::string>{"release"}));

  p.mouse(150, 150);
  EXPECT_EQ(p.state(b), ButtonState::Up);
  EXPECT_EQ(p.shown_at(b, 1), 1);
}

// Placed, a button has its script object at once, before any script or
// event has asked for it.
TEST(Avm1Button, ItsScriptObjectIsMadeWhenItIsPlaced) {
  AssembledPlayer p(test::assemble(button_movie(6)));
  p.step();
  const DisplayObject b = p.child("b");
  // An assertion, because the last line dereferences the optional.
  ASSERT_TRUE(b.get().avm1_object);
  EXPECT_TRUE(b.get().has_avm1_object);
  // The link has to work both ways: the button knows its script object, and that object leads back
  // to the same button.
  EXPECT_EQ(avm1::Object::from_handle(*b.get().avm1_object).as_display_object(), avm1::handle_of(b));
}

TEST(Avm1Button, KeyPressActionsRunOnlyForTheirKeyCode) {
  AssembledPlayer p(test::assemble(button_movie(6)));
  p.step();
  const DisplayObject b = p.child("b");
  // Sends the key press straight to the button's event handling and returns whether it was
  // handled, so neither focus nor the mouse plays a part.
  const auto press_key = [&](std::uint8_t code) {
    return p.on_display([&](DisplayContext& display) {
      return interactive::handle_clip_event(display, *InteractiveObject::from(b), ClipEvent::key_press(code));
    });
  };
  EXPECT_TRUE(press_key(65));
  EXPECT_EQ(p.traces(), (std::vector<std::string>{"key A"}));
  // No action has the code 67, so the event is reported as unhandled and nothing is traced.
  EXPECT_FALSE(press_key(67));
  EXPECT_TRUE(p.traces().empty());
  EXPECT_EQ(p.state(b), ButtonState::Up) << "a key press changes no state";
}

TEST(Avm1Button, SwfFiveCallsNoMethodWhileTheConditionActionsRun) {
  // The script gives the button an onPress method.
  constexpr std::string_view script = R"(
doaction
  Push "b"
  GetVariable
  Push "onPress"
  DefineFunction "" ()
    Push "onPress"
    Trace
  SetMember
)";
  struct Case {
    int version;
    std::vector<std::string> traces;
  };
  // The button has both a press action and an onPress method. Version 5 runs the action alone;
  // version 6 runs the action first and then the method.
  for (const Case& c : {Case{5, {"press"}}, Case{6, {"press", "onPress"}}}) {
    AssembledPlayer p(test::assemble(button_movie(c.version, script)));
    p.step();
    p.mouse(30, 30);
    // Throws away the "rollover" trace, so that the comparison below sees the press alone.
    p.traces();
    p.press(30, 30);
    EXPECT_EQ(p.traces(), c.traces) << "SWF " << c.version;
  }
}

TEST(Avm1Button, ADisabledButtonKeepsOnlyTheStatesThatLeadToOver) {
  AssembledPlayer p(test::assemble(button_movie(6)));
  p.step();
  const DisplayObject b = p.child("b");
  struct Case {
    ClipEventKind event;
    ButtonState before;
    ButtonState after;
  };
  // RollOver, Release, DragOut and KeyDown leave the state as it was, while the other five events
  // drop the button to Up. No case starts from Up, so a state that is kept can be told from one
  // that was dropped.
  const Case cases[] = {
      {ClipEventKind::RollOver, ButtonState::Down, ButtonState::Down},
      {ClipEventKind::Release, ButtonState::Down, ButtonState::Down},
      {ClipEventKind::DragOut, ButtonState::Down, ButtonState::Down},
      {ClipEventKind::KeyDown, ButtonState::Over, ButtonState::Over},
      {ClipEventKind::KeyUp, ButtonState::Down, ButtonState::Up},
      {ClipEventKind::RollOut, ButtonState::Over, ButtonState::Up},
      {ClipEventKind::Press, ButtonState::Over, ButtonState::Up},
      {ClipEventKind::DragOver, ButtonState::Over, ButtonState::Up},
      {ClipEventKind::ReleaseOutside, ButtonState::Down, ButtonState::Up},
  };
  for (const Case& c : cases) {
    const bool handled = p.on_display([&](DisplayContext& display) {
      const Avm1Button button = Avm1Button::expect(b);
      // All cases share one button, so the starting state is set anew each time. Both this and the
      // enabled flag have to be in place before the event is sent.
      button.set_state(display, c.before);
      display.hooks.write_avm1_boolean(display, b, "enabled", false);
      return button.handle_clip_event(display, c.event);
    });
    // The event counts as unhandled even in the cases where it changed the state.
    EXPECT_FALSE(handled);
    EXPECT_EQ(p.state(b), c.after) << clip_event_info(c.event).name;
  }
  EXPECT_TRUE(p.traces().empty()) << "a disabled button runs no actions";
}

TEST(Avm1Button, ADisabledButtonIsRolledOverAgainOnceEnabled) {
  AssembledPlayer p(test::assemble(button_movie(6)));
  p.step();
  const DisplayObject b = p.child("b");
  p.on_display([&](DisplayContext& display) { display.hooks.write_avm1_boolean(display, b, "enabled", false); });
  p.mouse(30, 30);
  // Being dropped from hover is what makes the second roll over possible. If the disabled button
  // stayed hovered, enabling it would give the next mouse update nothing new to report.
  EXPECT_FALSE(p.with([](UpdateContext& context) { return context.display.mouse.hovered.has_value(); }))
      << "dropped from hover";
  EXPECT_EQ(p.state(b), ButtonState::Up);
  p.on_display([&](DisplayContext& display) { display.hooks.write_avm1_boolean(display, b, "enabled", true); });
  // One pixel further and still on the button. Enabling it does not change the state by itself;
  // the mouse update does.
  p.mouse(31, 30);
  EXPECT_EQ(p.state(b), ButtonState::Over);
  EXPECT_EQ(p.traces(), (std::vector<std::string>{"rollover"}));
}

TEST(Avm1Button, ACxformChangesTheFirstRecordsOnly) {
  struct Case {
    std::string_view cxform;
    std::vector<std::int16_t> red_adds;  // of the three records
  };
  // The first line has one transform for three records, so only record 1 changes and the others
  // keep 0. The second has four transforms, and the fourth, which adds 4, finds no record.
  const Case cases[] = {
      {"buttoncxform 10 1,1,1,1,10,0,0,0", {10, 0, 0}},
      {"buttoncxform 10 1,1,1,1,1,0,0,0 1,1,1,1,2,0,0,0 1,1,1,1,3,0,0,0 1,1,1,1,4,0,0,0", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    AssembledPlayer p(test::assemble(fmt::format(R"(movie version=6
{}
button 10 version=1
  record 1 states=up depth=1
  record 2 states=over depth=2
  record 3 states=hit depth=3
{}
place 10 depth=1 name="b"
showframe
)",
                                                 test::kSquares, c.cxform)));
    p.step();
    const DisplayObject b = p.child("b");
    std::vector<std::int16_t> adds;
    // Reads the records of the button's definition, not its children, so the over and hit records
    // can be checked while the button is up.
    p.with([&](UpdateContext&) {
      for (const Avm1ButtonRecord& record : Avm1Button::expect(b).data()->records)
        adds.push_back(record.color_transform.r_add);
    });
    EXPECT_EQ(adds, c.red_adds) << c.cxform;
  }
}

TEST(Avm1Button, ARecordOfItsOwnCharacterOrOfASpriteHoldingItEndsWithTheLog) {
  base::log::Capture log("error");
  // Button 10 lists itself as its Up record. The child cannot be made, so depth 1 stays empty and
  // the error is logged, but the step still completes.
  AssembledPlayer self(test::assemble(fmt::format(R"(movie version=6
{}
button 10
  record 10 states=up depth=1
  record 10 states=hit depth=2
place 10 depth=1 name="b"
showframe
)",
                                                  test::kSquares)));
  self.step();
  EXPECT_EQ(self.shown_at(self.child("b"), 1), 0);
  EXPECT_TRUE(log.contains("kestrune_core::display_object::avm1_button", base::log::Level::Error,
                           "Button ID 10: could not instantiate child ID 10"));

  // Starts the second half with an empty log, so the check below sees the nested movie's messages
  // alone.
  log.clear();
  // Here the loop goes through a sprite: button 10 shows sprite 11, whose timeline places button
  // 10 again. The limit on nested timelines ends it, with a log entry in place of endless
  // recursion.
  AssembledPlayer nested(test::assemble(fmt::format(R"(movie version=6
{}
sprite 11
  place 10 depth=1
  showframe
button 10
  record 11 states=up depth=1
  record 3 states=hit depth=2
place 10 depth=1 name="b"
showframe
)",
                                                    test::kSquares)));
  nested.step();
  EXPECT_TRUE(log.contains("kestrune_core::display_object::avm1_button", base::log::Level::Error,
                           "timelines nested deeper than"));
}

// Button 10 at (10, 10) with the sounds 20 to 23 and `sounds` as its
// DefineButtonSound line, over the recording audio backend.
AssembledPlayer sound_player(std::string_view sounds, std::shared_ptr<SoundEvents> log) {
  // The sound line stands after the definitions of the sounds and the button it refers to. The log
  // is shared between the test and the backend, which the player owns, so the test can read the
  // events while the player runs.
  return AssembledPlayer(test::assemble(fmt::format(R"(movie version=6
{}
sound 20
sound 21
sound 22
sound 23
button 10
  record 1 states=up depth=1
  record 3 states=hit depth=2
{}
place 10 depth=1 name="b" x=10 y=10
showframe
)",
                                                    test::kSquares, sounds)),
                         [&](PlayerBuilder& b) { b.with_audio(std::make_unique<RecordingSounds>(log)); });
}

TEST(Avm1Button, EachTransitionPlaysItsSound) {
  auto log = std::make_shared<SoundEvents>();
  AssembledPlayer p = sound_player("buttonsound 10 overtoup=20 uptoover=21 overtodown=22 downtoover=23", log);
  p.step();
  p.mouse(30, 30);
  p.press(30, 30);
  p.release(30, 30);
  p.mouse(150, 150);
  // The order follows the mouse: up to over starts 21, over to down 22, down to over 23 and over
  // to up 20.
  EXPECT_EQ(log->events, (std::vector<std::string>{"start " + slot_of(p, 21), "start " + slot_of(p, 22),
                                                   "start " + slot_of(p, 23), "start " + slot_of(p, 20)}));
}

TEST(Avm1Button, AStartSoundPlaysOnceAndAStopSoundEndsEveryInstance) {
  auto log = std::make_shared<SoundEvents>();
  // Sound 22 is tied to two transitions, started on press and stopped when the pointer leaves. A
  // release has no sound in this movie.
  AssembledPlayer p = sound_player("buttonsound 10 uptoover=20 overtodown=22:start overtoup=22:stop", log);
  p.step();
  p.mouse(30, 30);
  p.press(30, 30);
  p.release(30, 30);
  // The second press meets sound 22 still playing, so its start is skipped and the log below holds
  // one start of it.
  p.press(30, 30);
  p.release(30, 30);
  p.mouse(150, 150);
  const std::string ding = slot_of(p, 20), loop = slot_of(p, 22);
  EXPECT_EQ(log->events, (std::vector<std::string>{"start " + ding, "start " + loop, "stop " + loop}));
}

// Panel 2's button moves the text and panel 1's button, and traces.
TEST(Avm1Button, TheSlashSyntaxMovieRunsItsButtonActionsOnARelease) {
  base::log::Capture log("error");
  const auto movie = test::load_movie(test::real_fixtures / "as2_slash_syntax/slash_syntax.swf");
  ASSERT_TRUE(movie);
  AssembledPlayer p(movie);
  p.step();
  // Measures in global twips, so a move shows whether it was applied to the object itself or to
  // one of its parents.
  const auto x_of = [&](DisplayObject object) {
    return p.with([&](UpdateContext&) { return display_object::local_to_global_matrix(object).tx.value; });
  };
  const DisplayObject text = p.child("myTxt");
  const DisplayObject panel1 = p.child("panel1");
  const DisplayObject panel1_button = p.with([&](UpdateContext&) {
    return *panel1.get().children->child_by_name(wstr::WStr::from_latin1("but"), true);
  });
  const DisplayObject panel2 = p.child("panel2");
  const DisplayObject panel2_button = p.with([&](UpdateContext&) {
    return *panel2.get().children->child_by_name(wstr::WStr::from_latin1("but"), true);
  });
  p.with([&](UpdateContext&) {
    for (const DisplayObject& b : {panel1_button, panel2_button})
      EXPECT_EQ(b.get().children->num_children(), 1u) << "the Up state's ellipse is drawn in both panels";
  });
  // Taken before the click, so the checks below compare distances moved and do not depend on where
  // the movie placed things.
  const std::int32_t text_x = x_of(text), button_x = x_of(panel1_button);
  // The middle of panel 2's ellipse.
  p.mouse(263, 342);
  p.press(263, 342);
  p.release(263, 342);
  EXPECT_EQ(p.traces(), (std::vector<std::string>{"A", "B"}));
  p.with([&](UpdateContext&) { EXPECT_EQ(EditText::expect(text).text().to_utf8_lossy().into_string(), "hello"); });
  // Positions are in twips, 20 to a pixel: the text moved 100 pixels and panel 1's button 20.
  EXPECT_EQ(x_of(text) - text_x, 100 * 20);
  EXPECT_EQ(x_of(panel1_button) - button_x, 20 * 20);
  // The paths in the button's actions must resolve without an error; a failed lookup that is
  // merely logged would be caught here.
  EXPECT_TRUE(log.records().empty());
}

TEST(Avm1Button, TheAs2MovieButtonsReachOverAndDownWithoutErrors) {
  const auto movie = test::load_movie(test::real_fixtures / "as2/as2.swf");
  ASSERT_TRUE(movie);
  AssembledPlayer p(movie);
  p.step();
  std::vector<DisplayObject> buttons;
  p.with([&](UpdateContext& context) {
    // Walks the whole display tree from the stage with an explicit stack, so buttons nested inside
    // clips are found as well.
    std::vector<DisplayObject> pending{*context.display_stage};
    while (!pending.empty()) {
      const DisplayObject at = pending.back();
      pending.pop_back();
      if (at.kind == DisplayObjectKind::Avm1Button) buttons.push_back(at);
      if (at.get().children)
        for (const DisplayObject& child : at.get().children->snapshot()) pending.push_back(child);
    }
  });
  // Guards against an empty pass: with no buttons found, the loop below would check nothing and
  // the test would still succeed.
  ASSERT_FALSE(buttons.empty());
  // The movie itself places a font as a display object once a frame, which
  // is logged; the buttons' own handling logs nothing.
  base::log::Capture log("error");
  for (const DisplayObject& b : buttons) {
    p.on_display([&](DisplayContext& display) {
      const Avm1Button button = Avm1Button::expect(b);
      // The events go straight to the button, so no coordinates or hit test are needed. The
      // release and roll out at the end take the button back out of Down before the next one is
      // tried.
      button.handle_clip_event(display, ClipEventKind::RollOver);
      EXPECT_EQ(button.state(), ButtonState::Over);
      button.handle_clip_event(display, ClipEventKind::Press);
      EXPECT_EQ(button.state(), ButtonState::Down);
      button.handle_clip_event(display, ClipEventKind::Release);
      button.handle_clip_event(display, ClipEventKind::RollOut);
    });
  }
  // GoogleTest evaluates the streamed message only when the check fails, so front() is not called
  // on an empty list.
  EXPECT_TRUE(log.records().empty()) << log.records().front().message;
}

}  // namespace
}  // namespace kestrune
