/*
 * Checks the conversion between script filter objects and the engine's render filters in both
 * directions. avm1_to_filter turns a script object into an optional variant, engine_of unwraps the
 * kind a test expects, and filter_to_avm1 builds a script object from a render filter. Most tests
 * go out and back, comparing raw fixed-point values, flag bytes and colours on the engine side
 * with property values on the script side. Others check that a clone has its own payload, that
 * payloads survive a garbage collection, and that a shader filter ends the process.
 */
#include "core/avm1/globals/bitmap_filter.hpp"

#include <gtest/gtest.h>

#include "filter_calls.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;
using globals::bitmap_filter::avm1_to_filter;
using globals::bitmap_filter::filter_to_avm1;

// Converts a script filter and demands the kind F. A missing or different kind is recorded as a
// failure and a default F is returned, so the caller's later checks still run and std::get cannot
// throw.
template <class F>
F engine_of(Activation& act, Value object) {
  const auto filter = avm1_to_filter(act, object.as_object_unchecked());
  EXPECT_TRUE(filter && std::holds_alternative<F>(*filter));
  if (!filter || !std::holds_alternative<F>(*filter)) return F{};
  return std::get<F>(*filter);
}

TEST(Avm1FilterConversion, BlurAndStrengthInFixedPoint) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const auto blur = engine_of<render::BlurFilter>(act, make_filter(act, "BlurFilter", {Value(4.5), Value(0), Value(2)}));
    // The radius is 16.16 fixed point: 4.5 * 65536 = 294912.
    EXPECT_EQ(blur.blur_x.raw, 294912);
    // A blur keeps its quality from bit 3 upwards, so quality 2 gives 2 << 3 = 16. The other
    // filter kinds below keep theirs in the low bits.
    EXPECT_EQ(blur.flags, 16);
    const Value back = Value(filter_to_avm1(act, blur));
    EXPECT_EQ(show(act, get(act, back, "blurX")), "4.5");
    EXPECT_EQ(show(act, get(act, back, "quality")), "2");
    // The object made on the way back must carry the class prototype itself, compared by identity,
    // or script would find none of the filter's members on it.
    EXPECT_TRUE(same(get(act, back, "__proto__"), Value(act.prototypes().blur_filter)));

    const Value shadow = make_filter(act, "DropShadowFilter");
    // Strength is 8.8 fixed point in 16 signed bits. 200 * 256 = 51200 does not fit, so it
    // saturates at 32767, which reads back as 32767 / 256 = 127.99609375.
    assign_read(act, shadow, "strength", Value(200));
    const auto engine = engine_of<render::DropShadowFilter>(act, shadow);
    EXPECT_EQ(engine.strength.raw, 32767);
    EXPECT_EQ(get(act, Value(filter_to_avm1(act, engine)), "strength").as_number_unchecked(), 127.99609375);
    render::DropShadowFilter negative = engine;
    // The negative strength is put straight into the render filter to exercise the way back alone:
    // -5 / 256 is below zero and script reads 0.
    negative.strength = swf::Fixed8::from_raw(-5);
    EXPECT_EQ(show(act, get(act, Value(filter_to_avm1(act, negative)), "strength")), "0");
    // NaN and out-of-range radii become 0 and the saturated value.
    const Value wide = make_filter(act, "DropShadowFilter", {Value(1e12)});
    EXPECT_EQ(engine_of<render::DropShadowFilter>(act, wide).distance.raw, 2147483647);
    // The minimum is spelled as a subtraction because 2147483648 does not fit in an int before the
    // minus sign is applied.
    EXPECT_EQ(engine_of<render::DropShadowFilter>(act, make_filter(act, "DropShadowFilter", {Value(-1e12)})).distance.raw,
              -2147483647 - 1);
  });
}

TEST(Avm1FilterConversion, FlagBytesOfEachKind) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    // inner 0x80, knockout 0x40, composite source 0x20 (hideObject clears it), quality low bits.
    const Value shadow = make_filter(act, "DropShadowFilter",
                                     {Value(4), Value(45), Value(0), Value(1), Value(4), Value(4), Value(1), Value(3),
                                      Value(true), Value(false), Value(true)});
    // The last argument hides the object, so 0x20 is absent and only inner and quality 3 remain.
    EXPECT_EQ(engine_of<render::DropShadowFilter>(act, shadow).flags, 0x80 + 3);
    const Value glow = make_filter(
        act, "GlowFilter", {Value(0), Value(1), Value(4), Value(4), Value(1), Value(5), Value(false), Value(true)});
    // The glow is given no argument that hides the object, so 0x20 is set. With knockout and
    // quality 5 the byte is 0x65.
    EXPECT_EQ(engine_of<render::GlowFilter>(act, glow).flags, 0x40 + 0x20 + 5);
    const Value convolution = make_filter(
        act, "ConvolutionFilter",
        {Value(1), Value(1), array_of(act, {Value(2)}), Value(1), Value(0), Value(false), Value(true)});
    const auto conv = engine_of<render::ConvolutionFilter>(act, convolution);
    // Clamp is bit 0x02. preserveAlpha is false and adds nothing, and this kind has no quality in
    // its flags.
    EXPECT_EQ(conv.flags, 0x02);
    EXPECT_EQ(conv.matrix, std::vector<float>{2});
    EXPECT_EQ(conv.num_matrix_rows, 1);
    const Value back = Value(filter_to_avm1(act, conv));
    EXPECT_EQ(show(act, get(act, back, "preserveAlpha")), "false");
    EXPECT_EQ(show(act, get(act, back, "clamp")), "true");
    EXPECT_EQ(show(act, get(act, back, "matrix")), "[2]");
    // A list longer than columns x rows stays the script's, but the record
    // holds exactly columns x rows entries.
    const Value longer = make_filter(act, "ConvolutionFilter",
                                     {Value(1), Value(2), array_of(act, {Value(1), Value(2), Value(3)})});
    // One column by two rows makes two entries, so the 3 is left out of the record while the
    // script's own list still shows it.
    EXPECT_EQ(engine_of<render::ConvolutionFilter>(act, longer).matrix, (std::vector<float>{1, 2}));
    EXPECT_EQ(show(act, get(act, longer, "matrix")), "[1|2|3]");

    // Each bevel type's flag, and back.
    const struct {
      const char* type;
      std::uint8_t flag;
    } types[] = {{"inner", 0x80}, {"outer", 0}, {"full", 0x10}};
    for (const auto& t : types) {
      const Value bevel = make_filter(act, "BevelFilter");
      assign_read(act, bevel, "type", s(act, t.type));
      const auto e = engine_of<render::BevelFilter>(act, bevel);
      // 0x20 is the composite source bit and 1 the default quality, giving 0xA1 for inner, 0x21
      // for outer and 0x31 for full. Outer is the absence of both type bits, so the way back has
      // to derive it from neither being set.
      EXPECT_EQ(e.flags, 0x20 + t.flag + 1) << t.type;
      EXPECT_EQ(text_of(act, get(act, Value(filter_to_avm1(act, e)), "type")), t.type);
    }
  });
}

TEST(Avm1FilterConversion, BevelAndGradientRoundTrips) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value bevel = make_filter(act, "BevelFilter",
                                    {Value(5), Value(30), Value(0x102030), Value(0.5), Value(0x405060), Value(1),
                                     Value(4), Value(4), Value(1), Value(2), s(act, "full"), Value(true)});
    const auto e = engine_of<render::BevelFilter>(act, bevel);
    // 0x102030 splits into its three bytes. The alpha 0.5 * 255 = 127.5 loses its fraction here
    // and becomes 127.
    EXPECT_EQ(e.highlight_color, (swf::Color{0x10, 0x20, 0x30, 127}));
    EXPECT_EQ(e.shadow_color, (swf::Color{0x40, 0x50, 0x60, 255}));
    const Value back = Value(filter_to_avm1(act, e));
    EXPECT_EQ(show(act, get(act, back, "type")), "'full'");
    EXPECT_EQ(show(act, get(act, back, "knockout")), "true");
    EXPECT_EQ(show(act, get(act, back, "highlightColor")), std::to_string(0x102030));
    EXPECT_EQ(show(act, get(act, back, "shadowColor")), std::to_string(0x405060));
    EXPECT_EQ(show(act, get(act, back, "quality")), "2");
    // The angle may come back slightly off after the conversions, so it is compared within a
    // thousandth of a degree.
    EXPECT_NEAR(get(act, back, "angle").as_number_unchecked(), 30, 1e-3);

    const Value glow = make_filter(act, "GradientGlowFilter");
    // Writing colors first sets the shared count to 3; the ratios then fill those three entries.
    assign_read(act, glow, "colors", array_of(act, {Value(1), Value(2), Value(3)}));
    assign_read(act, glow, "ratios", array_of(act, {Value(0), Value(128), Value(255)}));
    const auto g = engine_of<render::GradientGlowFilter>(act, glow);
    // A wrong size leaves the lambda here, before colors[1] is indexed.
    ASSERT_EQ(g.colors.size(), 3u);
    EXPECT_EQ(g.colors[1].ratio, 128);
    // The defaults are inner and quality 1, and with the composite source bit they make 0xA1.
    EXPECT_EQ(g.flags, 0x80 + 0x20 + 1);
    const auto gb = engine_of<render::GradientBevelFilter>(act, make_filter(act, "GradientBevelFilter"));
    EXPECT_TRUE(gb.colors.empty());

    // Script lists stop at 16 entries, so the 20 records are built directly in the render filter
    // to show that the way back applies the same limit.
    render::GradientBevelFilter many;
    many.colors.assign(20, swf::GradientRecord{7, swf::Color{1, 2, 3, 255}});
    // Full type, knockout and the highest quality the low four bits can hold, 15. Reading 15 back
    // shows that the higher bits are masked off.
    many.flags = 0x10 | 0x40 | 0x0F;
    const Value from = Value(filter_to_avm1(act, many));
    EXPECT_EQ(numbers_of(act, get(act, from, "ratios")).size(), 16u);
    EXPECT_EQ(show(act, get(act, from, "type")), "'full'");
    EXPECT_EQ(show(act, get(act, from, "quality")), "15");
    EXPECT_TRUE(same(get(act, from, "__proto__"), Value(act.prototypes().gradient_bevel_filter)));

    const auto matrix = engine_of<render::ColorMatrixFilter>(act, make_filter(act, "ColorMatrixFilter"));
    // The matrix has rows of five, so index 6 is row 1, column 1: a diagonal entry, which is 1 in
    // the default identity matrix.
    EXPECT_EQ(matrix.matrix[6], 1.0f);
    // An object without a filter payload converts to an empty optional, not to a default filter.
    EXPECT_FALSE(avm1_to_filter(act, object_with(act, {}).as_object_unchecked()));
  });
}

TEST(Avm1FilterConversion, CloneCopiesThePayloadAndKeepsTheStoredPrototype) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value blur = make_filter(act, "BlurFilter", {Value(9)});
    assign_read(act, blur, "extra", Value(1));
    const Value replaced = object_with(act, {});
    assign_read(act, blur, "__proto__", replaced);
    // blur no longer inherits from the class prototype once __proto__ is replaced, so clone is
    // taken from that prototype and called with blur as this.
    const Value copy = call(act, get(act, Value(act.prototypes().blur_filter), "clone"), blur, {});
    ASSERT_TRUE(copy.is_object());
    EXPECT_TRUE(same(get(act, copy, "__proto__"), replaced));
    // Ordinary properties added by script are left behind; the clone takes the payload and the
    // prototype.
    EXPECT_TRUE(get(act, copy, "extra").is_undefined());
    // The record is a copy: changing the clone leaves the original.
    const Value set_blur_x = call_global(act, "ASnative", {Value(1102), Value(2)});
    const Value read_blur_x = call_global(act, "ASnative", {Value(1102), Value(1)});
    // With the prototype replaced there is no blurX accessor to reach by name, so the setter at
    // index 2 and the getter at index 1 are called directly.
    call(act, set_blur_x, copy, {Value(3)});
    EXPECT_EQ(show(act, call(act, read_blur_x, blur, {})), "9");
    EXPECT_EQ(show(act, call(act, read_blur_x, copy, {})), "3");

    const Value convolution = make_filter(act, "ConvolutionFilter", {Value(1), Value(1), array_of(act, {Value(5)})});
    const Value conv_copy = call_method(act, convolution, "clone", {});
    // The same independence holds for a payload with a list: a new matrix on the clone leaves the
    // original at [5].
    assign_read(act, conv_copy, "matrix", array_of(act, {Value(6)}));
    EXPECT_EQ(show(act, get(act, convolution, "matrix")), "[5]");

    // clone on an object that holds no filter answers undefined and does not throw.
    EXPECT_TRUE(
        call(act, get(act, Value(act.prototypes().blur_filter), "clone"), object_with(act, {}), {}).is_undefined());
  });
}

// Filters made in one mutate call are kept through a full collection and read in a second one.
// root.kept holds them across the gap, and the indexes read afterwards follow the order of the
// push_back calls.
TEST(Avm1FilterConversion, RecordsSurviveCollection) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot& root) {
    Activation act = make_activation(cx, h, 8);
    root.kept.push_back(make_filter(act, "ConvolutionFilter", {Value(1), Value(2), array_of(act, {Value(5)})}));
    const Value glow = make_filter(act, "GradientGlowFilter");
    assign_read(act, glow, "colors", array_of(act, {Value(0x123456)}));
    root.kept.push_back(glow);
    root.kept.push_back(call_method(act, glow, "clone", {}));
    // The flags value 8 is quality 1 in a blur, since 1 << 3 = 8; it is read back from index 3.
    root.kept.push_back(Value(filter_to_avm1(act, render::BlurFilter{swf::Fixed16::one(), swf::Fixed16::one(), 8})));
    // The filter alone holds the map's store: its BitmapData object is dropped.
    const Value map = make_filter(act, "DisplacementMapFilter");
    assign_read(act, map, "mapBitmap", construct(act, path(act, "flash.display.BitmapData"), {Value(5), Value(6)}));
    root.kept.push_back(map);
  });
  // Runs between the two mutate calls, when the first call's local values and activation are gone
  // and root.kept is what still refers to the filters.
  h.collect_all();
  h.mutate([&](Context& cx, TestRoot& root) {
    Activation act = make_activation(cx, h, 8);
    // One column by two rows needs two entries. The script gave one, so the second was filled with
    // 0.
    EXPECT_EQ(show(act, get(act, root.kept[0], "matrix")), "[5|0]");
    EXPECT_EQ(show(act, get(act, root.kept[1], "colors")), "[" + std::to_string(0x123456) + "]");
    EXPECT_EQ(show(act, get(act, root.kept[2], "colors")), "[" + std::to_string(0x123456) + "]");
    EXPECT_EQ(show(act, get(act, root.kept[3], "quality")), "1");
    // The height 6 can be read because the filter kept the bitmap's store; mapBitmap leads to it
    // from there.
    EXPECT_EQ(show(act, get(act, get(act, root.kept[4], "mapBitmap"), "height")), "6");
  });
}

// The map's store becomes a texture on the way to the engine; on the way
// back there is no store to refer to.
TEST(Avm1FilterConversion, DisplacementMapTakesTheMapsTextureAndGivesNoMapBack) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value bitmap = construct(act, path(act, "flash.display.BitmapData"), {Value(4), Value(4)});
    // A plain object with x and y is enough for the map point; it need not be a Point instance.
    const Value point = object_with(act, {{"x", Value(3)}, {"y", Value(-4)}});
    const Value filter = make_filter(act, "DisplacementMapFilter",
                                     {bitmap, point, Value(257), Value(4), Value(1.5), Value(-2), s(act, "clamp"),
                                      Value(0x102030), Value(0.5)});
    const auto e = engine_of<render::DisplacementMapFilter>(act, filter);
    EXPECT_TRUE(e.map_bitmap.has_value());
    EXPECT_EQ(e.map_point_x, 3);
    EXPECT_EQ(e.map_point_y, -4);
    EXPECT_EQ(e.component_x, 1) << "the low eight bits of 257";
    EXPECT_EQ(e.component_y, 4);
    EXPECT_EQ(e.scale_x, 1.5f);
    EXPECT_EQ(e.scale_y, -2.0f);
    // The view scales come from no constructor argument and start at 1.
    EXPECT_EQ(e.viewscale_x, 1.0f);
    EXPECT_EQ(e.viewscale_y, 1.0f);
    EXPECT_EQ(e.mode, render::DisplacementMapFilterMode::Clamp);
    EXPECT_EQ(e.color, (swf::Color{0x10, 0x20, 0x30, 127}));
    const Value back = Value(filter_to_avm1(act, e));
    EXPECT_TRUE(same(get(act, back, "__proto__"), Value(act.prototypes().displacement_map_filter)));
    EXPECT_EQ(show(act, get(act, back, "mapBitmap")), "undefined");
    EXPECT_EQ(show(act, get(act, back, "componentX")), "1");
    EXPECT_EQ(text_of(act, get(act, back, "mode")), "clamp");
    EXPECT_EQ(show(act, get(act, back, "color")), std::to_string(0x102030));
    // Without a map the engine filter has none.
    EXPECT_FALSE(engine_of<render::DisplacementMapFilter>(act, make_filter(act, "DisplacementMapFilter")).map_bitmap);
  });
}

// EXPECT_DEATH runs the statement in a child process and matches the text against its error
// output, so the whole harness is built inside the statement. The DeathTest suffix makes the test
// framework run this suite ahead of the ordinary ones.
TEST(Avm1FilterConversionDeathTest, ShaderFilterIsABrokenInvariant) {
  EXPECT_DEATH(
      {
        Harness h;
        h.mutate([&](Context& cx, TestRoot&) {
          Activation act = make_activation(cx, h, 8);
          filter_to_avm1(act, render::ShaderFilter{});
        });
      },
      "There should be no way for a ShaderFilter to exist in AVM1-reachable world");
}

}  // namespace
}  // namespace kestrune::avm1
