/*
 * Checks the script Color class against the colour transform stored on a clip. A test makes clips
 * through the harness, builds a Color with a clip or a path as its target, calls its methods, and
 * inspects the clip's state directly or through getRGB and getTransform. State carries over within
 * a test, so later expectations rely on what earlier calls left on the clip.
 */
#include <gtest/gtest.h>

#include "geometry_calls.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

const PlainDisplayState& state_of(gc::Gc<FakeClip> clip) { return clip->state; }

Value new_color(Activation& act, std::vector<Value> args) {
  return construct(act, global(act, "Color"), std::move(args));
}
Value transform_object(Activation& act, std::vector<std::pair<std::string_view, Value>> fields) {
  return object_with(act, std::move(fields));
}

TEST(ColorClass, SetRgbKeepsAlphaAndMarksTheClip) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot& root) {
    const auto clip = h.new_clip(cx, root, "a", h.level0(), 7);
    Activation act = make_activation(cx, h, 7);
    const Value color = new_color(act, {Value(*clip->object)});
    // setRGB zeroes the colour multipliers and puts the colour in the offsets: 0x33, 0x66 and 0x99
    // are 51, 102 and 153. The alpha multiplier stays at 256, which is 1.0 in 8.8 fixed point.
    call_method(act, color, "setRGB", {Value(0x336699)});
    const auto& t = state_of(clip).color_transform;
    EXPECT_EQ(t.r_multiply.raw, 0);
    EXPECT_EQ(t.g_multiply.raw, 0);
    EXPECT_EQ(t.b_multiply.raw, 0);
    EXPECT_EQ(t.a_multiply.raw, 256);
    EXPECT_EQ(t.r_add, 51);
    EXPECT_EQ(t.g_add, 102);
    EXPECT_EQ(t.b_add, 153);
    EXPECT_TRUE(state_of(clip).transformed_by_script);
    // Only the low 24 bits count. In -1 they are all set, so each channel is 255 and getRGB
    // answers 0xFFFFFF, or 16777215.
    call_method(act, color, "setRGB", {Value(-1)});
    EXPECT_EQ(state_of(clip).color_transform.r_add, 255);
    EXPECT_EQ(state_of(clip).color_transform.b_add, 255);
    EXPECT_EQ(show(act, call_method(act, color, "getRGB", {})), "16777215");
  });
}

TEST(ColorClass, SetTransformWrapsAndTakesOwnPropertiesOnly) {
  struct Case {
    std::string_view name;
    double value;
    std::int16_t expected;
  };
  // Multipliers are percentages scaled to 256: 50 gives 128, and 100.5 gives 257.28, cut to 257.
  // Offsets wrap in 16 signed bits, so 40000 becomes 40000 - 65536 = -25536.
  const std::vector<Case> cases = {
      {"ra", 50, 128}, {"ra", 100.5, 257}, {"ra", -100, -256}, {"rb", 40000, -25536}, {"rb", -1, -1},
  };
  Harness h;
  h.mutate([&](Context& cx, TestRoot& root) {
    const auto clip = h.new_clip(cx, root, "a", h.level0(), 7);
    Activation act = make_activation(cx, h, 7);
    const Value color = new_color(act, {Value(*clip->object)});
    for (const Case& c : cases) {
      // Each call passes one field, and fields left out keep their value on the clip. After the
      // loop ra is therefore still at -256 and rb at -1.
      call_method(act, color, "setTransform", {transform_object(act, {{c.name, Value(c.value)}})});
      const auto& t = state_of(clip).color_transform;
      EXPECT_EQ(c.name == "ra" ? t.r_multiply.raw : t.r_add, c.expected) << c.name << " " << c.value;
    }
    // rb is -1 now: widened with its sign.
    call_method(act, color, "setTransform", {transform_object(act, {{"gb", Value(0)}, {"bb", Value(0)}})});
    // With green and blue at 0, the red offset -1 moved up 16 bits gives -65536. Masking it to a
    // byte first would give 16711680.
    EXPECT_EQ(show(act, call_method(act, color, "getRGB", {})), "-65536");

    // ra sits on the prototype of the object passed in, so the transform has no ra of its own and
    // the clip keeps -256.
    const Object inherited = Object::make(act.strings(), transform_object(act, {{"ra", Value(10)}}));
    call_method(act, color, "setTransform", {Value(inherited)});
    EXPECT_EQ(state_of(clip).color_transform.r_multiply.raw, -256);

    const Value t = call_method(act, color, "getTransform", {});
    // The way back inverts the scaling: -256 * 100 / 256 = -100, and the untouched alpha
    // multiplier 256 reads as 100.
    EXPECT_EQ(number(act, t, "ra"), -100);
    EXPECT_EQ(number(act, t, "aa"), 100);
    EXPECT_EQ(number(act, t, "rb"), -1);

    // A throwing getter: nothing of the transform is applied.
    const Value bad = transform_object(act, {{"ra", Value(50)}});
    throwing_getter(act, bad, "ga");
    EXPECT_TRUE(throws(act, color, "setTransform", {bad}));
    // Applying ra before all fields had been read would have left 128 here.
    EXPECT_EQ(state_of(clip).color_transform.r_multiply.raw, -256);
  });
}

TEST(ColorClass, TargetIsStoredAndResolvedFromTheCallingTimeline) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot& root) {
    const auto left = h.new_clip(cx, root, "left", h.level0(), 7);
    const auto right = h.new_clip(cx, root, "right", h.level0(), 7);
    const auto left_inner = h.new_clip(cx, root, "inner", left, 7);
    const auto right_inner = h.new_clip(cx, root, "inner", right, 7);
    Activation act = make_activation(cx, h, 7);
    // The target is given as a path, not a clip, and no clip is looked up yet. Both parents have a
    // child named inner, so the calling timeline decides which one is meant.
    const Value color = new_color(act, {s(act, "inner")});
    act.set_target_clip(handle_of(left));
    call_method(act, color, "setRGB", {Value(0x010203)});
    act.set_target_clip(handle_of(right));
    call_method(act, color, "setRGB", {Value(0x040506)});
    // The same Color object changed two clips: 0x03 went to the one under left and 0x06 to the one
    // under right.
    EXPECT_EQ(state_of(left_inner).color_transform.b_add, 3);
    EXPECT_EQ(state_of(right_inner).color_transform.b_add, 6);

    // target cannot be changed or deleted, and is hidden from enumeration.
    const Object o = color.as_object_unchecked();
    o.set(act, interned(cx, "target"), Value(5));
    EXPECT_EQ(show(act, get(act, color, "target")), "'inner'");
    EXPECT_FALSE(o.delete_property(act, interned(cx, "target")));
    EXPECT_TRUE(o.get_keys(act, false).empty());

    // No target: every method does nothing.
    const Value none = new_color(act, {});
    EXPECT_TRUE(call_method(act, none, "getRGB", {}).is_undefined());
    EXPECT_TRUE(call_method(act, none, "getTransform", {}).is_undefined());
    call_method(act, none, "setRGB", {Value(0)});
    // A missing target must not fall back to the root timeline, so level 0 still has the identity
    // transform after setRGB.
    EXPECT_EQ(state_of(h.level0()).color_transform, swf::ColorTransform::identity());
  });
}

}  // namespace
}  // namespace kestrune::avm1
