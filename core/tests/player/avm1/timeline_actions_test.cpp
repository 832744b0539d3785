// Timeline actions on a real display list (the movie of clip_movie.hpp).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/log.hpp"
#include "clip_movie.hpp"

namespace kestrune::avm1 {
namespace timeline_actions_test {

using namespace testing;
using Op = swf::avm1::ActionCode;

// Runs a table of action lists through run_first_frame and compares the root's frame and play
// state, clip2's frame, the traces and the log with each row. The lists are built by nested helper
// calls that append to one Code, so the innermost call is the first action to run. Rows mostly
// differ in how the target was set beforehand: a clip, a button, a path that is not found, or none
// chosen. kTarget is the log target of the messages, not a clip.
constexpr std::string_view kTarget = "kestrune_core::avm1::activation";

// One row of the table. A list that moves nothing leaves the root on frame 1 and playing, with
// clip2 on frame 1, so a row for an action without effect expects 1, true, 1.
struct Case {
  std::string name;
  // Decides how SetTarget2 reads undefined: as empty text in SWF 6, which selects the base clip,
  // and as a name that is not found in SWF 7, which leaves no target.
  std::uint8_t version;
  Code code;
  // Counted from 1, like the operand of GotoFrame2, whereas goto_frame counts from 0: goto_frame
  // with 5 ends on frame 6, goto_frame2 with 5 on frame 5.
  std::uint16_t root_frame;
  // Tells a seek that happened from one that was ignored, as GotoFrame and GotoFrame2 without play
  // stop the clip. Rows that must show Play working, or having no effect, run Stop first.
  bool root_playing;
  std::uint16_t clip2_frame;
  // In the WaitForFrame2 rows this shows whether the guarded actions ran. The skip count of 2
  // covers the push and the Trace that trace_text appends. With 4 of 10 frames loaded, waiting for
  // frame 5 skips both; with 5 loaded, "ran" is traced.
  std::vector<std::string> traces;
  // Messages that must be present; others may appear beside them, such as the SetTarget failure in
  // rows that list only what followed it. An empty list is stricter and demands that nothing was
  // logged.
  std::vector<std::pair<base::log::Level, std::string>> logs;
};

TEST(TimelineActions, Table) {
  using L = base::log::Level;
  // Frame numbers for GotoFrame2 wrap modulo 2^32, so 4294967299 is 3. The scene bias is added
  // afterwards: 3 with bias 10 is 13, and 2147483647 with bias 10 saturates instead of turning
  // negative, so the seek holds at the root's last frame, 20. Without a target GotoFrame2 still
  // moves the root, while Play only warns.
  const std::vector<Case> cases = {
      {"a missing SetTarget leaves Play without target, GotoFrame2 moves the root",
       8,
       code([](Code& c) { goto_frame2(set_target(c, "nope").op(Op::Play).push_num(5), false); }),
       5,
       false,
       1,
       {},
       {{L::Warn, "SetTarget failed: nope not found"}, {L::Warn, "Play: Invalid target"}}},
      {"every target action without a target says so",
       8,
       code([](Code& c) {
         // The failed SetTarget comes first and leaves no target for the four actions after it.
         // Each must warn by itself, and none may fall back to the root, which would stop it or
         // change its frame.
         goto_label(set_target(c, "nope").op(Op::Stop).op(Op::NextFrame).op(Op::PreviousFrame), "start");
       }),
       1,
       true,
       1,
       {},
       {{L::Warn, "Stop: Invalid target"},
        {L::Warn, "NextFrame: Invalid target"},
        {L::Warn, "PrevFrame: Invalid target"},
        {L::Warn, "GoToLabel: Invalid target"}}},
      {"and on a button that it is not a clip",
       8,
       code([](Code& c) {
         // A button is found as a target, so the messages differ from those for a missing one.
         // GotoFrame reports at error level where the other four warn.
         goto_frame(goto_label(set_target(c, "btn").op(Op::Stop).op(Op::NextFrame).op(Op::PreviousFrame), "start"), 2);
       }),
       1,
       true,
       1,
       {},
       {{L::Warn, "Stop: Target is not a MovieClip"},
        {L::Warn, "NextFrame: Target is not a MovieClip"},
        {L::Warn, "PrevFrame: Target is not a MovieClip"},
        {L::Warn, "GoToLabel: Target is not a MovieClip"},
        {L::Error, "GotoFrame failed: Target is not a MovieClip"}}},
      {"SetTarget to a child and back with the empty path",
       8,
       code([](Code& c) { goto_frame(set_target(goto_frame(set_target(c, "clip2"), 2), ""), 5); }),
       6,
       false,
       3,
       {},
       {}},
      {"SetTarget2 undefined in SWF 7 leaves no target",
       7,
       code([](Code& c) { c.op(Op::Stop).push_undefined().op(Op::SetTarget2).op(Op::Play); }),
       1,
       false,
       1,
       {},
       {{L::Warn, "Play: Invalid target"}}},
      {"SetTarget2 undefined in SWF 6 targets the base clip",
       6,
       code([](Code& c) { c.op(Op::Stop).push_undefined().op(Op::SetTarget2).op(Op::Play); }),
       1,
       true,
       1,
       {},
       {}},
      {"SetTarget2 with a path",
       8,
       code([](Code& c) { goto_frame(c.push_str("clip2").op(Op::SetTarget2), 8); }),
       1,
       true,
       9,
       {},
       {}},
      {"GotoFrame2 clip2:5 moves the child, not the target",
       8,
       code([](Code& c) { goto_frame2(c.push_str("clip2:5"), false); }),
       1,
       true,
       5,
       {},
       {}},
      {"GotoFrame2 with a label",
       8,
       code([](Code& c) { goto_frame2(c.push_str("start"), false); }),
       7,
       false,
       1,
       {},
       {}},
      {"GotoFrame2 with a child's label",
       8,
       code([](Code& c) { goto_frame2(c.push_str("clip2:MIDDLE"), false); }),
       1,
       true,
       4,
       {},
       {}},
      {"GotoFrame2 with an unknown label does nothing",
       8,
       code([](Code& c) { goto_frame2(c.op(Op::Stop).push_str("nowhere"), false); }),
       1,
       false,
       1,
       {},
       {}},
      {"GotoFrame2 3 with play",
       8,
       code([](Code& c) { goto_frame2(c.op(Op::Stop).push_num(3), true); }),
       3,
       true,
       1,
       {},
       {}},
      {"GotoFrame2 with scene bias 10",
       8,
       code([](Code& c) { goto_frame2(c.push_num(3), false, 10); }),
       13,
       false,
       1,
       {},
       {}},
      {"GotoFrame2 frame numbers wrap modulo 2^32",
       8,
       code([](Code& c) { goto_frame2(c.push_num(4294967299.0), false); }),
       3,
       false,
       1,
       {},
       {}},
      {"GotoFrame2 with the bias saturates and the seek holds at the last frame",
       8,
       code([](Code& c) { goto_frame2(c.push_num(2147483647.0), false, 10); }),
       20,
       false,
       1,
       {},
       {}},
      {"GotoFrame2 with NaN, Infinity or 2^53 does nothing",
       8,
       code([](Code& c) {
         // Three seeks share one list. Any that took effect would stop the root, even if it landed
         // on frame 1.
         goto_frame2(c.push_num(std::nan("")), false);
         goto_frame2(c.push_num(std::numeric_limits<double>::infinity()), false);
         // A multiple of 2^32, so by the wrapping rule too it would be frame 0, which the next row
         // shows to do nothing.
         goto_frame2(c.push_num(9007199254740992.0), false);
       }),
       1,
       true,
       1,
       {},
       {}},
      {"GotoFrame2 frame 0 does nothing",
       8,
       code([](Code& c) { goto_frame2(c.push_num(0), false); }),
       1,
       true,
       1,
       {},
       {}},
      {"GotoFrame2 on a button leaves the frame on the stack",
       8,
       code([](Code& c) {
         // On a button GotoFrame2 returns before popping, so the first Trace prints the frame 5
         // and the second the marker below it. Popping it would make "kept" the first trace.
         goto_frame2(set_target(c.push_str("kept"), "btn").push_num(5), false).op(Op::Trace).op(Op::Trace);
       }),
       1,
       true,
       1,
       {"5", "kept"},
       {{L::Warn, "GotoFrame2: Target is not a MovieClip"}}},
      {"Play on a button",
       8,
       code([](Code& c) { set_target(c, "btn").op(Op::Play); }),
       1,
       true,
       1,
       {},
       {{L::Warn, "Play: Target is not a MovieClip"}}},
      {"GotoFrame without target is an error-level message",
       8,
       code([](Code& c) { goto_frame(set_target(c, "nope"), 3); }),
       1,
       true,
       1,
       {},
       {{L::Error, "GotoFrame failed: Invalid target"}}},
      {"GotoLabel without case", 8, code([](Code& c) { goto_label(c, "START"); }), 7, false, 1, {}, {}},
      {"GotoLabel missing",
       8,
       code([](Code& c) { goto_label(c, "gone"); }),
       1,
       true,
       1,
       {},
       {{L::Warn, "GoToLabel: Frame label 'gone' not found"}}},
      {"PreviousFrame on frame 1 and NextFrame on the last do nothing",
       8,
       code([](Code& c) { goto_frame(c.op(Op::PreviousFrame).op(Op::NextFrame), 19).op(Op::NextFrame); }),
       20,
       false,
       1,
       {},
       {}},
      {"NextFrame and PreviousFrame stop",
       8,
       code([](Code& c) { c.op(Op::NextFrame).op(Op::NextFrame).op(Op::PreviousFrame); }),
       2,
       false,
       1,
       {},
       {}},
      {"WaitForFrame2 with text waits for frame 0",
       8,
       code([](Code& c) { trace_text(wait_for_frame2(c.push_str("x"), 2), "ran"); }),
       1,
       true,
       1,
       {"ran"},
       {}},
      {"WaitForFrame2 20000 skips without a target",
       8,
       code([](Code& c) { trace_text(wait_for_frame2(set_target(c, "nope").push_num(20000), 2), "ran"); }),
       1,
       true,
       1,
       {},
       {{L::Warn, "SetTarget failed: nope not found"}}},
      {"WaitForFrame2 frame 5 with 4 of 10 loaded skips",
       8,
       code([](Code& c) { trace_text(wait_for_frame2(set_target(c, "part4").push_num(5), 2), "ran"); }),
       1,
       true,
       1,
       {},
       {}},
      {"WaitForFrame2 frame 5 with 5 of 10 loaded runs",
       8,
       code([](Code& c) { trace_text(wait_for_frame2(set_target(c, "part5").push_str("5"), 2), "ran"); }),
       1,
       true,
       1,
       {"ran"},
       {}},
  };
  for (const Case& c : cases) {
    // Opened before the run and once per row. Capturing from "warn" takes in errors as well, which
    // the GotoFrame rows rely on.
    base::log::Capture log("warn");
    const Outcome out = run_first_frame(c.version, c.code);
    // The checks are EXPECT, not ASSERT, so one failing row does not keep later rows from running;
    // the row's name tells them apart.
    EXPECT_EQ(out.root_frame, c.root_frame) << c.name;
    EXPECT_EQ(out.root_playing, c.root_playing) << c.name;
    EXPECT_EQ(out.clip2_frame, c.clip2_frame) << c.name;
    EXPECT_EQ(out.traces, c.traces) << c.name;
    for (const auto& [level, text] : c.logs) EXPECT_TRUE(log.contains(kTarget, level, text)) << c.name << ": " << text;
    if (c.logs.empty()) {
      // The streamed text is evaluated only when the check fails, that is when there is a record,
      // so front() is not called on an empty list.
      EXPECT_TRUE(log.records().empty()) << c.name << ": " << log.records().front().message;
    }
  }
}

}  // namespace
}  // namespace kestrune::avm1
