// A frame whose clip is removed while it runs, on a real display list: the
// code of a clip placed at the first script depth defines functions on it
// and calls them; a call that removes the clip ends every frame running on
// it, each as it regains control, however often they had found the clip in
// place before (the display list answers those questions from a count of
// removals, which must see each one).
#include <gtest/gtest.h>

#include "clip_movie.hpp"

namespace kestrune::avm1 {
namespace call_removal_test {

using namespace testing;
using Op = swf::avm1::ActionCode;
namespace flags = swf::avm1::types;

constexpr std::uint16_t kRegistersOnly = flags::SUPPRESS_THIS | flags::SUPPRESS_ARGUMENTS | flags::SUPPRESS_SUPER;

// A root whose only child, "dyn" at depth 16,384, runs `code` in its frame.
std::vector<std::string> traces_of_clip_code(const Code& code) {
  Tags body;
  kestrune::test::do_action(body, code.bytes()).show_frame();
  Tags tags;
  tags.raw(Tags().define_sprite(2, 1, body.end()).bytes());
  kestrune::test::place2(tags, {.depth = 16384, .id = 2, .name = "dyn"});
  tags.show_frame().show_frame();
  kestrune::test::TimelinePlayer player(kestrune::test::movie_of(tags.end(), {.version = 8, .frames = 2}));
  player.step();
  player.step();
  return player.player.log->traces;
}

Code& call(Code& c, std::string_view name) { return c.push_int(0).push_str(name).op(Op::CallFunction).op(Op::Pop); }
Code& remove_this(Code& c) {
  return c.push_int(0).push_str("this").op(Op::GetVariable).push_str("removeMovieClip").op(Op::CallMethod).op(Op::Pop);
}

TEST(CallRemoval, ARemovalInACallEndsEachFrameOnTheClipAsItGoesOn) {
  struct Case {
    const char* what;
    // f's body after its first call of g (which finds the clip in place).
    std::function<void(Code&)> then;
    std::vector<std::string> traces;
  };
  const std::vector<Case> cases = {
      {"f removes its clip",
       [](Code& f) { trace_text(remove_this(f), "f goes on"); },
       {"g"}},
      {"k, called by f, removes the clip",
       [](Code& f) { trace_text(call(f, "k"), "f goes on"); },
       {"g"}},
      {"f calls g again before removing it",
       [](Code& f) { trace_text(remove_this(call(f, "g")), "f goes on"); },
       {"g", "g"}},
      {"nothing removes it",
       [](Code& f) { trace_text(call(f, "g"), "f goes on"); },
       {"g", "g", "f goes on", "frame goes on"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Code g;
    trace_text(g, "g");
    Code k;
    trace_text(remove_this(k), "k goes on");
    Code f;
    call(f, "g");
    c.then(f);
    Code frame;
    frame.define_function2("g", 1, kRegistersOnly, {}, g).define_function("k", {}, k).define_function("f", {}, f);
    trace_text(call(frame, "f"), "frame goes on");
    EXPECT_EQ(traces_of_clip_code(frame), c.traces);
  }
}

}  // namespace call_removal_test
}  // namespace kestrune::avm1
