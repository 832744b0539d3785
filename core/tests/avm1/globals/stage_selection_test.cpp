/*
 * Exercises the script objects Stage and Selection against a fake host. Script assignments and
 * calls go in through an Activation, and the tests read either the host's fields or the value a
 * script would get back. Several tests also set host state directly, such as a forced scale mode,
 * a refused fullscreen or a focused field, to reach branches that scripts cannot switch on
 * themselves. The host must be connected to the player before any script runs.
 */
#include <gtest/gtest.h>

#include "system_fakes.hpp"
#include "calls.hpp"

namespace kestrune::avm1 {
namespace stage_selection_test {

using namespace testing;
using kestrune::testing::FakeSystemHost;

// Goes through the ordinary property write, so the native setters run. A failed ASSERT here ends
// only this helper, and the calling test carries on.
void assign(Activation& act, Value object, std::string_view name, Value value) {
  ASSERT_TRUE(object.as_object_unchecked().set(act, interned(act.context(), name), value).has_value());
}

TEST(StageObject, AlignScaleModeAndSize) {
  Harness h;
  FakeSystemHost host;
  h.player.system_host = &host;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value stage = global(act, "Stage");
    // Letters are matched in either case and unknown ones are skipped, so "rbx" sets just two
    // flags, 2 | 8 = 10. Reading back builds the text from the flags, in capitals.
    assign(act, stage, "align", s(act, "rbx"));
    EXPECT_EQ(host.stage.align, 2 | 8);
    EXPECT_EQ(show(act, get(act, stage, "align")), "'RB'");
    // Modes match without regard to case and read back in their fixed spelling. An unknown name
    // selects showAll and does not keep the previous noScale.
    assign(act, stage, "scaleMode", s(act, "NOSCALE"));
    EXPECT_EQ(show(act, get(act, stage, "scaleMode")), "'noScale'");
    assign(act, stage, "scaleMode", s(act, "whatever"));
    EXPECT_EQ(show(act, get(act, stage, "scaleMode")), "'showAll'");
    // While the host forces the scale mode, a script write is accepted but has no effect, so a
    // valid exactFit still reads showAll.
    host.stage.forced_scale_mode = true;
    assign(act, stage, "scaleMode", s(act, "exactFit"));
    EXPECT_EQ(show(act, get(act, stage, "scaleMode")), "'showAll'");
    EXPECT_EQ(show(act, get(act, stage, "width")), "550");
    EXPECT_EQ(show(act, get(act, stage, "height")), "400");
  });
}

TEST(StageObject, ShowMenuTakesTheVersionTruthOfStrings) {
  // Up to SWF 6 a string becomes a number first, and "false" gives NaN, which is false. From SWF 7
  // any non-empty string is true. A new player per version keeps the runs apart.
  for (const auto& [version, expected] : {std::pair{6, "false"}, std::pair{7, "true"}}) {
    Harness h;
    FakeSystemHost host;
    h.player.system_host = &host;
    h.mutate([&](Context& cx, TestRoot&) {
      Activation act = make_activation(cx, h, static_cast<std::uint8_t>(version));
      const Value stage = global(act, "Stage");
      assign(act, stage, "showMenu", s(act, "false"));
      EXPECT_EQ(show(act, get(act, stage, "showMenu")), expected) << version;
    });
  }
}

TEST(StageObject, DisplayStateAsksTheUiAndKeepsNormalWhenRefused) {
  Harness h;
  FakeSystemHost host;
  h.player.system_host = &host;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value stage = global(act, "Stage");
    // The stage's own permission is checked first: when it is off, the request must not even reach
    // the user interface.
    host.stage.allow_fullscreen = false;
    assign(act, stage, "displayState", s(act, "FullScreen"));
    EXPECT_TRUE(host.ui_backend.fullscreen_requests.empty());
    EXPECT_EQ(show(act, get(act, stage, "displayState")), "'normal'");
    host.stage.allow_fullscreen = true;
    // Now the request is made but turned down, so it is recorded once while the state stays
    // normal. The state follows the outcome, not the assigned text.
    host.ui_backend.refuse_fullscreen = true;
    assign(act, stage, "displayState", s(act, "fullscreen"));
    EXPECT_EQ(host.ui_backend.fullscreen_requests, std::vector<bool>{true});
    EXPECT_EQ(show(act, get(act, stage, "displayState")), "'normal'");
    host.ui_backend.refuse_fullscreen = false;
    assign(act, stage, "displayState", s(act, "fullScreen"));
    EXPECT_EQ(show(act, get(act, stage, "displayState")), "'fullScreen'");
  });
}

TEST(SelectionObject, FocusRules) {
  Harness h;
  FakeSystemHost host;
  h.player.system_host = &host;
  h.mutate([&](Context& cx, TestRoot& root) {
    Activation act = make_activation(cx, h, 8);
    const Value selection = global(act, "Selection");
    EXPECT_EQ(show(act, call_method(act, selection, "getFocus", {})), "null");
    for (const char* getter : {"getBeginIndex", "getEndIndex", "getCaretIndex"})
      EXPECT_EQ(show(act, call_method(act, selection, getter, {})), "-1") << getter;
    // A missing argument is a failure and answers false, while an explicit null further down
    // clears the focus and answers true.
    EXPECT_EQ(show(act, call_method(act, selection, "setFocus", {})), "false");
    EXPECT_EQ(show(act, call_method(act, selection, "setFocus", {s(act, "nowhere")})), "false");
    const auto field = h.new_clip(cx, root, "field", h.level0(), 8);
    // new_clip builds a plain clip. Changing its kind to an edit field lets setFocus accept it,
    // and the write goes through the collector's barrier.
    gc::Gc<FakeClip>::write(cx.mc, field).kind = DisplayObjectKind::EditText;
    EXPECT_EQ(show(act, call_method(act, selection, "setFocus", {s(act, "field")})), "true");
    EXPECT_EQ(host.focused, std::optional(handle_of(field)));
    EXPECT_EQ(show(act, call_method(act, selection, "getFocus", {})), "'_level0.field'");
    EXPECT_EQ(show(act, call_method(act, selection, "setFocus", {Value::null()})), "true");
    EXPECT_FALSE(host.focused.has_value());
  });
}

// Begin and end are the ordered pair, while the caret keeps the second argument. For (5, 2) that
// gives begin 2, end 5, caret 2. A negative start is raised to 0, and a missing end becomes the
// text length, 9.
TEST(SelectionObject, SetSelectionClampsAndKeepsReversedPairs) {
  struct Case {
    std::vector<double> args;
    std::string_view begin, end, caret;
  };
  const Case cases[] = {
      {{3}, "3", "9", "9"},
      {{-5, 2}, "0", "2", "2"},
      {{5, 2}, "2", "5", "2"},
  };
  Harness h;
  FakeSystemHost host;
  h.player.system_host = &host;
  h.mutate([&](Context& cx, TestRoot& root) {
    Activation act = make_activation(cx, h, 8);
    const Value selection = global(act, "Selection");
    const auto field = h.new_clip(cx, root, "field", h.level0(), 8);
    gc::Gc<FakeClip>::write(cx.mc, field).kind = DisplayObjectKind::EditText;
    // Selection calls work on the focused field, so focus and text length are set in the host
    // beforehand. Without a focus the getters would answer -1.
    host.focused = handle_of(field);
    host.text_lengths[field.get()] = 9;
    for (const Case& c : cases) {
      std::vector<Value> args;
      for (double a : c.args) args.emplace_back(a);
      call_method(act, selection, "setSelection", args);
      EXPECT_EQ(show(act, call_method(act, selection, "getBeginIndex", {})), c.begin);
      EXPECT_EQ(show(act, call_method(act, selection, "getEndIndex", {})), c.end);
      EXPECT_EQ(show(act, call_method(act, selection, "getCaretIndex", {})), c.caret);
    }
  });
}

}  // namespace
}  // namespace kestrune::avm1
