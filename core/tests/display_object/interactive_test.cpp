// Which interactive objects take a clip event, the order broadcast events
// reach children in, common ancestors, the focus-by-mouse rules and the AS3
// wheel delta, over hand-built trees.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/display_object/interactive.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "display_fixture.hpp"

namespace kestrune {
namespace {

// Clips get their timeline record; the other kinds need none here.
DisplayObject make_named(DisplayContext& ctx, DisplayObjectKind kind, const std::shared_ptr<const SwfMovie>& movie,
                    std::string_view name) {
  if (kind != DisplayObjectKind::MovieClip) return test::named(ctx, kind, movie, name);
  const DisplayObject clip = MovieClip::new_empty(ctx.mc, movie).as_display_object();
  ::kestrune::display_object::set_name(ctx.mc, clip, wstr::WString::from_utf8_parts(name));
  return clip;
}

// The name is dereferenced unchecked, so the object must have one, as those built by make_named
// do.
std::string interactive_name_of(DisplayObject object) { return object.get().base.name->as_wstr().to_utf8_lossy().into_string(); }

struct InteractiveTest : ::testing::Test {
  test::DisplayArena fx;
  // What the own handlers of buttons and text fields and the clips' method
  // queue saw: "<name>:<event>".
  std::vector<std::string> seen;
  // While it is empty no button matches, so buttons record the event but report it unhandled.
  std::string handler;  // the button whose handler reports the event handled

  // Call this before sending events, in the same run callback, as the hooks are set on the context
  // passed in. They capture the fixture, so a later change to handler or a clear of seen takes
  // effect without installing them again.
  void record_handlers(DisplayContext& ctx) {
    ctx.own_hooks().handle_button_clip_event = [this](DisplayContext&, InteractiveObject button, const ClipEvent& e) {
      seen.push_back(interactive_name_of(button.as_display_object()) + ":" + std::string(clip_event_info(e.kind).name));
      return interactive_name_of(button.as_display_object()) == handler;
    };
    // A text field reports every event that reaches it as handled, whatever handler holds.
    ctx.own_hooks().handle_text_field_event = [this](DisplayContext&, DisplayObject field, const ClipEvent& e) {
      seen.push_back(interactive_name_of(field) + ":" + std::string(clip_event_info(e.kind).name));
      return true;
    };
    // Clips are logged by script method, such as "hidden:onMouseUp", whereas buttons and fields
    // are logged by event name, such as "field:Press". Expected strings must follow the kind of
    // the object.
    ctx.own_hooks().queue_avm1_method = [this](DisplayContext&, DisplayObject clip, std::string_view method, bool) {
      seen.push_back(interactive_name_of(clip) + ":" + std::string(method));
    };
    // A clip counts as disabled when its name contains "disabled", so the name given in a test is
    // part of its setup.
    ctx.own_hooks().avm1_clip_enabled = [](DisplayContext&, DisplayObject clip) {
      return interactive_name_of(clip).find("disabled") == std::string::npos;
    };
  }
  // The result of from is dereferenced without a check, so pass only objects of an interactive
  // kind.
  static InteractiveObject io(DisplayObject object) { return *InteractiveObject::from(object); }
  // Returning the child lets a test build a tree in nested or chained calls.
  static DisplayObject place(DisplayContext& ctx, DisplayObject parent, DisplayObject child, std::int32_t depth) {
    display_object::replace_at_depth(ctx, parent, child, depth);
    return child;
  }
};

TEST_F(InteractiveTest, KeyEventsReachChildrenBottomFirstMouseEventsTopFirstAndTheFirstHandlerEndsTheWalk) {
  fx.run([&](DisplayContext& ctx) {
    record_handlers(ctx);
    const DisplayObject clip = place(ctx, ctx.stage, make_named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "clip"), 1);
    for (const auto& [depth, name] : {std::pair{1, "a"}, {2, "b"}, {3, "c"}})
      place(ctx, clip, make_named(ctx, DisplayObjectKind::Avm1Button, fx.avm1_movie, name), depth);
    // With b as the handler, a key event asks a, which declines, then b, which ends the walk
    // before c. A mouse event starts at the top with c and ends at b, so a is never asked. The
    // true result shows that a child's handling is passed up to the caller.
    handler = "b";
    EXPECT_TRUE(interactive::handle_clip_event(ctx, io(clip), ClipEventKind::KeyDown));
    EXPECT_EQ(seen, (std::vector<std::string>{"a:KeyDown", "b:KeyDown"}));
    seen.clear();
    EXPECT_TRUE(interactive::handle_clip_event(ctx, io(clip), ClipEventKind::MouseDown));
    EXPECT_EQ(seen, (std::vector<std::string>{"c:MouseDown", "b:MouseDown"}));
    // Not a broadcast event: the children are not asked.
    seen.clear();
    EXPECT_FALSE(interactive::handle_clip_event(ctx, io(clip), ClipEventKind::Press));
    EXPECT_TRUE(seen.empty());
  });
}

// Each row: the object, the event, whether its own handling saw it.
TEST_F(InteractiveTest, EachKindFiltersTheEventsItTakes) {
  fx.run([&](DisplayContext& ctx) {
    record_handlers(ctx);
    // Objects are made without a parent; the inner button is the one placed inside another. The
    // avm2 flag chooses the movie and must fit the kind, as the AS3 button and text line rows do.
    const auto make = [&](DisplayObjectKind kind, std::string_view name, bool visible, bool avm2 = false) {
      const DisplayObject object = make_named(ctx, kind, avm2 ? fx.avm2_movie : fx.avm1_movie, name);
      object.write(ctx.mc).base.set(display_flags::visible, visible);
      // The clips' methods are queued only for clips with a script object.
      object.write(ctx.mc).has_avm1_object = true;
      return object;
    };
    const DisplayObject hidden_clip = make(DisplayObjectKind::MovieClip, "hidden", false);
    const DisplayObject disabled_clip = make(DisplayObjectKind::MovieClip, "disabled", true);
    const DisplayObject hidden_up = make(DisplayObjectKind::Avm1Button, "hidden_up", false);
    const DisplayObject hidden_over = make(DisplayObjectKind::Avm1Button, "hidden_over", false);
    // Together with hidden_up this isolates the state: both buttons are invisible, and the one
    // that is Over still takes a Press.
    hidden_over.write(ctx.mc).button->state = ButtonState::Over;
    const DisplayObject outer = make(DisplayObjectKind::Avm1Button, "outer", true);
    // Nesting is what makes inner refuse a key press; its Press is still taken.
    const DisplayObject inner = place(ctx, outer, make(DisplayObjectKind::Avm1Button, "inner", true), 1);
    const DisplayObject off = make(DisplayObjectKind::Avm2Button, "off", true, true);
    off.write(ctx.mc).button->enabled = false;
    const DisplayObject hidden_as3 = make(DisplayObjectKind::Avm2Button, "hidden_as3", false, true);
    const DisplayObject field = make(DisplayObjectKind::EditText, "field", true);
    const DisplayObject line = make(DisplayObjectKind::TextLine, "line", true, true);
    const DisplayObject mouse_off = make(DisplayObjectKind::Avm1Button, "mouse_off", true);
    mouse_off.write(ctx.mc).interactive.set(InteractiveData::mouse_enabled, false);

    struct Row {
      DisplayObject object;
      ClipEvent event;
      const char* seen;  // nullptr: refused
    };
    // Rows for one object come in contrasting sets. A hidden clip refuses RollOver but takes
    // ReleaseOutside and MouseUp; a disabled clip refuses Release but takes MouseMove. A disabled
    // AS3 button refuses Press yet takes a key press, which a hidden one refuses. A text field
    // takes Press, the wheel and MouseMove, but neither Release nor KeyDown.
    const std::vector<Row> rows = {
        {hidden_clip, ClipEventKind::RollOver, nullptr},
        {hidden_clip, ClipEventKind::ReleaseOutside, "hidden:onReleaseOutside"},
        {hidden_clip, ClipEventKind::MouseUp, "hidden:onMouseUp"},
        {disabled_clip, ClipEventKind::Release, nullptr},
        {disabled_clip, ClipEventKind::MouseMove, "disabled:onMouseMove"},
        {hidden_up, ClipEventKind::Press, nullptr},
        {hidden_over, ClipEventKind::Press, "hidden_over:Press"},
        {inner, ClipEvent::key_press(65), nullptr},
        {inner, ClipEventKind::Press, "inner:Press"},
        {off, ClipEventKind::Press, nullptr},
        {off, ClipEvent::key_press(65), "off:KeyPress"},
        {hidden_as3, ClipEvent::key_press(65), nullptr},
        {field, ClipEventKind::Press, "field:Press"},
        {field, ClipEvent::mouse_wheel(3, false), "field:MouseWheel"},
        {field, ClipEventKind::MouseMove, "field:MouseMove"},
        {field, ClipEventKind::Release, nullptr},
        {field, ClipEventKind::KeyDown, nullptr},
        {line, ClipEventKind::MouseMove, nullptr},
        {mouse_off, ClipEventKind::Press, nullptr},
    };
    for (const Row& row : rows) {
      seen.clear();
      // The result is ignored on purpose: handler is empty here, so a button that accepts an event
      // still reports it unhandled. Acceptance is read from seen instead.
      interactive::handle_clip_event(ctx, io(row.object), row.event);
      const std::vector<std::string> expected = row.seen ? std::vector<std::string>{row.seen}
                                                         : std::vector<std::string>{};
      EXPECT_EQ(seen, expected) << interactive_name_of(row.object) << " " << clip_event_info(row.event.kind).name;
    }
  });
}

TEST_F(InteractiveTest, TheLowestCommonAncestorIsTheDeepestSharedEntry) {
  fx.run([&](DisplayContext& ctx) {
    // The tree is r under the stage, a and b under r, and a1 under a; loose has no parent.
    const DisplayObject root = place(ctx, ctx.stage, make_named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "r"), 1);
    const DisplayObject a = place(ctx, root, make_named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "a"), 1);
    const DisplayObject a1 = place(ctx, a, make_named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "a1"), 1);
    const DisplayObject b = place(ctx, root, make_named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "b"), 2);
    const DisplayObject loose = make_named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "loose");
    // The paths stage, r, a, a1 and stage, r, b part after r, so r is the answer, in either
    // argument order.
    EXPECT_EQ(interactive::lowest_common_ancestor(a1, b), root);
    EXPECT_EQ(interactive::lowest_common_ancestor(b, a1), root);
    // An object counts as its own ancestor, so for a1 and a the answer is a itself, not its parent
    // r.
    EXPECT_EQ(interactive::lowest_common_ancestor(a1, a), a);
    EXPECT_EQ(interactive::lowest_common_ancestor(a1, a1), a1);
    // Without a common root the result is empty, which callers must allow for.
    EXPECT_FALSE(interactive::lowest_common_ancestor(a1, loose));
  });
}

TEST_F(InteractiveTest, AChainTenThousandClipsDeepNeitherOverflowsNorHangs) {
  fx.run([&](DisplayContext& ctx) {
    record_handlers(ctx);
    DisplayObject at = place(ctx, ctx.stage, make_named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "top"), 1);
    const DisplayObject top = at;
    // Each pass hangs a new clip under the previous one, so at ends as the innermost clip, with
    // the leaf button 10001 levels below top.
    for (int i = 0; i < 10000; ++i)
      at = place(ctx, at, make_named(ctx, DisplayObjectKind::MovieClip, fx.avm1_movie, "c"), 1);
    const DisplayObject leaf = place(ctx, at, make_named(ctx, DisplayObjectKind::Avm1Button, fx.avm1_movie, "leaf"), 1);
    // If the walk got as far as the leaf, the call would return true and seen would hold
    // "leaf:MouseDown". The false result and the empty list together show that it stopped earlier.
    handler = "leaf";
    // The walk stops at the drawing's nesting limit, long before the leaf.
    EXPECT_FALSE(interactive::handle_clip_event(ctx, io(top), ClipEventKind::MouseDown));
    EXPECT_TRUE(seen.empty());
    // The nesting limit must not apply here: finding top from the leaf means climbing the whole
    // chain.
    EXPECT_EQ(interactive::lowest_common_ancestor(leaf, top), top);
    EXPECT_FALSE(MovieClip::expect(at).use_hand_cursor(ctx));
  });
}

TEST_F(InteractiveTest, FocusByMouseFollowsKindAndMovie) {
  fx.run([&](DisplayContext& ctx) {
    struct Row {
      DisplayObjectKind kind;
      bool avm2;
      std::optional<bool> tab_enabled;
      bool focusable;
    };
    // An unset tab_enabled leaves the default of the kind: focusable for an AS3 button, not for a
    // loader or a clip. In an AS3 movie a set value overrides that default both ways. In an AVM1
    // movie even a value of true does not make these kinds focusable by mouse.
    const std::vector<Row> rows = {
        {DisplayObjectKind::LoaderDisplay, true, std::nullopt, false},
        {DisplayObjectKind::LoaderDisplay, true, true, true},
        {DisplayObjectKind::LoaderDisplay, false, true, false},
        {DisplayObjectKind::Avm2Button, true, std::nullopt, true},
        {DisplayObjectKind::Avm2Button, true, false, false},
        {DisplayObjectKind::Avm1Button, false, true, false},
        {DisplayObjectKind::MovieClip, true, std::nullopt, false},
        {DisplayObjectKind::MovieClip, true, true, true},
        {DisplayObjectKind::MovieClip, false, true, false},
    };
    for (const Row& row : rows) {
      const DisplayObject object = make_named(ctx, row.kind, row.avm2 ? fx.avm2_movie : fx.avm1_movie, "object");
      object.write(ctx.mc).interactive.tab_enabled = row.tab_enabled;
      EXPECT_EQ(interactive::is_focusable_by_mouse(ctx, io(object)), row.focusable)
          << kind_name(row.kind) << (row.avm2 ? " AS3 " : " AVM1 ") << row.tab_enabled.value_or(2);
    }
  });
}

TEST(ClipEventTable, TheWheelDeltaOfAnAs3EventIsCutToA32BitInteger) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double delta;
    bool in_pixels;
    std::int32_t expected;
  };
  // Fractions are cut towards zero, so -3.7 becomes -3 and not -4. NaN becomes 0, and values
  // beyond the 32-bit range, infinities included, stop at its nearest end. These rows matter
  // because a plain C++ cast from such a double to an integer is undefined behaviour.
  for (const Row& row : {Row{250, true, 2}, {3.7, false, 3}, {-3.7, false, -3}, {std::nan(""), false, 0},
                         {inf, false, INT32_MAX}, {-inf, true, INT32_MIN}, {1e12, false, INT32_MAX}})
    EXPECT_EQ(avm2_wheel_delta(row.delta, row.in_pixels), row.expected) << row.delta;
}

}  // namespace
}  // namespace kestrune
