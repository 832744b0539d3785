// MovieClip's members that make, number, reorder and remove display objects,
// run by script on a real player (the scene of movie_clip_scene.hpp).
#include <gtest/gtest.h>

#include <limits>

#include "base/log.hpp"
#include "core/display_object/edit_text.hpp"
#include "movie_clip_scene.hpp"

namespace kestrune::avm1::testing {
namespace {

using Op = swf::avm1::ActionCode;
constexpr std::string_view kTarget = "kestrune_core::avm1::globals::movie_clip";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Arg root() { return var("_root"); }
// Only builds the call: the Arg emits its bytecode when trace or run puts it into a script, so one
// helper serves both traced and discarded results.
Arg attach(std::string name, double depth) { return call(root(), "attachMovie", {s("sym"), s(name), n(depth)}); }
Arg depth_of(std::string path) { return call(var(path), "getDepth"); }

// Script and internal depths differ by 16384: 2130690045 + 16384 = 2130706429. An accepted attach
// returns the new clip, traced as its path. getDepth then shows the number after conversion, which
// is 0 for NaN.
TEST(MovieClipDepths, AttachMovieBiasesWrapsAndRefusesDepths) {
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    trace(c, attach("a", -1));
    trace(c, depth_of("a"));
    trace(c, attach("b", 2130690045));  // internal 2130706429, one past the last script depth
    trace(c, attach("c", kNaN));
    trace(c, depth_of("c"));
    trace(c, attach("d", 4294967296.0 + 7));  // wraps to 7
    trace(c, depth_of("d"));
  });
  EXPECT_EQ(out, (Traces{"_level0.a", "-1", "undefined", "_level0.c", "0", "_level0.d", "7"}));
}

TEST(MovieClipDepths, AttachMovieMessagesAndInitObjects) {
  base::log::Capture log("warn");
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    trace(c, call(root(), "attachMovie", {s("sym"), s("x")}));
    trace(c, call(root(), "attachMovie", {s("nothing"), s("x"), n(1)}));
    run(c, call(root(), "attachMovie", {s("sym"), s("a"), n(1), obj({{"v", n(7)}})}));
    trace(c, var("a.v"));
    // A Number is no init object, and neither is a fourth argument that is missing.
    trace(c, call(root(), "attachMovie", {s("sym"), s("b"), n(2), n(5)}));
  });
  EXPECT_EQ(out, (Traces{"undefined", "undefined", "7", "_level0.b"}));
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Error, "MovieClip.attachMovie: Too few parameters"));
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "Unable to attach 'nothing'"));
}

// The handler sits on the prototype, so a clip just made inherits it. Its trace comes before the
// clip's path because it runs inside the call, before the result is returned.
TEST(MovieClipDepths, CreateEmptyMovieClipCallsOnConstructOnceAndSurvivesItsThrow) {
  base::log::Capture log("warn");
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    set_member(c, var("MovieClip.prototype"), "onConstruct", function(Code().push_str("constructed").op(Op::Trace)));
    trace(c, call(root(), "createEmptyMovieClip", {s("e"), n(3)}));
    // The replacement handler throws. The error ends there and is logged as uncaught, while the
    // calling script goes on, gets clip f and reads its depth, 4.
    set_member(c, var("MovieClip.prototype"), "onConstruct", function(Code().push_str("boom").op(Op::Throw)));
    trace(c, call(root(), "createEmptyMovieClip", {s("f"), n(4)}));
    trace(c, depth_of("f"));
  });
  EXPECT_EQ(out, (Traces{"constructed", "_level0.e", "_level0.f", "4"}));
  EXPECT_TRUE(log.contains("kestrune_core::avm1::activation", base::log::Level::Warn, "Uncaught AVM1 error"));
}

// Version 7 returns undefined and version 8 the field, so t is also asked for its depth, which
// proves that the field exists in both.
TEST(MovieClipDepths, CreateTextFieldMakesTheFieldInEveryVersion) {
  for (const std::uint8_t version : {7, 8}) {
    ClipScene scene(version);
    const Traces out = scene.run([](Code& c) {
      trace(c, call(root(), "createTextField", {s("t"), n(10), n(1), n(2), n(-5), n(20)}));
      trace(c, call(var("t"), "getDepth"));
    });
    const std::string made = version >= 8 ? "_level0.t" : "undefined";
    EXPECT_EQ(out, (Traces{made, "10"})) << int{version};
    // The box keeps the width as given.
    scene.player().with([](UpdateContext& context) {
      const auto field = display_object::child_by_name(kestrune::test::root_of(context).as_display_object(),
                                                       wstr::WStr::from_latin1("t"), true);
      ASSERT_TRUE(field);
      const swf::Rectangle box = EditText::expect(*field).current_bounds();
      // Bounds are in twips, 20 to a pixel: a width of -5 gives -100, neither clamped to zero nor
      // made positive.
      EXPECT_EQ(box.x_max.value - box.x_min.value, -100);
    });
  }
}

TEST(MovieClipDepths, DuplicateMovieClip) {
  {
    ClipScene scene(8);
    const Traces out = scene.run([](Code& c) {
      // The depth is left out and becomes 0. The copy takes over the source's position, read below
      // as _x 10.
      trace(c, call(var("clip2"), "duplicateMovieClip", {s("d")}));
      trace(c, depth_of("d"));
      trace(c, var("d._x"));
      trace(c, call(root(), "duplicateMovieClip", {s("r"), n(5)}));  // a level's root has no parent clip
      trace(c, var("r"));
    });
    EXPECT_EQ(out, (Traces{"_level0.d", "0", "10", "undefined", "undefined"}));
  }
  // In version 5 the call returns undefined yet still makes the copy, so its result does not tell
  // whether it worked.
  ClipScene swf5(5);
  EXPECT_EQ(swf5.run([](Code& c) {
    trace(c, call(var("clip2"), "duplicateMovieClip", {s("d"), n(3)}));
    trace(c, var("d"));
  }),
            (Traces{"undefined", "_level0.d"}));
}

// clip2 starts at script depth -16383, below the range that removeMovieClip acts on, so the first
// call leaves it in place. After swapDepths(10) the same call removes it and the name resolves to
// undefined.
TEST(MovieClipDepths, RemoveMovieClipTakesOnlyScriptDepths) {
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    run(c, call(var("clip2"), "removeMovieClip"));
    trace(c, depth_of("clip2"));
    run(c, call(var("clip2"), "swapDepths", {n(10)}));
    trace(c, depth_of("clip2"));
    run(c, call(var("clip2"), "removeMovieClip"));
    trace(c, var("clip2"));
  });
  EXPECT_EQ(out, (Traces{"-16383", "10", "undefined"}));
}

TEST(MovieClipDepths, SwapDepthsWithTargets) {
  base::log::Capture log("warn");
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    run(c, attach("a", 5));
    run(c, call(var("a"), "swapDepths", {var("clip2")}));
    trace(c, depth_of("a"));
    trace(c, depth_of("clip2"));
    run(c, call(root(), "createEmptyMovieClip", {s("e"), n(3)}));
    run(c, call(var("e"), "createEmptyMovieClip", {s("inner"), n(1)}));
    // The parent of inner is e while that of a is the root, so this swap is refused; the next one
    // names a target that does not resolve. The last depth read, still -16383, shows that neither
    // call moved a.
    run(c, call(var("a"), "swapDepths", {var("e.inner")}));
    run(c, call(var("a"), "swapDepths", {s("nowhere")}));
    trace(c, depth_of("a"));
  });
  EXPECT_EQ(out, (Traces{"-16383", "5", "-16383"}));
  EXPECT_TRUE(
      log.contains(kTarget, base::log::Level::Warn, "MovieClip.swapDepths: Objects do not have the same parent"));
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "MovieClip.swapDepths: Invalid target"));
}

// The scene's own objects sit at negative depths and do not count, so the first answer is 0; once
// a takes 0 it is 1. An empty depth such as 99 gives undefined.
TEST(MovieClipDepths, NextHighestDepthAndInstancesAtDepths) {
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    trace(c, call(root(), "getNextHighestDepth"));
    run(c, attach("a", 0));
    trace(c, call(root(), "getNextHighestDepth"));
    trace(c, call(root(), "getInstanceAtDepth", {n(-16383)}));
    trace(c, call(root(), "getInstanceAtDepth", {n(-16382)}));  // the shape answers with its clip
    trace(c, call(root(), "getInstanceAtDepth", {n(99)}));
  });
  EXPECT_EQ(out, (Traces{"0", "1", "_level0.clip2", "_level0", "undefined"}));
}

TEST(MovieClipDepths, SetMask) {
  ClipScene scene;
  const Traces out = scene.run([](Code& c) {
    run(c, attach("m", 1));
    trace(c, call(var("clip2"), "setMask", {s("")}));
    trace(c, call(var("clip2"), "setMask", {var("m")}));
    trace(c, call(var("clip2"), "setMask", {null_value()}));
    trace(c, call(var("clip2"), "setMask"));
  });
  EXPECT_EQ(out, (Traces{"false", "true", "true", "undefined"}));
}

// Clips that attach another clip from their own load handler never end by
// themselves; the script time limit stops them within the frame.
TEST(MovieClipDepths, SelfAttachingClipsAreStoppedByTheTimeLimit) {
  ClipScene scene(8, std::chrono::nanoseconds(0));
  const Code on_load = code([](Code& c) {
    // The first n stays on the stack as the name for SetVariable while the second is replaced by
    // its value and incremented: n = n + 1.
    c.push_str("n").push_str("n").op(Op::GetVariable).op(Op::Increment).op(Op::SetVariable);
    run(c, call(var("_root"), "attachMovie", {s("sym"), s("again"), var("n")}));
    c.push_str("load").op(Op::Trace);
  });
  const Traces out = scene.run([&](Code& c) {
    // The handler must be on the prototype before the first attach, so that this clip and those it
    // leads to inherit it.
    set_member(c, var("MovieClip.prototype"), "onLoad", function(on_load));
    run(c, attach("first", 0));
  });
  // With no time at all the first clock check, after 2000 actions, ends
  // every script of the frame.
  ASSERT_GT(out.size(), 10u);
  // One pass of the handler runs several actions but traces once, so 2000 actions yield fewer than
  // 2000 traces. The lower bound above shows that the chain got going and that back() has an
  // element to read.
  EXPECT_LT(out.size(), 2000u);
  EXPECT_EQ(out.back(), "load");
  const std::size_t clips = scene.player().with([](UpdateContext& context) {
    return kestrune::test::root_of(context).as_display_object().get().children->num_children();
  });
  EXPECT_LT(clips, 2000u);
  const Traces next = scene.run([](Code& c) { c.push_str("next").op(Op::Trace); });
  EXPECT_EQ(next.front(), "next") << "scripts run again in the next frame";
}

}  // namespace
}  // namespace kestrune::avm1::testing
