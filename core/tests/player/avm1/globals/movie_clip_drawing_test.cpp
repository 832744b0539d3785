// MovieClip's drawing members on a real player: each case draws into a new
// clip "d" and reads back the styles and steps its drawing keeps.
#include <gtest/gtest.h>

#include <limits>

#include "base/log.hpp"
#include "core/display_object/clip_drawing.hpp"
#include "movie_clip_scene.hpp"

namespace kestrune::avm1::testing {
namespace movie_clip_drawing_test {

constexpr std::string_view kTarget = "kestrune_core::avm1::globals::movie_clip";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using flag = swf::LineStyleFlag;

// A list literal.
Arg list(std::vector<Arg> items) {
  // InitArray pops the count and then the elements from index 0 on, so the items are pushed in
  // reverse with the count last: list({n(1), n(2)}) pushes 2, 1 and then the count 2.
  return [items](Code& c) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) (*it)(c);
    c.push_int(static_cast<std::int32_t>(items.size())).op(ActionCode::InitArray);
  };
}

struct Step {
  std::string method;
  std::vector<Arg> args;
};

// The drawing of a new clip after the steps; none when it never drew.
std::optional<Drawing> draw(ClipScene& scene, const std::vector<Step>& steps) {
  // Making d again at depth 1 replaces the clip of an earlier call, so one scene can serve a whole
  // table of cases. The steps run in order in the same script. The drawing is cloned below because
  // it belongs to the clip, which the next call discards.
  scene.run([&](Code& c) {
    run(c, call(var("_root"), "createEmptyMovieClip", {s("d"), n(1)}));
    for (const Step& step : steps) run(c, call(var("d"), step.method, step.args));
  });
  std::optional<Drawing> out;
  scene.player().with([&](UpdateContext& context) {
    const auto clip = display_object::child_by_name(kestrune::test::root_of(context).as_display_object(),
                                                    wstr::WStr::from_latin1("d"), true);
    ASSERT_TRUE(clip);
    if (const Drawing* drawing = kestrune::movie_clip::drawing(*clip)) out = drawing->clone();
  });
  return out;
}

// Gives a default colour both for no fill and for a fill that is not solid, so a test that expects
// such a colour has to check current_fill first.
swf::Color fill_color(const Drawing& drawing) {
  if (!drawing.current_fill()) return {};
  const auto* solid = std::get_if<swf::ColorFill>(&drawing.current_fill()->style);
  return solid ? solid->color : swf::Color{};
}

// Lambdas whose Code parameter is named c hide this function, so colours cannot be built inside
// those script bodies.
swf::Color c(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return swf::Color{r, g, b, a}; }

// Widths are in twips, 20 to a pixel: 2.5 becomes 50, and 300 is clamped to 255 and becomes 5100.
// Alpha is a percentage scaled to 0..255 and cut, so 50 gives 127.5 and then 127.
TEST(MovieClipDrawing, LineStyles) {
  struct Case {
    std::vector<Arg> args;
    swf::LineStyle expected;
    const char* why;
  };
  // miter is the raw 8.8 fixed-point value: the default limit 3 is 3 * 256 = 768, while 200 * 256
  // = 51200 does not fit into 16 signed bits and stops at 32767.
  const auto line = [](std::int32_t width, swf::Color color, std::uint16_t flags, std::int16_t miter = 0) {
    return swf::LineStyle{swf::Twips(width), swf::ColorFill{color}, flags, swf::Fixed8::from_raw(miter)};
  };
  const swf::Color black = c(0, 0, 0, 255);
  // Comparing the cases ties the bare numbers to names: 0x20 goes with the join "miter", 0x10 with
  // "bevel", 0x140 with the cap "none" and 0x280 with "square". An unknown name such as "x" or
  // "MITER" adds no bits, which is the round form. NO_CLOSE is set throughout, even when only a
  // thickness is given.
  const Case cases[] = {
      {{n(300)}, line(5100, black, flag::NO_CLOSE), "thickness clamped to 255 pixels, opaque black"},
      {{n(-5)}, line(0, black, flag::NO_CLOSE), "a negative thickness"},
      {{n(kNaN), n(0xFF0000)}, line(0, c(255, 0, 0, 255), flag::NO_CLOSE), "NaN thickness; red, opaque"},
      {{n(2.5), n(-1), n(50)}, line(50, c(255, 255, 255, 127), flag::NO_CLOSE), "alpha 50 through floats"},
      {{n(1), n(0), n(100), b(true), s("none"), s("square"), s("miter"), n(200)},
       line(20, black, flag::PIXEL_HINTING | flag::NO_V_SCALE | flag::NO_H_SCALE | 0x20 | 0x280 | flag::NO_CLOSE,
            32767),
       "every flag; the miter limit saturates"},
      {{n(1), n(0), n(100), b(false), s("vertical"), s("none"), s("MITER")},
       line(20, black, flag::NO_V_SCALE | 0x140 | flag::NO_CLOSE),
       "names match exactly: MITER is round"},
      {{n(1), n(0), n(100), b(false), s("horizontal"), s("round"), s("bevel")},
       line(20, black, flag::NO_H_SCALE | 0x10 | flag::NO_CLOSE),
       "horizontal keeps the width across"},
      {{n(1), n(0), n(100), b(false), s("normal"), s("x"), s("miter")},
       line(20, black, 0x20 | flag::NO_CLOSE, 768),
       "miter without a limit: 3"},
      {{n(1), n(0), n(100), b(false), s("normal"), s("x"), s("miter"), n(-4)},
       line(20, black, 0x20 | flag::NO_CLOSE, 0),
       "a negative limit"},
  };
  ClipScene scene;
  for (const Case& k : cases) {
    const auto drawing = draw(scene, {{"lineStyle", k.args}});
    ASSERT_TRUE(drawing && drawing->current_line()) << k.why;
    EXPECT_EQ(drawing->current_line()->style, k.expected) << k.why;
  }
  const auto ended = draw(scene, {{"lineStyle", {n(3)}}, {"lineStyle", {}}});
  ASSERT_TRUE(ended);
  EXPECT_FALSE(ended->current_line());
}

// The colour keeps its low 24 bits after conversion to an integer: 0x7F00FF00 loses its top byte,
// -1 turns white and 2^32 + 0x20 wraps to 0x20. Strings convert as numbers, hex included. Alpha is
// held to 0..100, with NaN as 0 and a missing value as opaque.
TEST(MovieClipDrawing, SolidFills) {
  struct Case {
    std::vector<Arg> args;
    swf::Color expected;
  };
  const Case cases[] = {
      {{n(0x123456)}, c(0x12, 0x34, 0x56, 255)},           {{n(0xFF0000), n(150)}, c(255, 0, 0, 255)},
      {{n(0xFF0000), n(kNaN)}, c(255, 0, 0, 0)},           {{n(-1)}, c(255, 255, 255, 255)},
      {{n(0x7F00FF00), n(50)}, c(0, 255, 0, 127)},         {{s("0x10"), s("100")}, c(0, 0, 0x10, 255)},
      {{n(4294967296.0 + 0x20), n(-3)}, c(0, 0, 0x20, 0)},
  };
  ClipScene scene;
  for (const Case& k : cases) {
    const auto drawing = draw(scene, {{"beginFill", k.args}});
    ASSERT_TRUE(drawing && drawing->current_fill());
    EXPECT_EQ(fill_color(*drawing), k.expected);
  }
  const auto ended = draw(scene, {{"beginFill", {n(1)}}, {"beginFill", {}}});
  EXPECT_FALSE(ended->current_fill());
  const auto bitmapless = draw(scene, {{"beginFill", {n(1)}}, {"beginBitmapFill", {obj({})}}});
  EXPECT_FALSE(bitmapless->current_fill());
}

TEST(MovieClipDrawing, PathStepsInTwips) {
  ClipScene scene;
  const auto drawing = draw(scene, {{"beginFill", {n(0)}},
                                    {"moveTo", {n(10), n(20)}},
                                    {"moveTo", {n(5)}},
                                    {"lineTo", {n(kNaN), n(kNaN)}},
                                    {"curveTo", {n(1), n(2), n(3.99), s("4")}},
                                    {"curveTo", {n(1), n(2), n(3)}},
                                    {"lineTo", {n(1e300), n(-1e300)}}});
  ASSERT_TRUE(drawing && drawing->current_fill());
  using P = swf::Point;
  const auto pt = [](std::int32_t x, std::int32_t y) { return P{swf::Twips(x), swf::Twips(y)}; };
  // beginFill opens the path at the pen, still at the origin, hence the leading MoveTo. The moveTo
  // with one argument and the curveTo with three add nothing. NaN becomes 0, 3.99 pixels are 79.8
  // twips and are cut to 79, and 1e300 saturates at the end of the 32-bit range.
  const std::vector<DrawCommand> expected = {
      render::MoveTo{pt(0, 0)}, render::MoveTo{pt(200, 400)}, render::LineTo{pt(0, 0)},
      render::QuadraticCurveTo{pt(20, 40), pt(79, 80)},
      render::LineTo{pt(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min())}};
  EXPECT_EQ(drawing->current_fill()->commands, expected);

  // clear has to drop what was drawn before and after endFill. The clip still has a drawing
  // afterwards, but an empty one, unlike a clip that never drew.
  const auto cleared = draw(
      scene,
      {{"beginFill", {n(0)}}, {"lineTo", {n(1), n(1)}}, {"endFill", {}}, {"lineTo", {n(2), n(2)}}, {"clear", {}}});
  ASSERT_TRUE(cleared);
  EXPECT_TRUE(cleared->paths().empty());
  EXPECT_FALSE(cleared->current_fill());
  EXPECT_TRUE(cleared->is_empty());
  // Too few coordinates convert nothing and leave the clip without a drawing.
  EXPECT_FALSE(draw(scene, {{"moveTo", {n(1)}}, {"curveTo", {n(1), n(2), n(3)}}}));
}

// The pointer leads into the Drawing held by the argument and is valid only as long as that lives.
// Null stands for no drawing, no fill, or a solid or bitmap fill.
const swf::Gradient* gradient_of(const std::optional<Drawing>& drawing) {
  if (!drawing || !drawing->current_fill()) return nullptr;
  const auto& style = drawing->current_fill()->style;
  if (const auto* g = std::get_if<swf::LinearGradientFill>(&style)) return &g->gradient;
  if (const auto* g = std::get_if<swf::RadialGradientFill>(&style)) return &g->gradient;
  if (const auto* g = std::get_if<swf::FocalGradientFill>(&style)) return &g->gradient;
  return nullptr;
}

Arg identity_matrix() {
  return obj({{"a", n(1)}, {"b", n(0)}, {"c", n(0)}, {"d", n(1)}, {"tx", n(10)}, {"ty", n(-2)}});
}

// The two colours are red at alpha 100 and blue at alpha 50, so ratios needs two entries to pass
// the size check. more appends the optional arguments: spread, interpolation and focal point, in
// that order.
std::vector<Arg> gradient_args(std::string type, std::vector<Arg> ratios, std::vector<Arg> more = {}) {
  std::vector<Arg> args = {s(type), list({n(0xFF0000), n(0x0000FF)}), list({n(100), n(50)}), list(std::move(ratios)),
                           identity_matrix()};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(MovieClipDrawing, GradientFills) {
  ClipScene scene;
  // Ratios are cut to whole numbers before the range check, so 255.9 passes as 255 and -0.5 as 0.
  const auto linear = draw(scene, {{"beginGradientFill", gradient_args("linear", {n(255.9), n(-0.5)})}});
  const swf::Gradient* g = gradient_of(linear);
  ASSERT_TRUE(g);
  EXPECT_TRUE(std::holds_alternative<swf::LinearGradientFill>(linear->current_fill()->style));
  EXPECT_EQ(g->records, (std::vector<swf::GradientRecord>{{255, c(255, 0, 0, 255)}, {0, c(0, 0, 255, 127)}}));
  EXPECT_EQ(g->matrix.a.raw, 65536);
  EXPECT_EQ(g->matrix.d.raw, 65536);
  EXPECT_EQ(g->matrix.tx.value, 200);
  EXPECT_EQ(g->matrix.ty.value, -40);
  EXPECT_EQ(g->spread, swf::GradientSpread::Pad);
  EXPECT_EQ(g->interpolation, swf::GradientInterpolation::Rgb);

  // Unknown spread and interpolation names do not refuse the call, and a focal point of 0 yields a
  // plain radial fill. The 0.5 in the next call makes it a focal fill, stored in 8.8 form as 0.5 *
  // 256 = 128.
  const auto radial = draw(scene,
                           {{"beginGradientFill", gradient_args("radial", {n(0), n(255)}, {s("x"), s("y"), n(0)})}});
  ASSERT_TRUE(gradient_of(radial));
  EXPECT_TRUE(std::holds_alternative<swf::RadialGradientFill>(radial->current_fill()->style));

  const auto focal = draw(
      scene, {{"beginGradientFill", gradient_args("radial", {n(0), n(255)}, {s("reflect"), s("linearRGB"), n(0.5)})}});
  ASSERT_TRUE(gradient_of(focal));
  const auto* f = std::get_if<swf::FocalGradientFill>(&focal->current_fill()->style);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->focal_point.raw, 128);
  EXPECT_EQ(f->gradient.spread, swf::GradientSpread::Reflect);
  EXPECT_EQ(f->gradient.interpolation, swf::GradientInterpolation::LinearRgb);

  const auto box = draw(
      scene,
      {{"beginGradientFill",
        {s("linear"), list({n(0)}), list({n(100)}), list({n(0)}),
         obj({{"matrixType", s("box")}, {"w", n(100)}, {"h", n(50)}, {"r", n(0)}, {"x", n(10)}, {"y", n(20)}})}}});
  ASSERT_TRUE(gradient_of(box));
  // A box spans the unit gradient square (1638.4 pixels) over w x h.
  EXPECT_NEAR(gradient_of(box)->matrix.a.raw / 65536.0, 100.0 / 1638.4, 1e-4);
  // The offset is the centre of the box, since the gradient square is centred on its origin: x 10
  // plus half the width, 60 pixels or 1200 twips.
  EXPECT_EQ(gradient_of(box)->matrix.tx.value, (10 + 50) * 20);
}

// The green fill is set before the gradient call, so a refused call shows as green still being
// current. keeps_solid is false for an undefined type, which ends the fill instead of leaving it.
// With a null warning the log is not checked.
TEST(MovieClipDrawing, GradientCallsThatChangeNothing) {
  const auto solid = Step{"beginFill", {n(0x00FF00)}};
  struct Case {
    std::uint8_t version;
    std::vector<Arg> args;
    bool keeps_solid;
    const char* warning;
  };
  // Ratios run from 0 to 255, so 256 and -1 lie just outside, and type names match by exact case.
  // The last three cases are about argument counts: version 7 takes no sixth, version 8 no ninth,
  // and four are too few.
  const Case cases[] = {
      {8,
       {s("linear"), list({n(1), n(2)}), list({n(1), n(2)}), list({n(1), n(2), n(3)}), identity_matrix()},
       true,
       "beginGradientFill() received different sized arrays for colors, alphas and ratios"},
      {8, gradient_args("linear", {n(0), n(256)}), true, "beginGradientFill() received an invalid ratio value 256"},
      {8, gradient_args("linear", {n(0), n(-1)}), true, "beginGradientFill() received an invalid ratio value -1"},
      {8, gradient_args("Linear", {n(0), n(1)}), true,
       "beginGradientFill() received invalid fill type String(\"Linear\")"},
      {8, {null_value(), n(0), n(0), n(0), n(0)}, true, "beginGradientFill() received invalid fill type Null"},
      {8, {undef(), n(0), n(0), n(0), n(0)}, false, nullptr},
      {7, gradient_args("linear", {n(0), n(1)}, {s("pad")}), true, nullptr},
      {8, gradient_args("linear", {n(0), n(1)}, {s("pad"), s("rgb"), n(0), n(1)}), true, nullptr},
      {8, {s("linear"), n(0), n(0), n(0)}, true, nullptr},
  };
  for (const Case& k : cases) {
    // Made anew for each case, so a warning from an earlier case cannot satisfy a later one.
    base::log::Capture log("warn");
    ClipScene scene(k.version);
    const auto drawing = draw(scene, {solid, {"beginGradientFill", k.args}});
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->current_fill().has_value(), k.keeps_solid) << (k.warning ? k.warning : "");
    if (k.keeps_solid) {
      EXPECT_EQ(fill_color(*drawing), c(0, 255, 0, 255));
    }
    if (k.warning) {
      EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, k.warning)) << k.warning;
    }
  }
  // Five arguments are enough before SWF 8.
  ClipScene swf7(7);
  // gradient_of points into a temporary here, which lives to the end of this statement; the
  // pointer is tested and not kept.
  EXPECT_TRUE(gradient_of(draw(swf7, {solid, {"beginGradientFill", gradient_args("linear", {n(0), n(1)})}})));
}

TEST(MovieClipDrawing, HugeRecordListsAreCut) {
  base::log::Capture log("warn");
  ClipScene scene;
  // This object claims a length of 2^32 - 1 but has no elements. Passing it for colours, alphas
  // and ratios makes the sizes equal, so the size check lets it through to the cap on records. The
  // missing elements give records of zeros. Without the cap the call would try to build over four
  // billion of them.
  const Arg huge = obj({{"length", n(4294967295.0)}});
  const auto drawing = draw(scene, {{"beginGradientFill", {s("linear"), huge, huge, huge, identity_matrix()}}});
  const swf::Gradient* g = gradient_of(drawing);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->records.size(), 256u);
  EXPECT_EQ(g->records[0], (swf::GradientRecord{0, c(0, 0, 0, 0)}));
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn,
                           "beginGradientFill() received 4294967295 gradient records and keeps the first 256"));
}

// lineGradientStyle changes the line that lineStyle began: the width of 2 pixels, 40 twips, stays,
// the gradient replaces the colour and HAS_FILL is added. An invalid type leaves the solid colour
// in place.
TEST(MovieClipDrawing, LineGradientStyleFillsTheCurrentLine) {
  ClipScene scene;
  const auto drawing = draw(scene,
                            {{"lineStyle", {n(2)}}, {"lineGradientStyle", gradient_args("radial", {n(0), n(255)})}});
  ASSERT_TRUE(drawing && drawing->current_line());
  const auto& style = drawing->current_line()->style;
  EXPECT_TRUE(std::holds_alternative<swf::RadialGradientFill>(style.fill_style));
  EXPECT_EQ(style.flags & flag::HAS_FILL, flag::HAS_FILL);
  EXPECT_EQ(style.width.value, 40);

  base::log::Capture log("warn");
  const auto refused = draw(scene, {{"lineStyle", {n(2)}}, {"lineGradientStyle", gradient_args("x", {n(0), n(1)})}});
  ASSERT_TRUE(refused && refused->current_line());
  EXPECT_TRUE(std::holds_alternative<swf::ColorFill>(refused->current_line()->style.fill_style));
  EXPECT_TRUE(
      log.contains(kTarget, base::log::Level::Warn, "lineGradientStyle() received invalid fill type String(\"x\")"));
}

// new flash.display.BitmapData(args)
Arg bitmap_data(std::vector<Arg> args) {
  // NewMethod pops the method name, the object, the argument count and then the arguments from
  // first to last, so all of these are pushed in the opposite order.
  return [args](Code& c) {
    for (auto it = args.rbegin(); it != args.rend(); ++it) (*it)(c);
    c.push_int(static_cast<std::int32_t>(args.size()));
    var("flash.display")(c);
    c.push_str("BitmapData").op(ActionCode::NewMethod);
  };
}

const swf::BitmapFill* bitmap_fill(const std::optional<Drawing>& drawing) {
  if (!drawing || !drawing->current_fill()) return nullptr;
  return std::get_if<swf::BitmapFill>(&drawing->current_fill()->style);
}

// The scale factors are whole numbers shifted into 16.16 form, while the offsets are already in
// twips.
swf::Matrix fill_matrix(std::int32_t a, std::int32_t d, std::int32_t tx, std::int32_t ty) {
  swf::Matrix m;
  m.a = swf::Fixed16::from_raw(a << 16);
  m.d = swf::Fixed16::from_raw(d << 16);
  m.tx = swf::Twips(tx);
  m.ty = swf::Twips(ty);
  return m;
}

TEST(MovieClipDrawing, BitmapFillsRegisterTheStoreOnce) {
  ClipScene scene;
  // The bitmaps are kept in variables so that the later scripts run by draw fill from the same
  // stores, which the sharing checks below depend on.
  scene.run([&](Code& c) {
    set(c, "bd", bitmap_data({n(4), n(3)}));
    set(c, "other", bitmap_data({n(2), n(2)}));
    set(c, "gone", bitmap_data({n(2), n(2)}));
    run(c, call(var("gone"), "dispose"));
  });
  struct Case {
    std::vector<Arg> args;
    swf::BitmapFill expected;
    const char* why;
  };
  // A bitmap pixel covers 20 twips at scale 1, so the factors 2 and 3 become 40 and 60, and the
  // offsets 5 and 6 become 100 and 120. The script passes repeat and then smoothing, while the
  // last two values expected here are smoothing and then repeat.
  const Case cases[] = {
      {{var("bd")}, {0, fill_matrix(20, 20, 0, 0), false, true}, "pixels to twips; repeating, not smoothed"},
      {{var("bd"), obj({{"a", n(2)}, {"b", n(0)}, {"c", n(0)}, {"d", n(3)}, {"tx", n(5)}})},
       {0, fill_matrix(20, 20, 0, 0), false, true},
       "a matrix without ty is the identity"},
      {{var("bd"), obj({{"a", n(2)}, {"b", n(0)}, {"c", n(0)}, {"d", n(3)}, {"tx", n(5)}, {"ty", n(6)}}), b(false),
        b(true)},
       {0, fill_matrix(40, 60, 100, 120), true, false},
       "a full matrix; smoothing without repeat"},
  };
  for (const Case& k : cases) {
    const auto drawing = draw(scene, {{"beginBitmapFill", k.args}});
    const auto* fill = bitmap_fill(drawing);
    ASSERT_TRUE(fill) << k.why;
    EXPECT_EQ(*fill, k.expected) << k.why;
    ASSERT_EQ(drawing->bitmaps().size(), 1u) << k.why;
    EXPECT_EQ(drawing->bitmaps()[0].width, 4u);
    EXPECT_EQ(drawing->bitmaps()[0].height, 3u);
  }
  // Refilling from one store every time keeps its one entry; a second store
  // gets the next.
  std::vector<Step> refills(10000, Step{"beginBitmapFill", {var("bd")}});
  // The fills from bd share the entry with id 0, so other gets id 1 and the drawing holds two
  // bitmaps in all.
  refills.push_back({"beginBitmapFill", {var("other")}});
  const auto refilled = draw(scene, refills);
  ASSERT_TRUE(bitmap_fill(refilled));
  EXPECT_EQ(bitmap_fill(refilled)->id, 1);
  EXPECT_EQ(refilled->bitmaps().size(), 2u);
  // A disposed store ends the fill, as a value that is no bitmap does.
  const auto disposed = draw(scene, {{"beginFill", {n(1)}}, {"beginBitmapFill", {var("gone")}}});
  ASSERT_TRUE(disposed);
  EXPECT_FALSE(disposed->current_fill());
  EXPECT_TRUE(disposed->bitmaps().empty());
}

}  // namespace movie_clip_drawing_test
}  // namespace kestrune::avm1::testing
