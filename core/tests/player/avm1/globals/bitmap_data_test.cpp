// flash.display.BitmapData on a real player (with the backend that draws
// nothing): each case builds its bitmaps in variables of the root and traces
// what the members answer.
#include <gtest/gtest.h>

#include <zlib.h>

#include "base/log.hpp"
#include "movie_clip_scene.hpp"

namespace kestrune::avm1::testing {
namespace bitmap_data_test {

// Log target under which the size warning is expected.
constexpr std::string_view kTarget = "kestrune_core::avm1::globals::bitmap_data";

// new <package>.<name>(args)
Arg make(std::string package, std::string name, std::vector<Arg> args) {
  // The arguments are captured by value, so the result can be stored and emitted several times.
  // They are pushed last to first, which leaves the first on top under the count, then the package
  // object and the class name follow for NewMethod.
  return [package, name, args](Code& c) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) (*it)(c);
    c.push_int(static_cast<std::int32_t>(args.size()));
    var(package)(c);
    c.push_str(name).op(ActionCode::NewMethod);
  };
}
Arg bitmap(std::vector<Arg> args) { return make("flash.display", "BitmapData", std::move(args)); }
Arg rect(double x, double y, double w, double h) {
  return obj({{"x", n(x)}, {"y", n(y)}, {"width", n(w)}, {"height", n(h)}});
}
Arg pt(double x, double y) { return obj({{"x", n(x)}, {"y", n(y)}}); }
// An array literal.
Arg list_of(std::vector<Arg> items) {
  // Items are pushed in reverse because InitArray pops element 0 first.
  return [items](Code& c) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) (*it)(c);
    c.push_int(static_cast<std::int32_t>(items.size())).op(ActionCode::InitArray);
  };
}
// The variable is looked up when the emitted code runs, not when the Arg is built. A dotted path
// to a class works too, as the loadBitmap calls show.
Arg m(std::string variable, std::string method, std::vector<Arg> args = {}) {
  return call(var(std::move(variable)), std::move(method), std::move(args));
}

// Version 9 stops at 2880 a side. Version 10 allows 8191 a side but also limits the area: 8191 x
// 2048 is 16,775,168 pixels and passes, while one more row gives 16,783,359 and fails. Version 12
// still refuses a side of 10,000, which 13 accepts. At four bytes a pixel, 23170 squared is
// 2,147,395,600 bytes, just under 2^31, and 23171 squared is just over.
TEST(Avm1BitmapData, SizeLimitsFollowTheVersionOfTheRunningCode) {
  struct Case {
    std::uint8_t version;
    double width;
    double height;
    bool made;
  };
  const Case cases[] = {
      {9, 2880, 2880, true},     {9, 2881, 1, false},       {10, 8191, 2048, true}, {10, 8191, 2049, false},
      {10, 8192, 1, false},      {12, 10000, 1, false},     {13, 10000, 1, true},   {13, 0, 5, false},
      {13, 23171, 23171, false}, {13, 23170, 23170, false},  // allowed, but 2 GiB is past the arena's budget
  };
  for (const Case& k : cases) {
    ClipScene scene(k.version);
    // The capture has to exist before the script runs, or the warning would be missed.
    base::log::Capture log("warn");
    const auto traces = scene.run([&](Code& c) {
      set(c, "bd", bitmap({n(k.width), n(k.height)}));
      trace(c, get_member(var("bd"), "width"));
      trace(c, get_member(var("bd"), "height"));
    });
    // Whole doubles format without a decimal point, so the same text matches the traces and the
    // logged size.
    const std::string size = fmt::format("{}x{}", k.width, k.height);
    if (k.made) {
      EXPECT_EQ(traces, (Traces{fmt::format("{}", k.width), fmt::format("{}", k.height)})) << size;
    } else {
      // A refused size still leaves an object in the variable, and its members answer -1.
      EXPECT_EQ(traces, (Traces{"-1", "-1"})) << size;
      EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "Invalid BitmapData size: " + size)) << size;
    }
  }
}

// One argument is too few to make a store, but the constructor still gives an object. The channel
// constants belong to the class and need no bitmap.
TEST(Avm1BitmapData, AnObjectWithoutAStoreAnswersMinusOne) {
  ClipScene scene;
  const auto traces = scene.run([&](Code& c) {
    set(c, "bd", bitmap({n(100)}));
    trace(c, get_member(var("bd"), "width"));
    trace(c, get_member(var("bd"), "transparent"));
    trace(c, m("bd", "getPixel", {n(0), n(0)}));
    trace(c, m("bd", "dispose"));
    trace(c, get_member(var("flash.display.BitmapData"), "RED_CHANNEL"));
    trace(c, get_member(var("flash.display.BitmapData"), "ALPHA_CHANNEL"));
  });
  EXPECT_EQ(traces, (Traces{"-1", "-1", "-1", "-1", "1", "8"}));
}

// Colours come back as signed 32-bit numbers. The default fill is opaque white, so getPixel32
// gives -1 and getPixel, without alpha, 16777215. setPixel keeps the alpha: 0xFF0000 reads back as
// 0xFFFF0000, or -65536.
TEST(Avm1BitmapData, PixelsReadBackAsScriptColours) {
  ClipScene scene;
  const auto traces = scene.run([&](Code& c) {
    set(c, "bd", bitmap({n(4), n(4)}));
    trace(c, m("bd", "getPixel32", {n(0), n(0)}));
    trace(c, m("bd", "getPixel", {n(0), n(0)}));
    trace(c, m("bd", "setPixel", {n(0), n(0), n(0xFF0000)}));
    trace(c, m("bd", "getPixel32", {n(0), n(0)}));
    trace(c, m("bd", "setPixel32", {n(1), n(0), n(0xFF0000FF)}));
    trace(c, m("bd", "getPixel", {n(1), n(0)}));
    // A missing coordinate answers -1, while a position outside the bitmap answers 0, which looks
    // the same as black.
    trace(c, m("bd", "getPixel", {n(1)}));
    trace(c, m("bd", "getPixel", {n(-1), n(0)}));
    trace(c, get_member(var("bd"), "transparent"));
    trace(c, get_member(var("bd"), "rectangle"));
    set(c, "opaque", bitmap({n(2), n(2), b(false), n(0x80102030)}));
    // An opaque bitmap drops the alpha it is given: 0x80102030 is held as 0xFF102030, which is
    // -15720400.
    trace(c, m("opaque", "getPixel32", {n(0), n(0)}));
  });
  EXPECT_EQ(traces, (Traces{"-1", "16777215", "0", "-65536", "0", "255", "-1", "0", "true", "(x=0, y=0, w=4, h=4)",
                            "-15720400"}));
}

TEST(Avm1BitmapData, FillsAndSearches) {
  ClipScene scene;
  const auto traces = scene.run([&](Code& c) {
    set(c, "bd", bitmap({n(4), n(4), b(false), n(0)}));
    // The green square covers x and y from 1 to 2 and leaves a black ring one pixel wide, which
    // the searches and fills below rely on.
    trace(c, m("bd", "fillRect", {rect(1, 1, 2, 2), n(0xFF00FF00)}));
    trace(c, m("bd", "getPixel", {n(1), n(2)}));
    // A rectangle without a height answers -1 and must paint nothing; the bounds found next would
    // otherwise change.
    trace(c, m("bd", "fillRect", {obj({{"x", n(0)}, {"y", n(0)}, {"width", n(4)}}), n(0xFFFFFFFF)}));
    trace(c, m("bd", "getColorBoundsRect", {n(0xFFFFFFFF), n(0xFF00FF00)}));
    // With false the search is for pixels that are not green. The ring touches all four edges, so
    // the answer is the whole bitmap.
    trace(c, m("bd", "getColorBoundsRect", {n(0xFFFFFFFF), n(0xFF00FF00), b(false)}));
    // The ring is connected, so a fill from one corner reaches the opposite one. It answers 1 here
    // and 0 when repeated below, since the start already has that colour.
    trace(c, m("bd", "floodFill", {n(0), n(0), n(0xFF0000FF)}));
    trace(c, m("bd", "getPixel", {n(3), n(3)}));
    trace(c, m("bd", "floodFill", {n(0), n(0), n(0xFF0000FF)}));
    trace(c, m("bd", "scroll", {n(1), n(0)}));
    // The scroll moved the green of (2, 1) to (3, 1), over the blue of the ring.
    trace(c, m("bd", "getPixel", {n(3), n(1)}));
  });
  EXPECT_EQ(traces, (Traces{"0", "65280", "-1", "(x=1, y=1, w=2, h=2)", "(x=0, y=0, w=4, h=4)", "1", "255", "0", "0",
                            "65280"}));
}

// The four members that answer -1 when they worked, next to their effect.
TEST(Avm1BitmapData, ChannelAndColourMembersAnswerMinusOne) {
  ClipScene scene;
  const auto traces = scene.run([&](Code& c) {
    set(c, "red", bitmap({n(2), n(2), b(false), n(0xFF0000)}));
    set(c, "bd", bitmap({n(2), n(2), b(false), n(0)}));
    // Channel 1 is red and 4 is blue, so the source's full red lands in blue and the pixel reads
    // 255.
    trace(c, m("bd", "copyChannel", {var("red"), rect(0, 0, 2, 2), pt(0, 0), n(1), n(4)}));
    trace(c, m("bd", "getPixel", {n(0), n(0)}));
    trace(c, m("bd", "colorTransform",
               {rect(0, 0, 1, 1),
                make("flash.geom", "ColorTransform", {n(1), n(1), n(1), n(1), n(16), n(0), n(0), n(0)})}));
    // The transform added 16 to the red of this one pixel: 16 * 65536 + 255 = 1048831. The 1 x 1
    // rectangle leaves the pixel at (1, 1) as it was for the merge below.
    trace(c, m("bd", "getPixel", {n(0), n(0)}));
    trace(c, m("bd", "colorTransform", {rect(0, 0, 1, 1), obj({})}));
    // Both arguments are bad here, and the -2 shows that the rectangle is judged before the
    // transform, whose own code is -3.
    trace(c, m("bd", "colorTransform", {obj({}), obj({})}));
    // A multiplier of 256 takes red wholly from the source and 0 keeps green and blue, so red
    // joins the existing blue: 0xFF00FF, or 16711935.
    trace(c, m("bd", "merge", {var("red"), rect(0, 0, 2, 2), pt(0, 0), n(256), n(0), n(0)}));
    trace(c, m("bd", "getPixel", {n(1), n(1)}));
    // Without any palette arrays the channels pass through unchanged, so this acts as a plain copy
    // of the red source.
    trace(c, m("bd", "paletteMap", {var("red"), rect(0, 0, 2, 2), pt(0, 0), undef()}));
    trace(c, m("bd", "getPixel", {n(1), n(1)}));
  });
  EXPECT_EQ(traces, (Traces{"-1", "255", "-1", "1048831", "-3", "-2", "-1", "16711935", "-1", "16711680"}));
}

TEST(Avm1BitmapData, SourceArgumentsGiveTheirCodes) {
  ClipScene scene;
  const auto traces = scene.run([&](Code& c) {
    set(c, "bd", bitmap({n(2), n(2)}));
    set(c, "gone", bitmap({n(2), n(2)}));
    // A disposed bitmap is still a BitmapData object, which is how the tests below tell "not a
    // bitmap" (-2) from "no store" (-3).
    run(c, m("gone", "dispose"));
    trace(c, m("bd", "copyPixels", {obj({}), rect(0, 0, 1, 1), pt(0, 0)}));
    trace(c, m("bd", "copyPixels", {var("gone"), rect(0, 0, 1, 1), pt(0, 0)}));
    // An incomplete rectangle has its own code, -4, while leaving out the destination point on the
    // next line gives -1.
    trace(c, m("bd", "copyPixels", {var("bd"), obj({{"x", n(0)}}), pt(0, 0)}));
    trace(c, m("bd", "copyPixels", {var("bd"), rect(0, 0, 1, 1)}));
    trace(c, m("bd", "threshold", {var("gone"), rect(0, 0, 1, 1), pt(0, 0), s("=="), n(0)}));
    trace(c, m("bd", "applyFilter", {n(3), rect(0, 0, 1, 1), pt(0, 0), obj({})}));
    // The source is good this time, so the -1 comes from the plain object passed as the filter.
    trace(c, m("bd", "applyFilter", {var("bd"), rect(0, 0, 1, 1), pt(0, 0), obj({})}));
    trace(c, m("bd", "draw", {var("gone")}));
    trace(c, m("bd", "draw", {obj({})}));
    // compare gives a disposed bitmap -2, where copyPixels, threshold and draw give it -3.
    trace(c, m("bd", "compare", {var("gone")}));
  });
  EXPECT_EQ(traces, (Traces{"-2", "-3", "-4", "-1", "-3", "-2", "-1", "-3", "-2", "-2"}));
}

TEST(Avm1BitmapData, CopyPixelsMergesAlphaOnlyWithAnAlphaBitmap) {
  ClipScene scene;
  const auto traces = scene.run([&](Code& c) {
    // Half-transparent red over opaque blue: copied as it is without
    // merging, blended with an alpha bitmap and no sixth argument.
    set(c, "half", bitmap({n(1), n(1), b(true), n(0x80FF0000)}));
    set(c, "mask", bitmap({n(1), n(1), b(true), n(0xFFFFFFFF)}));
    set(c, "plain", bitmap({n(1), n(1), b(true), n(0xFF0000FF)}));
    trace(c, m("plain", "copyPixels", {var("half"), rect(0, 0, 1, 1), pt(0, 0)}));
    trace(c, m("plain", "getPixel32", {n(0), n(0)}));
    set(c, "merged", bitmap({n(1), n(1), b(true), n(0xFF0000FF)}));
    trace(c, m("merged", "copyPixels", {var("half"), rect(0, 0, 1, 1), pt(0, 0), var("mask"), pt(0, 0)}));
    trace(c, m("merged", "getPixel32", {n(0), n(0)}));
  });
  // The entries are indexed below, so the count is asserted first.
  ASSERT_EQ(traces.size(), 4u);
  EXPECT_EQ(traces[0], "0");
  EXPECT_EQ(traces[1], "-2130771968");  // 0x80FF0000 as it was
  EXPECT_EQ(traces[2], "0");
  // Red over blue at half strength: opaque, half of each.
  const auto merged = static_cast<std::uint32_t>(std::stoll(traces[3]));
  // The trace is a signed number; the cast to 32 unsigned bits above restores the ARGB layout, so
  // the shifts pick out the channels. The tolerance of 2 on red and blue leaves room for rounding
  // in the blend.
  EXPECT_EQ(merged >> 24, 0xFFu) << traces[3];
  EXPECT_NEAR(static_cast<double>((merged >> 16) & 0xFF), 128, 2) << traces[3];
  EXPECT_NEAR(static_cast<double>(merged & 0xFF), 127, 2) << traces[3];
}

TEST(Avm1BitmapData, ThresholdTakesAnUnknownOperationAsLessThan) {
  ClipScene scene;
  const auto traces = scene.run([&](Code& c) {
    // Three pixels below the threshold, one equal, one above: only "<"
    // counts three.
    set(c, "src", bitmap({n(5), n(1), b(false), n(0x000010)}));
    run(c, m("src", "setPixel", {n(3), n(0), n(0x000030)}));
    run(c, m("src", "setPixel", {n(4), n(0), n(0x000040)}));
    for (const Arg& operation : {s("<"), s("foo"), n(3), s(">="), s("==")}) {
      set(c, "bd", bitmap({n(5), n(1), b(false), n(0)}));
      // The pixels compare with their alpha, which is 0xFF in an opaque bitmap, so the threshold
      // has to carry 0xFF too. Against 0x30 the blues 0x10, 0x10, 0x10, 0x30 and 0x40 give 3 for
      // "<", 2 for ">=" and 1 for "==".
      trace(c, m("bd", "threshold", {var("src"), rect(0, 0, 5, 1), pt(0, 0), operation, n(0xFF000030), n(0xFFFF0000)}));
    }
  });
  EXPECT_EQ(traces, (Traces{"3", "3", "3", "2", "1"}));
}

TEST(Avm1BitmapData, DissolveNoiseAndPerlinNoise) {
  ClipScene scene;
  const auto traces = scene.run([&](Code& c) {
    set(c, "src", bitmap({n(2), n(2), b(false), n(0xFF0000)}));
    set(c, "bd", bitmap({n(2), n(2), b(false), n(0)}));
    // With no pixel count given, the pixel at (0, 0) is still black afterwards.
    trace(c, m("bd", "pixelDissolve", {var("src"), rect(0, 0, 2, 2), pt(0, 0), n(7)}));
    trace(c, m("bd", "getPixel", {n(0), n(0)}));
    // A count of 4 covers the whole 2 x 2 bitmap, so the pixel read next must be red whatever
    // order the dissolve visits them in.
    run(c, m("bd", "pixelDissolve", {var("src"), rect(0, 0, 2, 2), pt(0, 0), n(7), n(4)}));
    trace(c, m("bd", "getPixel", {n(1), n(1)}));
    // The upper bound lies below the lower one, and the lower one wins: each channel of the pixel
    // is 200, which makes 0xC8C8C8, or 13158600.
    trace(c, m("bd", "noise", {n(1), n(200), n(100)}));
    trace(c, m("bd", "getPixel", {n(0), n(1)}));
    // A count of octaves in the billions reads only the offsets the noise
    // can use.
    trace(c, m("bd", "perlinNoise",
               {n(4), n(4), n(2147483647), n(1), b(false), b(true), n(7), b(false), list_of({pt(1, 1), pt(2, 2)})}));
    // Stopping after the fifth argument answers -1.
    trace(c, m("bd", "perlinNoise", {n(4), n(4), n(2), n(1), b(false)}));
  });
  EXPECT_EQ(traces, (Traces{"0", "0", "16711680", "0", "13158600", "0", "-1"}));
}

TEST(Avm1BitmapData, CompareCloneAndDispose) {
  ClipScene scene;
  const auto traces = scene.run([&](Code& c) {
    set(c, "a", bitmap({n(10), n(10), b(false), n(0x123456)}));
    set(c, "b", m("a", "clone"));
    // Equal bitmaps compare to 0. Writing to the clone must not show in the original, so the next
    // read of a still gives 0x123456, or 1193046.
    trace(c, m("a", "compare", {var("b")}));
    run(c, m("b", "setPixel", {n(0), n(0), n(0x123457)}));
    trace(c, m("a", "getPixel", {n(0), n(0)}));
    set(c, "d", m("a", "compare", {var("b")}));
    // Bitmaps of one size that differ compare to a new bitmap of that size instead of a number.
    trace(c, get_member(var("d"), "width"));
    // A different height gives -4 and, on the next line, a different width gives -3.
    trace(c, m("a", "compare", {bitmap({n(10), n(11)})}));
    trace(c, m("a", "compare", {bitmap({n(11), n(10)})}));
    // The first dispose answers undefined and the second -1, because the store is gone by then.
    // The clone has a store of its own and still reads 1193047 at the end.
    trace(c, m("a", "dispose"));
    trace(c, get_member(var("a"), "transparent"));
    trace(c, m("a", "dispose"));
    trace(c, m("a", "clone"));
    trace(c, m("b", "getPixel", {n(0), n(0)}));
  });
  EXPECT_EQ(traces, (Traces{"0", "1193046", "10", "-4", "-3", "undefined", "-1", "-1", "-1", "1193047"}));
}

// Just one pixel, at (2, 2), is opaque, and the first point puts the bitmap at the origin. The
// point (2, 2) hits and (1, 1) misses, while the rectangle from (1, 1) hits because it spans both.
TEST(Avm1BitmapData, HitTestCodes) {
  ClipScene scene;
  const auto traces = scene.run([&](Code& c) {
    set(c, "bd", bitmap({n(4), n(4), b(true), n(0)}));
    run(c, m("bd", "setPixel32", {n(2), n(2), n(0xFFFFFFFF)}));
    trace(c, m("bd", "hitTest", {pt(0, 0), n(1), pt(2, 2)}));
    trace(c, m("bd", "hitTest", {pt(0, 0), n(1), pt(1, 1)}));
    trace(c, m("bd", "hitTest", {pt(0, 0), n(1), rect(1, 1, 2, 2)}));
    // An object with a width is taken as a rectangle, so lacking a height gives -3. A bad first
    // point gives -2 and a bad point for the second bitmap -4, but that last point may be left out
    // altogether.
    trace(c, m("bd", "hitTest", {pt(0, 0), n(1), obj({{"x", n(0)}, {"y", n(0)}, {"width", n(1)}})}));
    trace(c, m("bd", "hitTest", {obj({{"x", n(0)}}), n(1), pt(2, 2)}));
    trace(c, m("bd", "hitTest", {pt(0, 0), n(1), var("bd"), obj({})}));
    trace(c, m("bd", "hitTest", {pt(0, 0), n(1), var("bd")}));
  });
  EXPECT_EQ(traces, (Traces{"true", "false", "true", "-3", "-2", "-4", "true"}));
}

// A width past 2^31 is held to 2^31 - 1, so the filter still covers the
// rectangle (the backend without filters copies it unchanged); read as
// an unsigned value and passed on as a signed one it would be -1 and
// copy nothing.
TEST(Avm1BitmapData, ApplyFilterHoldsItsRectangleToSignedValues) {
  ClipScene scene;
  const auto traces = scene.run([&](Code& c) {
    set(c, "src", bitmap({n(4), n(4), b(false), n(0xFF0000)}));
    set(c, "bd", bitmap({n(4), n(4), b(false), n(0)}));
    trace(c,
          m("bd", "applyFilter", {var("src"), rect(0, 0, 3e9, 4), pt(0, 0), make("flash.filters", "BlurFilter", {})}));
    // The far corner turns red only if the copy spans the full width and height.
    trace(c, m("bd", "getPixel", {n(3), n(3)}));
  });
  EXPECT_EQ(traces, (Traces{"0", "16711680"}));
}

// A clip rectangle reaching past 2^31 twips saturates: the whole store is
// still drawn, where a wrapped product would clip everything away.
TEST(Avm1BitmapData, DrawCopiesAStoreInsideItsClipRectangle) {
  ClipScene scene;
  // One Arg serves both draws; each use emits its own construction of a Matrix.
  const Arg identity = make("flash.geom", "Matrix", {});
  const auto traces = scene.run([&](Code& c) {
    set(c, "src", bitmap({n(4), n(4), b(false), n(0xFF0000)}));
    set(c, "bd", bitmap({n(4), n(4), b(false), n(0)}));
    // The two undefined arguments fill the colour transform and blend mode places so that the clip
    // rectangle comes fifth. Clipped to one pixel, the draw reddens (0, 0) and leaves (2, 2)
    // black.
    trace(c, m("bd", "draw", {var("src"), identity, undef(), undef(), rect(0, 0, 1, 1)}));
    trace(c, m("bd", "getPixel", {n(0), n(0)}));
    trace(c, m("bd", "getPixel", {n(2), n(2)}));
    // There are 20 twips to a pixel, so this size in twips is far beyond 32 bits.
    run(c, m("bd", "draw", {var("src"), identity, undef(), undef(), rect(0, 0, 2147483647, 2147483647)}));
    trace(c, m("bd", "getPixel", {n(3), n(3)}));
  });
  EXPECT_EQ(traces, (Traces{"undefined", "16711680", "0", "16711680"}));
}

// A movie exporting a 2 x 1 image with alpha (opaque red, then half-
// transparent blue) as "pic"; the code runs on its root after frame 1.
Traces run_with_image(const std::function<void(Code&)>& build) {
  // The bytes are alpha, red, green, blue, with colours already multiplied by alpha. The second
  // pixel's blue of 128 at alpha 128 therefore reads back as full blue, 0x800000FF, or
  // -2147483393.
  const std::uint8_t argb[] = {255, 255, 0, 0, 128, 0, 0, 128};
  // compressBound gives the largest size the output can need. compress then overwrites packed_size
  // with the real length, and the buffer is cut to it so that no padding enters the tag.
  std::vector<std::uint8_t> packed(compressBound(sizeof argb));
  uLongf packed_size = packed.size();
  EXPECT_EQ(compress(packed.data(), &packed_size, argb, sizeof argb), Z_OK);
  packed.resize(packed_size);
  swf::DefineBitsLossless image;
  // Version 2 of the lossless tag is the one that carries alpha.
  image.version = 2;
  image.id = 1;
  image.width = 2;
  image.height = 1;
  image.data = packed;
  std::vector<std::uint8_t> tag;
  swf::write::Writer writer(tag, 8);
  EXPECT_TRUE(writer.write_tag(swf::Tag(std::move(image))));
  Tags tags;
  tags.raw(tag);
  kestrune::test::export_asset(tags, 1, "pic");
  tags.show_frame();
  kestrune::test::TimelinePlayer player(kestrune::test::movie_of(tags.end(), {.version = 8, .frames = 1}));
  // The first step puts the root in place so that code can be queued on it; the second step runs
  // that code.
  player.step();
  player.with([&](UpdateContext& context) {
    DisplayContext display = display_object::display_context(context);
    context.hooks.display.queue_avm1_action(display, kestrune::test::root_of(context).as_display_object(),
                                            code(build).slice(8));
  });
  player.step();
  return player.player.log->traces;
}

TEST(Avm1BitmapData, LoadBitmapDecodesAnExportedImage) {
  const auto traces = run_with_image([](Code& c) {
    set(c, "pic", m("flash.display.BitmapData", "loadBitmap", {s("pic")}));
    trace(c, get_member(var("pic"), "width"));
    trace(c, get_member(var("pic"), "height"));
    trace(c, get_member(var("pic"), "transparent"));
    trace(c, m("pic", "getPixel32", {n(0), n(0)}));
    trace(c, m("pic", "getPixel32", {n(1), n(0)}));
    // An unknown name and a missing one both answer undefined, not a negative code.
    trace(c, m("flash.display.BitmapData", "loadBitmap", {s("none")}));
    trace(c, m("flash.display.BitmapData", "loadBitmap"));
  });
  EXPECT_EQ(traces, (Traces{"2", "1", "true", "-65536", "-2147483393", "undefined", "undefined"}));
}

// Stores held only by script objects (one made by clone, one by compare)
// survive a full collection between frames.
TEST(Avm1BitmapData, StoresSurviveACollection) {
  ClipScene scene;
  scene.run([&](Code& c) {
    set(c, "bd", bitmap({n(3), n(3), b(false), n(0x123456)}));
    set(c, "copy", m("bd", "clone"));
    run(c, m("copy", "setPixel", {n(0), n(0), n(0x123457)}));
    set(c, "difference", m("bd", "compare", {var("copy")}));
  });
  // The variables live on the root, so the second run of the same scene reads what the first left,
  // with the collection in between.
  scene.player().player.lock()->collect_all();
  const auto traces = scene.run([&](Code& c) {
    trace(c, m("bd", "getPixel", {n(2), n(2)}));
    trace(c, m("copy", "getPixel", {n(0), n(0)}));
    trace(c, get_member(var("difference"), "width"));
  });
  EXPECT_EQ(traces, (Traces{"1193046", "1193047", "3"}));
}

}  // namespace bitmap_data_test
}  // namespace kestrune::avm1::testing
