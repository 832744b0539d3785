/*
 * Checks the AVM1 ColorTransform class through its script-visible constructor, properties and
 * methods, in SWF 8 activations. Objects come from color_transform, single channels are changed
 * with assign, and results are read back as numbers or as the toString text, which shows all eight
 * channels at once. Order matters within each test, because later checks read objects that earlier
 * lines have changed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry_calls.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

Value color_transform(Activation& act, std::vector<Value> args) {
  return construct(act, Value(act.prototypes().color_transform_constructor), std::move(args));
}
std::string printed(Activation& act, Value v) { return text_of(act, call_method(act, v, "toString", {})); }
// ASSERT_TRUE needs a void function, and a failure leaves only this helper, so the calling test
// goes on. The value must already be an object, since the cast does not check.
void assign(Activation& act, Value object, std::string_view name, Value v) {
  ASSERT_TRUE(object.as_object_unchecked().set(act, interned(act.context(), name), v).has_value());
}

TEST(ColorTransformClass, ConstructionAndText) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const std::string defaults =
        "(redMultiplier=1, greenMultiplier=1, blueMultiplier=1, alphaMultiplier=1, redOffset=0, greenOffset=0, "
        "blueOffset=0, alphaOffset=0)";
    EXPECT_EQ(printed(act, color_transform(act, {})), defaults);
    // A short list is not applied in part: two arguments of 3 still leave redMultiplier at 1.
    for (std::size_t n : {2, 5, 7}) {
      std::vector<Value> args(n, Value(3));
      EXPECT_EQ(printed(act, color_transform(act, args)), defaults) << n << " arguments";
    }
    const Value full = color_transform(
        act, {Value(1), Value(2), Value(3), Value(4), Value(5), Value(6), Value(7), Value(8), Value(9)});
    EXPECT_EQ(printed(act, full),
              "(redMultiplier=1, greenMultiplier=2, blueMultiplier=3, alphaMultiplier=4, redOffset=5, "
              "greenOffset=6, blueOffset=7, alphaOffset=8)");
    const Value copy = color_transform(act, {full});
    // Changed after the copy was made, so the copy's 1 below shows that it holds its own channels.
    assign(act, full, "redMultiplier", s(act, "abc"));
    EXPECT_TRUE(std::isnan(number(act, full, "redMultiplier")));
    EXPECT_EQ(number(act, copy, "redMultiplier"), 1);
    // Without a payload the channels answer undefined.
    EXPECT_TRUE(get(act, object_with(act, {}), "redMultiplier").is_undefined());
    const Value proto = get(act, Value(act.prototypes().color_transform_constructor), "prototype");
    EXPECT_TRUE(get(act, proto, "rgb").is_undefined());
  });
}

TEST(ColorTransformClass, RgbAndConcat) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value c = color_transform(act, {});
    // 0x12, 0x34 and 0x56 become the offsets 18, 52 and 86; the colour multipliers drop to 0 and
    // alpha is left alone.
    assign(act, c, "rgb", Value(0x123456));
    EXPECT_EQ(printed(act, c),
              "(redMultiplier=0, greenMultiplier=0, blueMultiplier=0, alphaMultiplier=1, redOffset=18, "
              "greenOffset=52, blueOffset=86, alphaOffset=0)");
    const Value r = color_transform(act, {});
    // Offsets are not clamped to a byte: 300 * 65536 is 19660800.
    assign(act, r, "redOffset", Value(300));
    EXPECT_EQ(show(act, get(act, r, "rgb")), "19660800");
    // A negative offset reads back as unsigned 32 bits, 0xFFFF0000.
    assign(act, r, "redOffset", Value(-1));
    EXPECT_EQ(show(act, get(act, r, "rgb")), "4294901760");

    const Value a = color_transform(act,
                                    {Value(2), Value(1), Value(1), Value(1), Value(10), Value(0), Value(0), Value(0)});
    const Value b = color_transform(act,
                                    {Value(1), Value(1), Value(1), Value(1), Value(5), Value(0), Value(0), Value(0)});
    // The argument's offset is scaled by the receiver's multiplier: 10 + 2 * 5 = 20.
    call_method(act, a, "concat", {b});
    EXPECT_EQ(number(act, a, "redOffset"), 20);
    EXPECT_EQ(number(act, a, "redMultiplier"), 2);
    // With itself as the argument, the offset must use the old multiplier: 20 + 2 * 20 = 60, where
    // the new 4 would give 100.
    call_method(act, a, "concat", {a});
    EXPECT_EQ(number(act, a, "redMultiplier"), 4);
    EXPECT_EQ(number(act, a, "redOffset"), 60);
  });
}

}  // namespace
}  // namespace kestrune::avm1
