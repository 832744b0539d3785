// RemoveSprite, StartDrag, GetProperty and SetProperty on a real display
// list (the movie of clip_movie.hpp).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "clip_movie.hpp"

namespace kestrune::avm1 {
namespace sprite_actions_test {

using namespace testing;
using Op = swf::avm1::ActionCode;

// Assembles short AVM1 action lists, runs each with run_first_frame and checks the Outcome:
// traces, clips still present, root frame and drag state. Small builders push operands in stack
// order, some above a marker string and some as an object whose conversion traces or throws, so a
// test can see which operands an action popped or converted. Log captures are opened before the
// run whose warnings they hold, and kTarget is the log target those warnings are matched under,
// not a clip.
constexpr std::string_view kTarget = "kestrune_core::avm1::activation";
constexpr double kInf = std::numeric_limits<double>::infinity();

// Pushes an object whose valueOf (and toString) runs `body`.
Code& push_object_with(Code& c, const Code& body) {
  // Both names get the same body, so it runs whether an action converts the operand to a number or
  // to a string. The 2 on top is the number of name and value pairs for InitObject; operands
  // already in `c` stay below the new object.
  c.push_str("valueOf").define_function("", {}, body);
  c.push_str("toString").define_function("", {}, body);
  return c.push_int(2).op(Op::InitObject);
}
// For a temporary builder. The named parameter is an lvalue, so the call picks the overload above
// and does not recurse, and the result is copied out by value so that it does not refer to the
// temporary.
Code push_object_with(Code&& c, const Code& body) { return push_object_with(c, body); }
// The trace marks that a conversion took place and 1 is its result. Since the body also serves
// toString, a conversion to a string traces "valueOf ran" too.
Code traced_one() { return Code().push_str("valueOf ran").op(Op::Trace).push_num(1).op(Op::Return); }
Code throwing() { return Code().push_str("boom").op(Op::Throw); }

TEST(SpriteActions, RemoveSpriteRemovesOnlyScriptDepths) {
  const Outcome timeline = run_first_frame(8, code([](Code& c) { c.push_str("clip2").op(Op::RemoveSprite); }));
  EXPECT_EQ(timeline.clip2_frame, 1) << "the timeline's clip stays";
  const Outcome script = run_first_frame(8, code([](Code& c) { c.push_str("dyn").op(Op::RemoveSprite); }));
  // The same action does remove dyn, and clip2 beside it stays on its frame.
  EXPECT_FALSE(script.dyn_present);
  EXPECT_EQ(script.clip2_frame, 1);
}

TEST(SpriteActions, RemovingTheOwnTargetGoesOnWithTheBaseClip) {
  base::log::Capture log("warn");
  // Afterwards GotoFrame addresses the root, not the removed clip.
  const Outcome out = run_first_frame(
      8, code([](Code& c) { goto_frame(set_target(c, "dyn").push_str("").op(Op::RemoveSprite), 4); }));
  EXPECT_FALSE(out.dyn_present);
  // goto_frame takes a zero-based frame, so 4 ends on frame 5. The empty path given to
  // RemoveSprite stands for the current target, which is dyn at that point.
  EXPECT_EQ(out.root_frame, 5);
  // Silence is part of the result: if the removal left no target at all, GotoFrame would log an
  // error instead of moving the root.
  EXPECT_TRUE(log.records().empty());
}

TEST(SpriteActions, RemoveSpriteOfNothingWarns) {
  base::log::Capture log("warn");
  run_first_frame(8, code([](Code& c) { c.push_str("nope").op(Op::RemoveSprite); }));
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "RemoveSprite: Source is not a display object"));
}

// StartDrag's operands: x1, y1, x2, y2 (only with constrain 1), constrain,
// lock centre, target; "kept" below them shows what was popped.
Code start_drag(std::string_view target, double lock, double constrain, std::optional<std::array<double, 4>> rect) {
  // The parameters are in popping order, the reverse of the pushes: the target ends on top and the
  // rectangle lowest. A rectangle is pushed whenever one is given, whatever `constrain` says, so
  // the caller must keep the two in step or later actions find stray operands.
  Code c;
  c.push_str("kept");
  if (rect)
    for (double v : *rect) c.push_num(v);
  c.push_num(constrain).push_num(lock).push_str(target).op(Op::StartDrag);
  return c;
}

TEST(SpriteActions, StartDragOperands) {
  // Expected on all four edges, minimums included, when no rectangle was given. It has seven hex
  // digits (134217727), so it is not the int32 maximum that the saturating case expects.
  constexpr std::int32_t kNone = 0x7FFFFFF;
  struct DragCase {
    std::string name;
    Code code;
    std::vector<std::string> traces;
    bool lock;
    std::array<std::int32_t, 4> rect;  // x_min, x_max, y_min, y_max
  };
  // Edges come out as twips, 20 to a pixel, with each axis sorted. Operands 100, 5, 10, 50 give x
  // from 10 to 100 and y from 5 to 50, hence 200, 2000, 100, 1000. In the last case x is infinity
  // and 1e300, giving 0 and the int32 maximum; y is NaN and -1e300, giving the int32 minimum and
  // 0. Lock 1.5 counts as 1, while 2 is off, so the flag is no plain test for non-zero.
  const std::vector<DragCase> cases = {
      {"constrain 2 pops no rectangle",
       start_drag("clip2", 0, 2, std::nullopt).op(Op::Trace),
       {"kept"},
       false,
       {kNone, kNone, kNone, kNone}},
      {"lock 1.5 is on", start_drag("clip2", 1.5, 0, std::nullopt), {}, true, {kNone, kNone, kNone, kNone}},
      {"lock 2 is off", start_drag("clip2", 2, 0, std::nullopt), {}, false, {kNone, kNone, kNone, kNone}},
      {"the rectangle is normalised",
       start_drag("clip2", 0, 1, std::array{100.0, 5.0, 10.0, 50.0}).op(Op::Trace),
       {"kept"},
       false,
       {200, 2000, 100, 1000}},
      {"infinite and NaN edges are 0, huge ones saturate",
       start_drag("clip2", 0, 1, std::array{kInf, std::nan(""), 1e300, -1e300}),
       {},
       false,
       {0, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 0}},
  };
  for (const DragCase& c : cases) {
    const Outcome out = run_first_frame(8, c.code);
    // Must stop the test here, since the checks below dereference the optional.
    ASSERT_TRUE(out.drag) << c.name;
    EXPECT_EQ(out.drag->name, "clip2") << c.name;
    EXPECT_EQ(out.drag->lock_center, c.lock) << c.name;
    const auto& r = out.drag->constraint;
    EXPECT_EQ((std::array{r.x_min.value, r.x_max.value, r.y_min.value, r.y_max.value}), c.rect) << c.name;
    EXPECT_EQ(out.traces, c.traces) << c.name;
  }
}

TEST(SpriteActions, StartDragOnAMissingTargetPopsEverythingAndKeepsTheDrag) {
  base::log::Capture log("warn");
  // This drag locks the centre and has no rectangle; the failing one after it asks for the
  // opposite of both, so any part of it taken over would show in the checks.
  Code c = start_drag("clip2", 1, 0, std::nullopt);
  c.append_code(start_drag("nope", 0, 1, std::array{1.0, 2.0, 3.0, 4.0})).op(Op::Trace).op(Op::Trace);
  const Outcome out = run_first_frame(8, c);
  ASSERT_TRUE(out.drag);
  EXPECT_EQ(out.drag->name, "clip2");
  EXPECT_TRUE(out.drag->lock_center);
  EXPECT_EQ(out.drag->constraint.x_min.value, 0x7FFFFFF);
  // The second StartDrag has seven operands above its own "kept". One left behind would be traced
  // first and push the lower "kept" out of the two traces.
  EXPECT_EQ(out.traces, (std::vector<std::string>{"kept", "kept"}));
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "StartDrag: Invalid target"));
}

// GetProperty of `index` on clip2, traced.
Code get_property(std::string_view target, double index) {
  return Code().push_str(target).push_num(index).op(Op::GetProperty).op(Op::Trace);
}

TEST(SpriteActions, GetPropertyIndicesAndTargets) {
  struct GetCase {
    std::string name;
    Code code;
    std::string traced;
    std::string warning;  // empty: none
  };
  // The index is cut towards zero before the range check: -0.5 becomes 0 and 21.9 becomes 21,
  // while -1 and 22 fall outside 0 to 21. The warning prints the number as a script would, so 2^53
  // appears with 15 significant digits.
  const std::vector<GetCase> cases = {
      {"_x", get_property("clip2", 0), "5", ""},
      {"-0.5 is index 0", get_property("clip2", -0.5), "5", ""},
      {"_name", get_property("clip2", 13), "clip2", ""},
      {"_target is a path", get_property("clip2", 11), "/clip2", ""},
      {"21.9 is _ymouse", get_property("clip2", 21.9), "-10", ""},
      {"22", get_property("clip2", 22), "undefined", "GetProperty: Invalid property 22"},
      {"-1", get_property("clip2", -1), "undefined", "GetProperty: Invalid property -1"},
      {"NaN", get_property("clip2", std::nan("")), "undefined", "GetProperty: Invalid property NaN"},
      {"+Infinity", get_property("clip2", kInf), "undefined", "GetProperty: Invalid property Infinity"},
      {"-Infinity", get_property("clip2", -kInf), "undefined", "GetProperty: Invalid property -Infinity"},
      {"2^53", get_property("clip2", 9007199254740992.0), "undefined",
       "GetProperty: Invalid property 9.00719925474099e+15"},
      {"missing target", get_property("nope", 0), "undefined", "GetProperty: Invalid target String(\"nope\")"},
      {"NaN target", Code().push_num(std::nan("")).push_num(0).op(Op::GetProperty).op(Op::Trace), "undefined",
       "GetProperty: Invalid target Number(NaN)"},
      {"Infinity target", Code().push_num(kInf).push_num(0).op(Op::GetProperty).op(Op::Trace), "undefined",
       "GetProperty: Invalid target Number(Infinity)"},
      {"the empty target is the target clip", get_property("", 13), "", ""},
  };
  for (const GetCase& c : cases) {
    // Opened anew for each case, so a warning from one case cannot satisfy or spoil the next.
    base::log::Capture log("warn");
    const Outcome out = run_first_frame(8, c.code);
    // One trace is required even where the expected text is empty, which tells an empty _name
    // apart from undefined and from a list that ended early.
    EXPECT_EQ(out.traces, std::vector<std::string>{c.traced}) << c.name;
    if (c.warning.empty()) {
      EXPECT_TRUE(log.records().empty()) << c.name;
    } else {
      EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, c.warning)) << c.name;
    }
  }
}

TEST(SpriteActions, ThrowingOperandsEndTheActionList) {
  // An index or target whose conversion throws ends the list as an uncaught
  // exception; nothing after it runs.
  const std::vector<std::pair<std::string, Code>> cases = {
      {"GetProperty index", push_object_with(Code().push_str("clip2"), throwing()).op(Op::GetProperty)},
      {"GetProperty target", push_object_with(Code(), throwing()).push_num(0).op(Op::GetProperty)},
      {"SetProperty index", push_object_with(Code().push_str("clip2"), throwing()).push_num(1).op(Op::SetProperty)},
      {"RemoveSprite target", push_object_with(Code(), throwing()).op(Op::RemoveSprite)},
      {"StartDrag lock", push_object_with(Code().push_num(0), throwing()).push_str("clip2").op(Op::StartDrag)},
      {"GotoFrame2 frame", push_object_with(Code(), throwing()).raw(0x9F, {0})},
      {"SetTarget2 target", push_object_with(Code(), throwing()).op(Op::SetTarget2)},
      {"WaitForFrame2 frame", push_object_with(Code(), throwing()).raw(0x8D, {0})},
  };
  // The table is const and trace_text appends to its argument, so the list is copied first.
  for (const auto& [name, body] : cases) {
    Code c = body;
    trace_text(c, "after");
    const Outcome out = run_first_frame(8, c);
    EXPECT_TRUE(out.traces.empty()) << name << ": " << (out.traces.empty() ? "" : out.traces.front());
    // Also shows that GotoFrame2 does not seek when converting its frame throws.
    EXPECT_EQ(out.root_frame, 1) << name;
  }
}

TEST(SpriteActions, SetPropertyWritesThroughTheTable) {
  const Outcome out = run_first_frame(8, code([](Code& c) {
                                        c.push_str("clip2").push_num(0).push_num(42).op(Op::SetProperty);
                                        c.push_str("clip2").push_num(0).op(Op::GetProperty).op(Op::Trace);
                                      }));
  // The _x case above reads 5 from the untouched clip, so 42 can only come from the write.
  EXPECT_EQ(out.traces, std::vector<std::string>{"42"});
}

TEST(SpriteActions, SetPropertyWithoutSetterStillConverts) {
  base::log::Capture log("warn");
  Code c;
  push_object_with(c.push_str("clip2").push_num(5), traced_one()).op(Op::SetProperty);  // _totalframes
  c.push_str("clip2").push_num(5).op(Op::GetProperty).op(Op::Trace);
  const Outcome out = run_first_frame(8, c);
  // The value is converted once, to 1, and then dropped: the frame count still reads 10, and no
  // warning is logged.
  EXPECT_EQ(out.traces, (std::vector<std::string>{"valueOf ran", "10"}));
  EXPECT_TRUE(log.records().empty());
}

TEST(SpriteActions, SetPropertyOnAMissingTarget) {
  struct SetCase {
    std::string name;
    double index;
    bool valid;
    std::vector<std::string> traces;
  };
  // Which conversion runs depends on the property even though there is no clip to write to. The
  // trace cannot tell a number from a string conversion, only that one took place.
  const std::vector<SetCase> cases = {
      {"_x converts a number", 0, true, {"valueOf ran"}},
      {"_name converts a string", 13, true, {"valueOf ran"}},
      {"_target converts nothing", 11, true, {}},
      {"an invalid index converts nothing", 22, false, {}},
  };
  for (const SetCase& c : cases) {
    base::log::Capture log("warn");
    Code code;
    push_object_with(code.push_str("nope").push_num(c.index), traced_one()).op(Op::SetProperty);
    const Outcome out = run_first_frame(8, code);
    EXPECT_EQ(out.traces, c.traces) << c.name;
    EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "SetProperty: Invalid target")) << c.name;
  }
  // Undefined is not converted for _x; a throwing conversion is dropped.
  base::log::Capture log("warn");
  // Both writes go into one list, so "after" as the sole trace shows that neither ended it. That
  // differs from a throwing index, which ends the list even before a target is looked at.
  Code code;
  code.push_str("nope").push_num(0).push_undefined().op(Op::SetProperty);
  push_object_with(code.push_str("nope").push_num(0), throwing()).op(Op::SetProperty);
  trace_text(code, "after");
  EXPECT_EQ(run_first_frame(8, code).traces, std::vector<std::string>{"after"});
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "SetProperty: Invalid target String(\"nope\")"));
}

TEST(SpriteActions, SetPropertyInvalidIndexOnAClip) {
  base::log::Capture log("warn");
  Code code;
  push_object_with(code.push_str("clip2").push_num(kInf), traced_one()).op(Op::SetProperty);
  const Outcome out = run_first_frame(8, code);
  // With an invalid index the value is not converted, even though the clip exists.
  EXPECT_TRUE(out.traces.empty());
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "SetProperty: Invalid property Infinity"));
}

}  // namespace
}  // namespace kestrune::avm1
