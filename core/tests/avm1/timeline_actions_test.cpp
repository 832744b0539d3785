// Timeline actions on a real display list: a 20-frame root labelled "start"
// at frame 7 holding a 10-frame clip "clip2", a button "btn", and clips whose
// sprites declare 10 frames but hold only 4 or 5 ("part4", "part5").
#include <gtest/gtest.h>

#include "../display_object/movie_clip/timeline_fixture.hpp"
#include "base/log.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Code;
using Op = swf::avm1::ActionCode;
using test::Place;
using test::Tags;

// The Table test passes this target with each expected log line, so a message must match in target
// and level as well as in text.
constexpr std::string_view kTarget = "kestrune_core::avm1::activation";

// Appends the zero byte that ends a string in a SWF action record. An empty view becomes that
// single zero, which is how the table sends the empty path that sets the target back.
std::vector<std::uint8_t> cstr(std::string_view s) {
  std::vector<std::uint8_t> out(s.begin(), s.end());
  out.push_back(0);
  return out;
}
// Returns the same Code it was given so that calls can nest. The innermost call is emitted first:
// goto_frame(set_target(c, "clip2"), 2) writes SetTarget and then GotoFrame.
Code& set_target(Code& c, std::string_view path) { return c.raw(0x8B, cstr(path)); }
Code& goto_label(Code& c, std::string_view label) { return c.raw(0x8C, cstr(label)); }
// The operand is a zero-based frame index, low byte first, while the table expects one-based
// frames: index 2 ends on frame 3, and index 19 on frame 20.
Code& goto_frame(Code& c, std::uint16_t index) {
  return c.raw(0x81, {static_cast<std::uint8_t>(index), static_cast<std::uint8_t>(index >> 8)});
}
// The frame itself comes from the stack; the record holds only flags. Bit 0 asks to play, and bit
// 1 says that a 16-bit bias follows, low byte first. With play false and bias 10 the payload is 02
// 0A 00, and a pushed 3 then lands on frame 13. A zero bias leaves out both the bit and the two
// bytes.
Code& goto_frame2(Code& c, bool play, std::uint16_t bias = 0) {
  if (bias == 0) return c.raw(0x9F, {static_cast<std::uint8_t>(play)});
  return c.raw(0x9F, {static_cast<std::uint8_t>(play | 0x02), static_cast<std::uint8_t>(bias),
                      static_cast<std::uint8_t>(bias >> 8)});
}
// The skip operand counts actions, not bytes. The table passes 2 because trace_text adds two
// actions, a push and a Trace, and both must be jumped together when the frame is not loaded.
Code& wait_for_frame2(Code& c, std::uint8_t skip) { return c.raw(0x8D, {skip}); }
Code& trace_text(Code& c, std::string_view text) { return c.push_str(text).op(Op::Trace); }

// The declared count goes into the sprite's header, while shown is the number of ShowFrame tags
// really written. Making shown smaller gives a clip that looks partly loaded, which the
// WaitForFrame2 cases need.
Tags sprite(std::uint16_t id, std::uint16_t declared, int shown, std::optional<std::string_view> label = {}) {
  Tags body;
  for (int i = 0; i < shown; ++i) {
    // A label belongs to the frame closed by the next ShowFrame, so writing it at i == 3 names
    // frame 4, the frame that "clip2:MIDDLE" must reach. A sprite with fewer than four shown
    // frames would drop its label.
    if (label && i == 3) body.frame_label(*label);
    body.show_frame();
  }
  return Tags().define_sprite(id, declared, body.end());
}

// The characters are defined before the tags that place them by id, and the placements come before
// the code in the same first frame, so its paths can find the clips and the button.
std::shared_ptr<const SwfMovie> timeline_movie(std::uint8_t version, const Code& code) {
  Tags tags;
  tags.raw(sprite(2, 10, 10, "middle").bytes());
  tags.raw(sprite(3, 10, 4).bytes());
  tags.raw(sprite(4, 10, 5).bytes());
  // The fields are the id 5, no flags, an action offset of 0 meaning no actions, and the zero that
  // ends an empty list of button records.
  tags.tag(34, Tags().u16(5).u8(0).u16(0).u8(0));  // an empty button
  test::place2(tags, {.depth = 1, .id = 2, .name = "clip2"});
  test::place2(tags, {.depth = 2, .id = 5, .name = "btn"});
  test::place2(tags, {.depth = 3, .id = 3, .name = "part4"});
  test::place2(tags, {.depth = 4, .id = 4, .name = "part5"});
  test::do_action(tags, code.bytes()).show_frame();
  // Frame 1 was closed along with the code above, so this adds the other 19. The root then holds
  // all 20 frames that its header declares, and jumps as far as frame 20 have somewhere to land.
  for (std::uint16_t frame = 2; frame <= 20; ++frame) {
    if (frame == 7) tags.frame_label("start");
    tags.show_frame();
  }
  return test::movie_of(tags.end(), {.version = version, .frames = 20});
}

// What a case can observe after one step. Frames count from 1, so a clip2_frame of 0 means that no
// child was found at depth 1, and it cannot match an expected frame in the table.
struct Outcome {
  std::uint16_t root_frame = 0;
  bool root_playing = false;
  std::uint16_t clip2_frame = 0;
  std::vector<std::string> traces;
};

// Runs the movie's first frame (the code runs at its end).
Outcome run_first_frame(std::uint8_t version, const Code& code) {
  // Only one step is taken, so a clip that the code leaves alone is still on frame 1. That is why
  // untouched cases expect root frame 1, playing, and clip2 frame 1.
  test::TimelinePlayer player(timeline_movie(version, code));
  player.step();
  Outcome out;
  out.root_frame = player.frame();
  out.root_playing = player.playing();
  out.clip2_frame = player.with([](UpdateContext& context) {
    const auto child = test::root_of(context).as_display_object().get().children->child_at_depth(1);
    return child ? MovieClip::expect(*child).current_frame() : std::uint16_t{0};
  });
  out.traces = player.player.log->traces;
  return out;
}

// The table fills these fields by position, so their order must stay in step with its rows. An
// empty logs list is a check of its own: the run must then record no message.
struct Case {
  std::string name;
  std::uint8_t version;
  Code code;
  std::uint16_t root_frame;
  bool root_playing;
  std::uint16_t clip2_frame;
  std::vector<std::string> traces;
  std::vector<std::pair<base::log::Level, std::string>> logs;
};

// Gives the chaining helpers, which take a Code by reference, a named object to work on, so each
// row can build its program inside an initialiser.
Code code(const std::function<void(Code&)>& build) {
  Code c;
  build(c);
  return c;
}

TEST(TimelineActions, Table) {
  using L = base::log::Level;
  // Rows differ from the untouched state only where their actions reach. In the second row, index
  // 2 moves clip2 to frame 3, then the empty path returns to the root and index 5 moves it to
  // frame 6 and stops it, while clip2 stays on 3.
  const std::vector<Case> cases = {
      {"a missing SetTarget leaves Play without target, GotoFrame2 moves the root", 8,
       code([](Code& c) { goto_frame2(set_target(c, "nope").op(Op::Play).push_num(5), false); }), 5, false, 1, {},
       {{L::Warn, "SetTarget failed: nope not found"}, {L::Warn, "Play: Invalid target"}}},
      {"SetTarget to a child and back with the empty path", 8,
       code([](Code& c) { goto_frame(set_target(goto_frame(set_target(c, "clip2"), 2), ""), 5); }), 6, false, 3, {},
       {}},
      {"SetTarget2 undefined in SWF 7 leaves no target", 7,
       code([](Code& c) { c.op(Op::Stop).push_undefined().op(Op::SetTarget2).op(Op::Play); }), 1, false, 1, {},
       {{L::Warn, "Play: Invalid target"}}},
      {"SetTarget2 undefined in SWF 6 targets the base clip", 6,
       code([](Code& c) { c.op(Op::Stop).push_undefined().op(Op::SetTarget2).op(Op::Play); }), 1, true, 1, {}, {}},
      {"SetTarget2 with a path", 8,
       code([](Code& c) { goto_frame(c.push_str("clip2").op(Op::SetTarget2), 8); }), 1, true, 9, {}, {}},
      {"GotoFrame2 clip2:5 moves the child, not the target", 8,
       code([](Code& c) { goto_frame2(c.push_str("clip2:5"), false); }), 1, true, 5, {}, {}},
      {"GotoFrame2 with a label", 8, code([](Code& c) { goto_frame2(c.push_str("start"), false); }), 7, false, 1, {},
       {}},
      {"GotoFrame2 with a child's label", 8,
       code([](Code& c) { goto_frame2(c.push_str("clip2:MIDDLE"), false); }), 1, true, 4, {}, {}},
      {"GotoFrame2 with an unknown label does nothing", 8,
       code([](Code& c) { goto_frame2(c.op(Op::Stop).push_str("nowhere"), false); }), 1, false, 1, {}, {}},
      {"GotoFrame2 3 with play", 8, code([](Code& c) { goto_frame2(c.op(Op::Stop).push_num(3), true); }), 3, true, 1,
       {}, {}},
      {"GotoFrame2 with scene bias 10", 8, code([](Code& c) { goto_frame2(c.push_num(3), false, 10); }), 13, false,
       1, {}, {}},
      {"GotoFrame2 frame 0 does nothing", 8, code([](Code& c) { goto_frame2(c.push_num(0), false); }), 1, true, 1, {},
       {}},
      {"GotoFrame2 on a button leaves the frame on the stack", 8,
       code([](Code& c) { goto_frame2(set_target(c.push_str("kept"), "btn").push_num(5), false).op(Op::Trace).op(Op::Trace); }),
       1, true, 1, {"5", "kept"}, {{L::Warn, "GotoFrame2: Target is not a MovieClip"}}},
      {"Play on a button", 8, code([](Code& c) { set_target(c, "btn").op(Op::Play); }), 1, true, 1, {},
       {{L::Warn, "Play: Target is not a MovieClip"}}},
      {"GotoFrame without target is an error-level message", 8,
       code([](Code& c) { goto_frame(set_target(c, "nope"), 3); }), 1, true, 1, {},
       {{L::Error, "GotoFrame failed: Invalid target"}}},
      {"GotoLabel without case", 8, code([](Code& c) { goto_label(c, "START"); }), 7, false, 1, {}, {}},
      {"GotoLabel missing", 8, code([](Code& c) { goto_label(c, "gone"); }), 1, true, 1, {},
       {{L::Warn, "GoToLabel: Frame label 'gone' not found"}}},
      {"PreviousFrame on frame 1 and NextFrame on the last do nothing", 8,
       code([](Code& c) { goto_frame(c.op(Op::PreviousFrame).op(Op::NextFrame), 19).op(Op::NextFrame); }), 20, false,
       1, {}, {}},
      {"NextFrame and PreviousFrame stop", 8,
       code([](Code& c) { c.op(Op::NextFrame).op(Op::NextFrame).op(Op::PreviousFrame); }), 2, false, 1, {}, {}},
      {"WaitForFrame2 with text waits for frame 0", 8,
       code([](Code& c) { trace_text(wait_for_frame2(c.push_str("x"), 2), "ran"); }), 1, true, 1, {"ran"}, {}},
      {"WaitForFrame2 20000 skips without a target", 8,
       code([](Code& c) { trace_text(wait_for_frame2(set_target(c, "nope").push_num(20000), 2), "ran"); }), 1, true,
       1, {}, {{L::Warn, "SetTarget failed: nope not found"}}},
      {"WaitForFrame2 frame 5 with 4 of 10 loaded skips", 8,
       code([](Code& c) { trace_text(wait_for_frame2(set_target(c, "part4").push_num(5), 2), "ran"); }), 1, true, 1,
       {}, {}},
      {"WaitForFrame2 frame 5 with 5 of 10 loaded runs", 8,
       code([](Code& c) { trace_text(wait_for_frame2(set_target(c, "part5").push_str("5"), 2), "ran"); }), 1, true,
       1, {"ran"}, {}},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case keeps one row's messages from satisfying or failing the next.
    // It starts before the movie is built, so loading messages count too.
    base::log::Capture log("warn");
    const Outcome out = run_first_frame(c.version, c.code);
    EXPECT_EQ(out.root_frame, c.root_frame) << c.name;
    EXPECT_EQ(out.root_playing, c.root_playing) << c.name;
    EXPECT_EQ(out.clip2_frame, c.clip2_frame) << c.name;
    EXPECT_EQ(out.traces, c.traces) << c.name;
    // Listed messages must be present, but extra ones are not refused.
    for (const auto& [level, text] : c.logs) EXPECT_TRUE(log.contains(kTarget, level, text)) << c.name << ": " << text;
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    if (c.logs.empty()) EXPECT_TRUE(log.records().empty()) << c.name << ": " << log.records().front().message;
  }
}

}  // namespace
}  // namespace kestrune::avm1
