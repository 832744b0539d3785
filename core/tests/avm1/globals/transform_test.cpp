/*
 * Checks a script Transform object against a fake clip whose display state is plain fields. Each
 * test makes a clip and an activation inside one harness mutation and builds a Transform over the
 * clip's object. Data then runs both ways: state written straight into the clip must show in the
 * script properties, and values assigned by script must land in the clip. The Transform is made
 * before the state changes, so the reads also prove that it is a live view and not a copy.
 */
#include <gtest/gtest.h>

#include <limits>

#include "geometry_calls.hpp"

namespace kestrune::avm1 {
namespace transform_test {

using namespace testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The constructor comes from the activation's prototypes, not from a lookup of flash.geom, so a
// test may overwrite the global classes and still build transforms.
Value new_transform(Activation& act, gc::Gc<FakeClip> clip) {
  return construct(act, Value(act.prototypes().transform_constructor), {Value(*clip->object)});
}
Value color_transform(Activation& act, std::vector<Value> args) {
  return construct(act, Value(act.prototypes().color_transform_constructor), std::move(args));
}
std::string printed(Activation& act, Value v) { return text_of(act, call_method(act, v, "toString", {})); }
// Checks that the assignment raised no error, not that the value was taken: a matrix the setter
// ignores passes here too. ASSERT leaves just this helper, so the calling test runs on after a
// failure.
void assign(Activation& act, Value object, std::string_view name, Value v) {
  ASSERT_TRUE(object.as_object_unchecked().set(act, interned(act.context(), name), v).has_value());
}
// Changes the display state without passing through script, which is why transformed_by_script
// stays false afterwards. The clip is a collected object, so the access goes through Gc::write
// with the mutation context.
void set_state(Context& cx, gc::Gc<FakeClip> clip, auto&& change) {
  change(gc::Gc<FakeClip>::write(cx.mc, clip).state);
}

TEST(TransformClass, MatrixReadAndWrite) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot& root) {
    const auto clip = h.new_clip(cx, root, "a", h.level0(), 8);
    Activation act = make_activation(cx, h, 8);
    const Value t = new_transform(act, clip);
    // Translations are stored in twips, 20 to the pixel, so 30 twips must read back as tx=1.5.
    set_state(cx, clip,
              [](PlainDisplayState& s) { s.matrix = render::Matrix{2, 0, 0, 2, swf::Twips(30), swf::Twips(0)}; });
    EXPECT_EQ(printed(act, get(act, t, "matrix")), "(a=2, b=0, c=0, d=2, tx=1.5, ty=0)");

    // There is no ty here, and the whole object is refused: tx stays at 30 twips where 5 pixels
    // would have stored 100.
    const Value lacking = object_with(
        act, {{"a", Value(1)}, {"b", Value(0)}, {"c", Value(0)}, {"d", Value(1)}, {"tx", Value(5)}});
    assign(act, t, "matrix", lacking);
    EXPECT_EQ(clip->state.matrix.tx.value, 30);
    EXPECT_FALSE(clip->state.transformed_by_script);

    const Value m = construct(act, Value(act.prototypes().matrix_constructor),
                              {Value(1), Value(0), Value(0), Value(1), Value(1.5), Value(0)});
    // The old tx is already 30, the value expected below (1.5 * 20). Resetting to identity first
    // makes sure that the 30 comes from the assignment.
    set_state(cx, clip, [](PlainDisplayState& s) { s.matrix = render::Matrix::identity(); });
    assign(act, t, "matrix", m);
    EXPECT_EQ(clip->state.matrix.tx.value, 30);
    EXPECT_TRUE(clip->state.transformed_by_script);

    // The parent's matrix comes first in the concatenated one.
    set_state(cx, h.level0(),
              [](PlainDisplayState& s) { s.matrix = render::Matrix{2, 0, 0, 2, swf::Twips(20), swf::Twips(0)}; });
    // The child's 30 twips are scaled by the parent and then shifted: 2 * 30 + 20 = 80 twips, or 4
    // pixels. The other order would give 30 + 20 = 50 twips, or 2.5.
    EXPECT_EQ(printed(act, get(act, t, "concatenatedMatrix")), "(a=2, b=0, c=0, d=2, tx=4, ty=0)");
  });
}

TEST(TransformClass, ColorTransformSaturatesAndConcatenates) {
  // The two doubles are what the script writes; the two integers are what the clip must then
  // store. Multipliers are held in 256ths, so a raw 256 means 1.
  struct Case {
    double red_multiplier;
    double red_offset;
    std::int16_t multiplier;
    std::int16_t offset;
  };
  // Out of range values clamp: 200 * 256 = 51200 becomes 32767, and -40000 becomes -32768. NaN
  // becomes 0. Fractions are cut, not rounded: 0.3 * 256 = 76.8 gives 76, and 1.9 gives 1.
  const std::vector<Case> cases = {
      {200, 0, 32767, 0},
      {1, -40000, 256, -32768},
      {kNaN, kNaN, 0, 0},
      {0.3, 1.9, 76, 1},
  };
  Harness h;
  h.mutate([&](Context& cx, TestRoot& root) {
    const auto clip = h.new_clip(cx, root, "a", h.level0(), 8);
    Activation act = make_activation(cx, h, 8);
    const Value t = new_transform(act, clip);
    EXPECT_EQ(number(act, get(act, t, "colorTransform"), "redMultiplier"), 1);
    for (const Case& c : cases) {
      const Value ct = color_transform(act, {});
      assign(act, ct, "redMultiplier", Value(c.red_multiplier));
      assign(act, ct, "redOffset", Value(c.red_offset));
      assign(act, t, "colorTransform", ct);
      EXPECT_EQ(clip->state.color_transform.r_multiply.raw, c.multiplier) << c.red_multiplier;
      EXPECT_EQ(clip->state.color_transform.r_add, c.offset) << c.red_offset;
    }
    // The last row left raw 76, and 76 / 256 is exactly 0.296875, so the script sees the stored
    // value and not the 0.3 it wrote.
    EXPECT_EQ(number(act, get(act, t, "colorTransform"), "redMultiplier"), 0.296875);
    // A plain object with the eight properties is no ColorTransform.
    assign(act, t, "colorTransform", object_with(act, {{"redMultiplier", Value(2)}}));
    // Had the object been accepted, a multiplier of 2 would have stored 512.
    EXPECT_EQ(clip->state.color_transform.r_multiply.raw, 76);

    // Raw 128 is one half on both the clip and its parent, and the multipliers are multiplied: 0.5
    // * 0.5 = 0.25.
    set_state(cx, clip, [](PlainDisplayState& s) { s.color_transform.r_multiply = swf::Fixed8::from_raw(128); });
    set_state(cx, h.level0(), [](PlainDisplayState& s) { s.color_transform.r_multiply = swf::Fixed8::from_raw(128); });
    EXPECT_EQ(number(act, get(act, t, "concatenatedColorTransform"), "redMultiplier"), 0.25);
  });
}

TEST(TransformClass, BoundsRemovedClipsAndVersions) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot& root) {
    const auto clip = h.new_clip(cx, root, "a", h.level0(), 8);
    Activation act = make_activation(cx, h, 8);
    const Value t = new_transform(act, clip);
    EXPECT_EQ(printed(act, get(act, t, "pixelBounds")), "(x=0, y=0, w=0, h=0)");

    // Replaced global classes do not change the results.
    assign(act, path(act, "flash.geom"), "Matrix", Value(1));
    assign(act, path(act, "flash.geom"), "ColorTransform", Value(1));
    // flash.geom.Matrix is now the number 1. A getter that looked the class up by name would find
    // nothing to construct, so the results must come from the saved constructors.
    EXPECT_EQ(printed(act, get(act, t, "matrix")), "(a=1, b=0, c=0, d=1, tx=0, ty=0)");
    EXPECT_EQ(number(act, get(act, t, "colorTransform"), "alphaMultiplier"), 1);

    // Removed: every property answers undefined.
    auto& parent = gc::Gc<FakeClip>::write(cx.mc, h.level0());
    parent.children.clear();
    // The removal is staged by hand on both sides: the parent's child list above and the clip's
    // own flag here.
    gc::Gc<FakeClip>::write(cx.mc, clip).removed = true;
    for (std::string_view name :
         {"matrix", "concatenatedMatrix", "colorTransform", "concatenatedColorTransform", "pixelBounds"})
      EXPECT_TRUE(get(act, t, name).is_undefined()) << name;

    // Not for movies of SWF 7.
    const auto other = h.new_clip(cx, root, "b", h.level0(), 8);
    // The same clip answers with an object under version 8, so the undefined below is due to the
    // version and not to the clip.
    EXPECT_TRUE(get(act, new_transform(act, other), "matrix").is_object());
    Activation v7 = make_activation(cx, h, 7);
    EXPECT_TRUE(get(v7, new_transform(v7, other), "matrix").is_undefined());
  });
}

// The members reached by number: the same native that the properties use.
TEST(TransformClass, ReachedThroughAsNative) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot& root) {
    const auto clip = h.new_clip(cx, root, "a", h.level0(), 8);
    Activation act = make_activation(cx, h, 8);
    const Value t = new_transform(act, clip);
    // Fetches a function by table and index. It is bound to no object, so each call below passes
    // its own target as this.
    const auto native = [&](int index) { return call_global(act, "ASnative", {Value(1106), Value(index)}); };
    set_state(cx, clip,
              [](PlainDisplayState& s) { s.matrix = render::Matrix{2, 0, 0, 2, swf::Twips(30), swf::Twips(0)}; });
    EXPECT_EQ(printed(act, call(act, native(101), t, {})), "(a=2, b=0, c=0, d=2, tx=1.5, ty=0)");

    const Value m = construct(act, Value(act.prototypes().matrix_constructor),
                              {Value(1), Value(0), Value(0), Value(1), Value(4), Value(0)});
    // The setter itself returns undefined; its effect shows in the clip, where 4 pixels become 80
    // twips.
    EXPECT_TRUE(call(act, native(102), t, {m}).is_undefined());
    EXPECT_EQ(clip->state.matrix.tx.value, 80);
    EXPECT_EQ(number(act, call(act, native(105), t, {}), "redMultiplier"), 1);
    EXPECT_EQ(printed(act, call(act, native(109), t, {})), "(x=0, y=0, w=0, h=0)");
    // 104 and 108 are gaps in the numbering.
    EXPECT_TRUE(call(act, native(104), t, {}).is_undefined());
    EXPECT_TRUE(call(act, native(108), t, {}).is_undefined());

    // Index 0 is the constructor: it makes any object a view of the clip.
    const Value plain = object_with(act, {});
    // Called as a plain function, the constructor returns the object it was called on. That object
    // then reads tx=4, which the setter call above left in the clip.
    EXPECT_TRUE(same(call(act, native(0), plain, {Value(*clip->object)}), plain));
    EXPECT_EQ(printed(act, call(act, native(101), plain, {})), "(a=1, b=0, c=0, d=1, tx=4, ty=0)");
  });
}

}  // namespace
}  // namespace kestrune::avm1
