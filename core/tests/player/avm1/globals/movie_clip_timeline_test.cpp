// MovieClip's timeline, loading and navigation members on a real player,
// against the recording navigator, FSCommand hook and load manager.
#include <gtest/gtest.h>

#include "movie_clip_scene.hpp"

namespace kestrune::avm1::testing {
namespace {

using Kind = kestrune::testing::NavigationLog::LoadKind;

Arg clip2() { return var("clip2"); }
// The frame is read in the same script right after the call, so each trace shows what the jump did
// at once, before the clip can play on.
Code& go(Code& c, std::string method, Arg frame) {
  run(c, call(clip2(), method, {frame}));
  return trace(c, var("clip2._currentframe"));
}

TEST(MovieClipTimeline, GotoFramesByNumberTextAndLabel) {
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    go(c, "gotoAndStop", n(3));
    go(c, "gotoAndStop", n(0));             // nothing
    go(c, "gotoAndStop", n(-2));            // nothing
    go(c, "gotoAndStop", n(4294967297.0));  // 2^32 + 1 is frame 1
    go(c, "gotoAndStop", n(6));
    go(c, "gotoAndStop", n(2.5));       // text: the clip at path "2" does not exist
    go(c, "gotoAndStop", s("MIDDLE"));  // labels compare without case
    // Text that is a whole number is taken as a frame number, while an unknown label leaves the
    // clip on 7.
    go(c, "gotoAndStop", s("7"));
    go(c, "gotoAndStop", s("nowhere"));
    // Text before the colon names the clip to move, here clip2 by its full path, and the part
    // after it is the frame.
    go(c, "gotoAndPlay", s("_root.clip2:2"));
    trace(c, var("clip2._currentframe"));
  });
  EXPECT_EQ(out, (Traces{"3", "3", "3", "1", "6", "6", "4", "7", "7", "2", "2"}));
}

TEST(MovieClipTimeline, StepsStopAndHoldAtTheEnds) {
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    go(c, "gotoAndStop", n(10));
    // clip2 has 10 frames: nextFrame on 10 and prevFrame on 1 stay put and do not wrap round.
    run(c, call(clip2(), "nextFrame"));
    trace(c, var("clip2._currentframe"));
    run(c, call(clip2(), "gotoAndStop", {n(1)}));
    run(c, call(clip2(), "prevFrame"));
    trace(c, var("clip2._currentframe"));
    // Set playing first, so that nextFrame's own stop can be seen in the second run: that run
    // plays another frame and still finds 2.
    run(c, call(clip2(), "play"));
    run(c, call(clip2(), "nextFrame"));
    trace(c, var("clip2._currentframe"));
  });
  EXPECT_EQ(out, (Traces{"10", "10", "1", "2"}));
  // nextFrame stopped it again.
  EXPECT_EQ(scene.run([](Code& c) { trace(c, var("clip2._currentframe")); }), (Traces{"2"}));
}

TEST(MovieClipTimeline, VersionsAndByteCounts) {
  ClipScene scene(7);
  const Traces out = scene.run([](Code& c) {
    trace(c, call(clip2(), "getSWFVersion"));
    trace(c, call(var("_root"), "getBytesTotal"));
    trace(c, call(var("_root"), "getBytesLoaded"));
    trace(c, call(clip2(), "attachAudio", {b(true)}));
  });
  // The expected count is read from the movie's header, since the length depends on the tags the
  // scene writes.
  const std::string total = scene.player().with([](UpdateContext& context) {
    return std::to_string(kestrune::test::root_of(context).movie()->header.uncompressed_len);
  });
  EXPECT_EQ(out, (Traces{"7", total, total, "undefined"}));
}

TEST(MovieClipTimeline, GetUrlRoutesFsCommandsAndSendsLocalsOnlyForAStringMethod) {
  ClipScene scene;
  scene.run([](Code& c) {
    // The prefix is matched without case and what follows it is the command; the second argument
    // goes along as text, so leaving it out gives "undefined".
    run(c, call(clip2(), "getURL", {s("FSCommand:quit"), s("x")}));
    run(c, call(clip2(), "getURL", {s("fscommand:")}));
    // A numeric method still navigates but sends no variables; the string "POST" in the next call
    // attaches them.
    run(c, call(clip2(), "getURL", {s("page"), s("_self"), n(1)}));
    run(c, call(clip2(), "getURL", {s("page2"), s("w"), s("POST")}));
    run(c, call(clip2(), "getURL"));
  });
  const auto& log = scene.navigation();
  ASSERT_EQ(log.fs_commands.size(), 2u);
  EXPECT_EQ(log.fs_commands[0].command, "quit");
  EXPECT_EQ(log.fs_commands[0].arguments, "x");
  EXPECT_EQ(log.fs_commands[1].command, "");
  EXPECT_EQ(log.fs_commands[1].arguments, "undefined");
  ASSERT_EQ(log.navigations.size(), 2u);
  EXPECT_EQ(log.navigations[0].url, "page");
  EXPECT_EQ(log.navigations[0].target, "_self");
  EXPECT_FALSE(log.navigations[0].variables);
  ASSERT_TRUE(log.navigations[1].variables);
  EXPECT_EQ(log.navigations[1].variables->method, NavigationMethod::Post);
}

TEST(MovieClipTimeline, LoadsGoToTheLoadManager) {
  ClipScene scene;
  scene.run([](Code& c) {
    // A variable of clip2 itself, which loadVariables sends: with GET it joins the URL as v=a+b,
    // the space written as a plus.
    set_member(c, clip2(), "v", s("a b"));
    run(c, call(clip2(), "loadMovie", {s("m.swf")}));
    run(c, call(clip2(), "loadVariables", {s("vars.txt"), s("GET")}));
    run(c, call(clip2(), "unloadMovie"));
  });
  const auto& loads = scene.navigation().loads;
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_EQ(loads[0].kind, Kind::Movie);
  EXPECT_EQ(loads[0].clip, "clip2");
  EXPECT_EQ(loads[0].request->url, "m.swf");
  EXPECT_EQ(loads[1].kind, Kind::Form);
  EXPECT_EQ(loads[1].request->url, "vars.txt?v=a+b");
  EXPECT_EQ(loads[2].kind, Kind::Unload);
}

}  // namespace
}  // namespace kestrune::avm1::testing
