// AVM1 text fields in a real player: binding to variables when placed, the
// text written out on typing and read back on assignment, the unbound list,
// and the broadcaster every field is of itself.
#include <gtest/gtest.h>

#include "../../avm1/harness.hpp"
#include "core/avm1/display_list_host.hpp"
#include "core/avm1/display/edit_text_binding.hpp"
#include "core/player/wiring/avm1_context.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/wiring/display_hooks.hpp"
#include "core/player/builder.hpp"
#include "core/player/player.hpp"
#include "core/player/wiring/edit_text.hpp"
#include "../../display_object/edit_text/field_fixture.hpp"
#include "player_fixture.hpp"

namespace kestrune {
namespace {

using avm1::testing::Code;
using Op = swf::avm1::ActionCode;
using swf::EditTextFlag;

// Drives AVM1 text fields through a player built over a one-frame movie. A test places fields
// inside a with_context callback, runs small scripts on the root with run, then checks the outcome
// from both sides: field text and bound_to in C++, and variables through trace, whose output
// gathers in the shared log. A script sees only what was placed or assigned before it, so the
// order of these steps is part of each case. The later tests call the typing and variable-changing
// functions directly, so that a single write can be checked on its own.
struct BindingPlayer {
  std::shared_ptr<avm1::testing::CountingClock> clock = std::make_shared<avm1::testing::CountingClock>();
  // The log backend is moved into the player, so the test keeps its own share of the log to read
  // the traces from.
  std::shared_ptr<testing::BackendLog> log = std::make_shared<testing::BackendLog>();
  // Declared after the clock and the log, so it is destroyed before them.
  PlayerHandle handle;
  // One number for the movie, the compiled scripts and the activation made by hand below, so that
  // all of them run under the same version's rules.
  static constexpr std::uint8_t VERSION = 8;

  BindingPlayer() {
    PlayerBuilder builder;
    builder.with_clock(*clock)
        .with_log(std::make_unique<testing::RecordingLogBackend>(log))
        .with_movie(testing::one_frame_movie(12.0, VERSION));
    handle = builder.build();
  }

  // The player stays locked until f returns. run and trace take the lock again, so call them after
  // the callback and not from inside it.
  template <class F>
  void with_context(F&& f) {
    lock_player_or_die(*handle)->with_context([&](UpdateContext& context) { f(context); });
  }
  // The movie's root clip is the stage's child at depth 0. The result is dereferenced unchecked,
  // so the movie must already be on the stage.
  static DisplayObject root(UpdateContext& context) {
    return *context.display_stage->get().children->child_at_depth(0);
  }

  // Runs the code on the root at the end of a frame.
  void run(const Code& code) {
    with_context([&](UpdateContext& context) {
      DisplayContext display = display_object::display_context(context);
      // Queuing alone runs nothing: the script waits in the action queue until the run_frame call
      // below.
      context.hooks.display.queue_avm1_action(display, root(context), code.slice(VERSION));
    });
    // Locks anew, after with_context has let go of its own lock.
    lock_player_or_die(*handle)->run_frame();
  }
  // Takes the name or path of a variable, not its value: GetVariable looks it up from the root
  // when the frame runs, so both "a" and "obj.v" work.
  void trace(std::string_view expression_variable) {
    run(Code().push_str(expression_variable).op(Op::GetVariable).op(Op::Trace));
  }
  // Empties the log as it reads it, so each expectation sees just the traces made since the last
  // call.
  std::vector<std::string> take_traces() { return std::exchange(log->traces, {}); }
};

// A field named `name` with a variable and initial text, placed at `depth`
// of `parent` as the timeline places one.
DisplayObject place_field(UpdateContext& context, DisplayObject parent, std::string_view name,
                          std::string_view variable, std::string_view text, std::int32_t depth,
                          std::uint16_t flags = 0) {
  html::LayoutContext layout = edit_text_player::layout_context(context);
  swf::DefineEditText tag = test::field_tag(flags, text);
  // No font is registered for these fields, so they must not ask for embedded glyph outlines.
  tag.flags &= ~EditTextFlag::USE_OUTLINES;
  // An empty name makes a field without a binding, which some tests use as a mere bystander.
  tag.variable_name = swf::SwfStr::from_view(variable);
  const EditText prototype = EditText::from_swf_tag(layout, parent.get().movie, tag);
  const DisplayObject field = prototype.instantiate(context.mc);
  ::kestrune::display_object::set_name(context.mc, field, wstr::WString::from_utf8_parts(name));
  DisplayContext display = display_object::display_context(context);
  display_object::replace_at_depth(display, parent, field, depth);
  // Set-up comes last, when the field already has its name, parent and depth, so that whatever
  // looks up paths during it finds the field in its final place.
  display_object::post_instantiation(display, field);
  return field;
}

std::string text_of(DisplayObject field) { return EditText::expect(field).text().to_utf8_lossy().into_string(); }

// The field is given the absolute path "_root.a", while the script reads plain "a": both name the
// same variable, because scripts here run on the root.
TEST(EditTextBindingTest, AFieldSetsAMissingVariableToItsText) {
  BindingPlayer p;
  p.with_context([](UpdateContext& c) { place_field(c, BindingPlayer::root(c), "tf", "_root.a", "hi", 1); });
  p.trace("a");
  EXPECT_EQ(p.take_traces(), std::vector<std::string>{"hi"});
}

TEST(EditTextBindingTest, AnExistingVariableGivesTheFieldItsText) {
  BindingPlayer p;
  // The variable must exist before the field is placed, otherwise the field would write its own
  // "hi" into it.
  p.run(Code().push_str("a").push_int(5).op(Op::SetVariable));
  std::optional<DisplayObject> field;
  p.with_context([&](UpdateContext& c) { field = place_field(c, BindingPlayer::root(c), "tf", "_root.a", "hi", 1); });
  // The number 5 arrives as the string "5", and the initial text "hi" is dropped.
  p.with_context([&](UpdateContext&) { EXPECT_EQ(text_of(*field), "5"); });
  // Assignments reach the field.
  p.run(Code().push_str("a").push_str("later").op(Op::SetVariable));
  p.with_context([&](UpdateContext&) { EXPECT_EQ(text_of(*field), "later"); });
}

TEST(EditTextBindingTest, APlainObjectsPropertyNeverBindsButIsRetriedUntilItLeaves) {
  BindingPlayer p;
  // NewObject takes the constructor's name from the top of the stack and the argument count, here
  // 0, beneath it. "obj" stays at the bottom as the name for SetVariable.
  p.run(Code().push_str("obj").push_int(0).push_str("Object").op(Op::NewObject).op(Op::SetVariable));
  std::optional<DisplayObject> waiting;
  p.with_context([&](UpdateContext& c) {
    waiting = place_field(c, BindingPlayer::root(c), "tf", "obj.v", "text", 1);
    EXPECT_FALSE(waiting->get().bound_to);
    // A binding needs a display object to hold on to. The path leads to a plain object, so the
    // field is put on the list to be tried again.
    EXPECT_EQ(c.display.unbound_text_fields, std::vector<DisplayObject>{*waiting});
  });
  // The initial text went to the property all the same.
  p.trace("obj.v");
  EXPECT_EQ(p.take_traces(), std::vector<std::string>{"text"});
  // "obj" becomes a field's object: the next field's set-up retries the waiting one.
  p.with_context([&](UpdateContext& c) {
    // This field has no variable and so never waits itself. Its set-up does retry "tf", but "obj"
    // is still a plain object and the list stays as it was.
    place_field(c, BindingPlayer::root(c), "other", "", "", 2);
    EXPECT_EQ(c.display.unbound_text_fields, std::vector<DisplayObject>{*waiting});
  });
  // From here on "obj.v" leads to the field "other", a display object, though nothing retries the
  // binding until another field is set up.
  p.run(Code().push_str("obj").push_str("other").op(Op::GetVariable).op(Op::SetVariable));
  p.with_context([&](UpdateContext& c) {
    place_field(c, BindingPlayer::root(c), "third", "", "", 3);
    EXPECT_TRUE(c.display.unbound_text_fields.empty());
    EXPECT_TRUE(waiting->get().bound_to);
  });
  // "text" was written to the old plain object when the field was placed. The variable on "other"
  // was never assigned, so it reads as undefined.
  p.trace("other.v");
  EXPECT_EQ(p.take_traces(), std::vector<std::string>{"undefined"}) << "a retry sets no initial value";
}

TEST(EditTextBindingTest, AFieldLeavingTheDisplayListLeavesTheUnboundList) {
  BindingPlayer p;
  p.with_context([&](UpdateContext& c) {
    // Nothing named "nowhere" exists, so the field has to wait. The size is asserted first because
    // an empty list after the removal would otherwise prove nothing.
    const DisplayObject field = place_field(c, BindingPlayer::root(c), "tf", "nowhere.v", "", 1);
    ASSERT_EQ(c.display.unbound_text_fields.size(), 1u);
    DisplayContext display = display_object::display_context(c);
    display_object::remove_child(display, BindingPlayer::root(c), field);
    EXPECT_TRUE(c.display.unbound_text_fields.empty());
  });
}

// Removing a clip takes away both the bound field and the clip it was bound to. Losing the clip
// must not put the field back on the waiting list, since the field is leaving as well.
TEST(EditTextBindingTest, FieldsRemovedWithTheirClipDoNotWaitAgain) {
  BindingPlayer p;
  p.with_context([&](UpdateContext& c) {
    DisplayContext display = display_object::display_context(c);
    const DisplayObject clip = MovieClip::new_empty(c.mc, BindingPlayer::root(c).get().movie).as_display_object();
    ::kestrune::display_object::set_name(c.mc, clip, wstr::WString::from_utf8_parts("box"));
    display_object::replace_at_depth(display, BindingPlayer::root(c), clip, 1);
    display_object::post_instantiation(display, clip);
    const DisplayObject field = place_field(c, clip, "tf", "v", "x", 1);
    // The relative name "v" is looked up from the field's parent, so it binds to the clip and not
    // to the root.
    ASSERT_EQ(field.get().bound_to, std::optional<DisplayObject>(clip));
    display_object::remove_child(display, BindingPlayer::root(c), clip);
    EXPECT_TRUE(c.display.unbound_text_fields.empty());
  });
}

TEST(EditTextBindingTest, AWaitingFieldBindsWhenItsClipGetsItsObject) {
  BindingPlayer p;
  std::optional<DisplayObject> waiting, clip;
  p.with_context([&](UpdateContext& c) {
    // "_root.box" does not exist yet, which is what makes this field wait.
    waiting = place_field(c, BindingPlayer::root(c), "tf", "_root.box.v", "x", 1);
    ASSERT_EQ(c.display.unbound_text_fields, std::vector<DisplayObject>{*waiting});
    DisplayContext display = display_object::display_context(c);
    clip = MovieClip::new_empty(c.mc, BindingPlayer::root(c).get().movie).as_display_object();
    ::kestrune::display_object::set_name(c.mc, *clip, wstr::WString::from_utf8_parts("box"));
    display_object::replace_at_depth(display, BindingPlayer::root(c), *clip, 2);
    // The retry is expected by the end of the clip's set-up, with no further field placed and no
    // frame run in between.
    display_object::post_instantiation(display, *clip);
    EXPECT_TRUE(c.display.unbound_text_fields.empty());
    EXPECT_EQ(waiting->get().bound_to, clip);
  });
  p.trace("box.v");
  EXPECT_EQ(p.take_traces(), std::vector<std::string>{"undefined"}) << "a retry writes no text out";
  // Proves that the late binding is a working one: an assignment by path now changes the field's
  // text.
  p.run(Code().push_str("box.v").push_str("set").op(Op::SetVariable));
  p.with_context([&](UpdateContext&) { EXPECT_EQ(text_of(*waiting), "set"); });
}

// A button holds no variables of its own, so the relative name "x" is looked up from the clip
// around the button, here the root.
TEST(EditTextBindingTest, AFieldInsideAButtonBindsToTheButtonsClip) {
  BindingPlayer p;
  std::optional<DisplayObject> field;
  p.with_context([&](UpdateContext& c) {
    DisplayContext display = display_object::display_context(c);
    const DisplayObject button = display_object::make(c.mc, DisplayObjectKind::Avm1Button,
                                                      BindingPlayer::root(c).get().movie);
    ::kestrune::display_object::set_name(c.mc, button, wstr::WString::from_utf8_parts("btn"));
    display_object::replace_at_depth(display, BindingPlayer::root(c), button, 1);
    field = place_field(c, button, "tf", "x", "in button", 1);
    EXPECT_EQ(field->get().bound_to, std::optional<DisplayObject>(BindingPlayer::root(c)));
  });
  p.trace("x");
  EXPECT_EQ(p.take_traces(), std::vector<std::string>{"in button"});
  p.run(Code().push_str("x").push_str("from root").op(Op::SetVariable));
  p.with_context([&](UpdateContext&) { EXPECT_EQ(text_of(*field), "from root"); });
}

// An HTML field hands its markup to the variable, a plain field just its characters. Both start
// out empty, so whatever the variables hold afterwards comes from the typing.
TEST(EditTextBindingTest, TypingWritesTheTextOrTheHtmlToTheVariable) {
  BindingPlayer p;
  std::optional<DisplayObject> plain, html;
  p.with_context([&](UpdateContext& c) {
    plain = place_field(c, BindingPlayer::root(c), "tf", "v", "", 1);
    html = place_field(c, BindingPlayer::root(c), "hf", "h", "", 2, EditTextFlag::HTML);
    for (DisplayObject f : {*plain, *html}) {
      const EditText field = EditText::expect(f);
      // Typing goes in at the selection, so the caret is set explicitly before the input.
      field.set_caret(c.mc, 0, {});
      edit_text_player::text_input(c, field, "typed");
    }
  });
  p.trace("v");
  p.trace("h");
  const auto traces = p.take_traces();
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0], "typed");
  // Checks just that the text sits inside tags, so the case does not depend on which attributes
  // the markup carries.
  EXPECT_NE(traces[1].find("typed</"), std::string::npos) << traces[1];
  EXPECT_EQ(traces[1].front(), '<') << traces[1];
}

TEST(EditTextBindingTest, TypingBroadcastsOnChangedToTheFieldFirst) {
  BindingPlayer p;
  std::optional<DisplayObject> field;
  p.with_context([&](UpdateContext& c) { field = place_field(c, BindingPlayer::root(c), "tf", "", "", 1); });
  // tf.onChanged = function (t) { trace("own " + (t == tf)); };
  // tf.addListener({onChanged: function () { trace("listener"); }});
  Code own_body;
  // The operands are pushed in the order of the expression: "own " waits on the stack while t and
  // tf are compared, then Add2 joins the two.
  own_body.push_str("own ")
      .push_str("t")
      .op(Op::GetVariable)
      .push_str("tf")
      .op(Op::GetVariable)
      .op(Op::Equals2)
      .op(Op::Add2)
      .op(Op::Trace);
  Code listener_body;
  listener_body.push_str("listener").op(Op::Trace);
  Code code;
  // SetMember needs the object, the member's name and the value pushed in that order.
  code.push_str("tf").op(Op::GetVariable).push_str("onChanged").define_function("", {"t"}, own_body).op(Op::SetMember);
  // InitObject builds the listener from one name and value pair and leaves it on the stack, where
  // it serves as addListener's argument in the next statement.
  code.push_str("onChanged").define_function("", {}, listener_body).push_int(1).op(Op::InitObject);
  // Pushes the argument count, the object and the method name on top of the listener. Pop then
  // discards the call's result.
  code.push_int(1).push_str("tf").op(Op::GetVariable).push_str("addListener").op(Op::CallMethod).op(Op::Pop);
  p.run(code);
  p.with_context([&](UpdateContext& c) {
    EditText::expect(*field).set_caret(c.mc, 0, {});
    edit_text_player::text_input(c, EditText::expect(*field), "x");
  });
  EXPECT_EQ(p.take_traces(), (std::vector<std::string>{"own true", "listener"}));
}

TEST(EditTextBindingTest, AFieldIsTheFirstOfItsOwnListeners) {
  BindingPlayer p;
  p.with_context([](UpdateContext& c) { place_field(c, BindingPlayer::root(c), "tf", "", "", 1); });
  // trace(tf._listeners.length); trace(tf._listeners[0] == tf);
  Code code;
  // No listener was ever added, so a length of 1 can come only from the field itself.
  code.push_str("tf._listeners").op(Op::GetVariable).push_str("length").op(Op::GetMember).op(Op::Trace);
  code.push_str("tf._listeners")
      .op(Op::GetVariable)
      .push_int(0)
      .op(Op::GetMember)
      .push_str("tf")
      .op(Op::GetVariable)
      .op(Op::Equals2)
      .op(Op::Trace);
  p.run(code);
  EXPECT_EQ(p.take_traces(), (std::vector<std::string>{"1", "true"}));
}

// Shows the order of the steps: the text goes back to the tag's "initial" before the new binding
// is made, so "b" receives "initial" and not "changed".
TEST(EditTextBindingTest, ANewVariableResetsTheTextThenBinds) {
  BindingPlayer p;
  std::optional<DisplayObject> field;
  p.with_context([&](UpdateContext& c) { field = place_field(c, BindingPlayer::root(c), "tf", "a", "initial", 1); });
  p.run(Code().push_str("a").push_str("changed").op(Op::SetVariable));
  p.with_context([&](UpdateContext& c) {
    ASSERT_EQ(text_of(*field), "changed");
    avm1::PlayerContext player(c);
    avm1::Context& cx = player.get();
    avm1::Environment& env = cx.avm1.environment(BindingPlayer::VERSION);
    // The variable is changed from C++, which needs an activation. It has the field as its base
    // clip and the global object as its this value.
    avm1::Activation activation(cx, avm1::ActivationIdentifier::root("test"), BindingPlayer::VERSION, env.global_scope,
                                cx.avm1.constant_pool(), avm1::handle_of(*field), avm1::Value(env.global()));
    const wstr::WString b = wstr::WString::from_utf8_parts("b");
    avm1::set_text_field_variable(activation, EditText::expect(*field), b.as_wstr());
    EXPECT_EQ(text_of(*field), "initial");
    EXPECT_EQ(field->get().bound_to, std::optional<DisplayObject>(BindingPlayer::root(c)));
  });
  p.trace("b");
  EXPECT_EQ(p.take_traces(), std::vector<std::string>{"initial"});
  // The old variable no longer reaches the field.
  p.run(Code().push_str("a").push_str("again").op(Op::SetVariable));
  p.with_context([&](UpdateContext&) { EXPECT_EQ(text_of(*field), "initial"); });
}

TEST(EditTextBindingTest, FieldsBoundToEachOthersVariablesStop) {
  BindingPlayer p;
  std::optional<DisplayObject> a, b;
  p.with_context([&](UpdateContext& c) {
    // The path names a field that does not exist yet, so this binding is completed only by placing
    // "a" below, whose own target "b" is already there.
    b = place_field(c, BindingPlayer::root(c), "b", "_root.a.v", "from b", 1);  // waits for "a"
    a = place_field(c, BindingPlayer::root(c), "a", "_root.b.v", "from a", 2);
    ASSERT_TRUE(a->get().bound_to);
    ASSERT_TRUE(b->get().bound_to);
    const EditText field = EditText::expect(*a);
    field.set_caret(c.mc, 0, {});
    // Inserted at caret 0, so "typed " goes in front of "from a". The text is written to the
    // variable v on "b", which is not the text that "b" shows.
    edit_text_player::text_input(c, field, "typed ");
    EXPECT_EQ(text_of(*a), "typed from a");
    EXPECT_EQ(text_of(*b), "from b");
    // The flag marks a write in progress. Left set, it would keep the field from writing its
    // variable on later input.
    EXPECT_FALSE(field.data().has(kestrune::EditTextFlag::FIRING_VARIABLE_BINDING));
  });
  p.trace("b.v");
  EXPECT_EQ(p.take_traces(), std::vector<std::string>{"typed from a"});
}

TEST(EditTextBindingTest, AFieldAlreadyWritingItsVariableDoesNotWriteAgain) {
  BindingPlayer p;
  std::optional<DisplayObject> field;
  p.with_context([&](UpdateContext& c) { field = place_field(c, BindingPlayer::root(c), "tf", "v", "x", 1); });
  // The assignment reaches the bound field too, so its text is now the three characters "old".
  p.run(Code().push_str("v").push_str("old").op(Op::SetVariable));
  p.with_context([&](UpdateContext& c) {
    const EditText f = EditText::expect(*field);
    // Set by hand to stand for a write already under way, the state in which a nested write must
    // be skipped.
    f.data_mut(c.mc).flags |= kestrune::EditTextFlag::FIRING_VARIABLE_BINDING;
    // Position 3 is the end of "old", so the typed character gives "old!".
    f.set_caret(c.mc, 3, {});
    edit_text_player::text_input(c, f, "!");
    EXPECT_EQ(text_of(*field), "old!");
  });
  // The text changed but the variable did not: the guard stops the write to the variable, not the
  // edit.
  p.trace("v");
  EXPECT_EQ(p.take_traces(), std::vector<std::string>{"old"});
}

}  // namespace
}  // namespace kestrune
