// MovieClip's bounds, coordinate spaces, hit tests and dragging on a real
// player; clip2 sits at (10, 20) pixels of the root.
#include <gtest/gtest.h>

#include <limits>

#include "base/log.hpp"
#include "movie_clip_scene.hpp"

namespace kestrune::avm1::testing {
namespace movie_clip_geometry_test {

// The log target under which the two conversion calls are expected to file their warnings.
constexpr std::string_view kTarget = "kestrune_core::avm1::globals::movie_clip";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Arg bounds_x_min(Arg clip, std::vector<Arg> args = {}) { return get_member(call(clip, "getBounds", args), "xMin"); }

TEST(MovieClipGeometry, EmptyBoundsAndTheirSwf8Form) {
  ClipScene scene(8);
  const Traces out = scene.run([](Code& c) {
    run(c, call(var("_root"), "createEmptyMovieClip", {s("e"), n(1)}));
    // An empty clip reports 134217727 twips, which at 20 twips to the pixel is 6710886.35.
    trace(c, bounds_x_min(var("e")));
    // Asked for in another clip's space, the empty edge comes out one twip higher in this version
    // 8 movie: 134217728 / 20 = 6710886.4.
    trace(c, bounds_x_min(var("e"), {var("_root")}));
    trace(c, bounds_x_min(var("e"), {s("_level0.e")}));
    trace(c, call(var("e"), "getBounds", {s("nothing")}));
    trace(c, get_member(call(var("e"), "getRect"), "yMax"));
  });
  EXPECT_EQ(out, (Traces{"6710886.35", "6710886.4", "6710886.35", "undefined", "6710886.35"}));
}

TEST(MovieClipGeometry, PointsBetweenSpaces) {
  base::log::Capture log("warn");
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    set(c, "p", obj({{"x", n(1)}, {"y", n(2)}}));
    // The point is changed in place: clip2's offset of (10, 20) turns (1, 2) into (11, 22), which
    // the next call takes back to x = 1.
    run(c, call(var("clip2"), "localToGlobal", {var("p")}));
    trace(c, var("p.x"));
    trace(c, var("p.y"));
    run(c, call(var("clip2"), "globalToLocal", {var("p")}));
    trace(c, var("p.x"));
    set(c, "q", obj({{"x", s("1")}, {"y", n(2)}}));
    // A string is not accepted as a coordinate, even a numeric one: the call logs a warning and
    // leaves q.x at "1" rather than 11.
    run(c, call(var("clip2"), "localToGlobal", {var("q")}));
    trace(c, var("q.x"));
    run(c, call(var("clip2"), "globalToLocal"));
    // A clip scaled to nothing keeps the point, in whole twips.
    set(c, "clip2._xscale", n(0));
    set(c, "r", obj({{"x", n(1.234)}, {"y", n(5)}}));
    // An x scale of 0 has no inverse, so clip2's offset is not taken off: 1.234 pixels are 24.68
    // twips, cut to 24, which reads back as 1.2.
    run(c, call(var("clip2"), "globalToLocal", {var("r")}));
    trace(c, var("r.x"));
  });
  EXPECT_EQ(out, (Traces{"11", "22", "1", "1", "1.2"}));
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "MovieClip.localToGlobal: Invalid x and y properties"));
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "MovieClip.globalToLocal: Missing point parameter"));
}

TEST(MovieClipGeometry, HitTests) {
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    trace(c, call(var("clip2"), "hitTest", {n(kNaN), n(0)}));
    trace(c, call(var("clip2"), "hitTest", {var("clip2")}));
    trace(c, call(var("clip2"), "hitTest", {s("nothing")}));
    trace(c, call(var("clip2"), "hitTest"));
  });
  // clip2 draws nothing, so even itself it does not meet.
  EXPECT_EQ(out, (Traces{"false", "false", "false", "false"}));
}

TEST(MovieClipGeometry, TheShapeFormOfHitTestIgnoresMaskClips) {
  // Two squares covering (0, 0) to (100, 100) of the root; one becomes the
  // other's mask. Only the shape form passes over the mask.
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    run(c, call(var("_root"), "attachMovie", {s("box"), s("m"), n(10)}));
    run(c, call(var("_root"), "attachMovie", {s("box"), s("t"), n(11)}));
    // The third argument picks the shape form. (50, 50) lies inside m's square and (150, 50)
    // outside it.
    trace(c, call(var("m"), "hitTest", {n(50), n(50), b(true)}));
    trace(c, call(var("m"), "hitTest", {n(150), n(50), b(true)}));
    run(c, call(var("t"), "setMask", {var("m")}));
    trace(c, call(var("m"), "hitTest", {n(50), n(50), b(true)}));
    // The bounds form still finds m after it became a mask, and t, the clip it masks, stays
    // hittable in both forms.
    trace(c, call(var("m"), "hitTest", {n(50), n(50), b(false)}));
    trace(c, call(var("t"), "hitTest", {n(50), n(50), b(true)}));
    trace(c, call(var("t"), "hitTest", {n(50), n(50)}));
  });
  EXPECT_EQ(out, (Traces{"true", "false", "false", "true", "true", "true"}));
}

TEST(MovieClipGeometry, DragsAreNormalisedAndStoppedFromAnyClip) {
  ClipScene scene;
  // After the lock flag come left, top, right and bottom in pixels. Left 100 is beyond right 10,
  // so the two are swapped: x runs from 200 to 2000 twips and y from 0 to 1000.
  scene.run([](Code& c) { run(c, call(var("clip2"), "startDrag", {b(true), n(100), n(0), n(10), n(50)})); });
  scene.player().with([](UpdateContext& context) {
    ASSERT_TRUE(context.drag);
    EXPECT_TRUE(context.drag->lock_center);
    EXPECT_EQ(context.drag->constraint,
              (swf::Rectangle{swf::Twips(200), swf::Twips(2000), swf::Twips(0), swf::Twips(1000)}));
  });
  // A new drag replaces the one still running. With NaN for left and the other edges omitted, the
  // constraint is the default rectangle and the drag still starts.
  scene.run([](Code& c) { run(c, call(var("clip2"), "startDrag", {b(false), n(kNaN)})); });
  scene.player().with([](UpdateContext& context) {
    ASSERT_TRUE(context.drag);
    EXPECT_EQ(context.drag->constraint, (swf::Rectangle{}));
  });
  scene.run([](Code& c) { run(c, call(var("_root"), "stopDrag")); });
  scene.player().with([](UpdateContext& context) { EXPECT_FALSE(context.drag); });
}

TEST(MovieClipLoader, ListenersLoadsProgressAndUnloads) {
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    set(c, "mcl", [](Code& k) { k.push_int(0).push_str("MovieClipLoader").op(ActionCode::NewObject); });
    trace(c, var("mcl._listeners.length"));
    trace(c, [](Code& k) {
      k.push_str("mcl._listeners").op(ActionCode::GetVariable).push_int(0).op(ActionCode::GetMember);
      k.push_str("mcl").op(ActionCode::GetVariable).op(ActionCode::StrictEquals);
    });
    // A number as target is a level: 5 makes _level5 at once, so the next trace already finds it.
    trace(c, call(var("mcl"), "loadClip", {s("a.swf"), n(5)}));
    trace(c, var("_level5"));
    // A URL that is not a string makes the call return false; a call lacking its target returns
    // undefined.
    trace(c, call(var("mcl"), "loadClip", {n(5), s("_root")}));
    trace(c, call(var("mcl"), "loadClip", {s("a.swf")}));
    // Both counts are the 777 that the scene writes into the movie's compressed_len.
    trace(c, get_member(call(var("mcl"), "getProgress", {var("_root")}), "bytesTotal"));
    trace(c, get_member(call(var("mcl"), "getProgress", {var("_root")}), "bytesLoaded"));
    trace(c, get_member(call(var("mcl"), "getProgress", {s("nothing_here")}), "bytesTotal"));
    trace(c, call(var("mcl"), "getProgress", {b(true)}));
    trace(c, call(var("mcl"), "unloadClip", {undef()}));
    trace(c, call(var("mcl"), "unloadClip", {var("clip2")}));
  });
  EXPECT_EQ(out, (Traces{"1", "true", "true", "_level5", "false", "undefined", "777", "777", "undefined", "undefined",
                         "false", "true"}));
  // Only the accepted loadClip and the unloadClip of clip2 reach the load manager; the refused
  // calls leave no entry, hence two.
  const auto& loads = scene.navigation().loads;
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0].clip, "_level5");
  EXPECT_EQ(loads[0].request->url, "a.swf");
  EXPECT_EQ(loads[1].kind, kestrune::testing::NavigationLog::LoadKind::Unload);
}

}  // namespace
}  // namespace kestrune::avm1::testing
