/*
 * Covers the blur, glow, drop shadow and bevel filters as scripts see them: defaults, argument
 * order, conversion of assigned values, failed conversions and version visibility. Filters are
 * built through the class constructor or by calling the numbered native on a plain object, and
 * results are read back through properties or numbered getters. Both routes act on a native record
 * attached to the object, and its kind decides whether a numbered native accepts the receiver. An
 * assigned value is converted before it is stored, so the tests mostly assign and then read back
 * what survived.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "filter_calls.hpp"

namespace kestrune::avm1 {
namespace bitmap_filter_classes_test {

using namespace testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One expected property value; a list of these describes a filter after construction.
struct Expect {
  std::string_view property;
  Value value;
};

// Every property of a class built with no arguments, then with every
// argument distinct, so that a misplaced argument position shows.
TEST(Avm1Filters, DefaultsAndConstructorArgumentPositions) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    // Builds one filter and compares the listed properties as shown text, so numbers, booleans and
    // strings go through one path. A property left out of the list is not checked.
    const auto check = [&](std::string_view cls, std::vector<Value> args, std::vector<Expect> expected) {
      const Value f = make_filter(act, cls, std::move(args));
      for (const auto& e : expected)
        EXPECT_EQ(show(act, get(act, f, e.property)), show(act, e.value)) << cls << "." << e.property;
    };
    const Value inner = s(act, "inner");
    check("BlurFilter", {}, {{"blurX", Value(4)}, {"blurY", Value(4)}, {"quality", Value(1)}});
    check("BlurFilter", {Value(7), Value(8), Value(3)},
          {{"blurX", Value(7)}, {"blurY", Value(8)}, {"quality", Value(3)}});
    check("GlowFilter", {},
          {{"color", Value(0xFF0000)},
           {"alpha", Value(1)},
           {"blurX", Value(6)},
           {"blurY", Value(6)},
           {"strength", Value(2)},
           {"quality", Value(1)},
           {"inner", Value(false)},
           {"knockout", Value(false)}});
    // Zero is used for alpha because it differs from the default 1 and survives the conversion to
    // a byte exactly; a fraction such as 0.5 would read back changed.
    check("GlowFilter", {Value(0x123456), Value(0), Value(7), Value(8), Value(3), Value(2), Value(true), Value(true)},
          {{"color", Value(0x123456)},
           {"alpha", Value(0)},
           {"blurX", Value(7)},
           {"blurY", Value(8)},
           {"strength", Value(3)},
           {"quality", Value(2)},
           {"inner", Value(true)},
           {"knockout", Value(true)}});
    // The angle is missing from the list because its default does not read back as a round number;
    // the coercion test checks it.
    check("DropShadowFilter", {},
          {{"distance", Value(4)},
           {"color", Value(0)},
           {"alpha", Value(1)},
           {"blurX", Value(4)},
           {"blurY", Value(4)},
           {"strength", Value(1)},
           {"quality", Value(1)},
           {"inner", Value(false)},
           {"knockout", Value(false)},
           {"hideObject", Value(false)}});
    // Eleven arguments, listed in the order of the expected properties. The three booleans are all
    // true, against defaults of false.
    check("DropShadowFilter",
          {Value(9), Value(30), Value(0xABCDEF), Value(0), Value(7), Value(8), Value(3), Value(2), Value(true),
           Value(true), Value(true)},
          {{"distance", Value(9)},
           {"angle", Value(30)},
           {"color", Value(0xABCDEF)},
           {"alpha", Value(0)},
           {"blurX", Value(7)},
           {"blurY", Value(8)},
           {"strength", Value(3)},
           {"quality", Value(2)},
           {"inner", Value(true)},
           {"knockout", Value(true)},
           {"hideObject", Value(true)}});
    // The default angle is left out here as well. The type default is the string "inner", not a
    // number or a boolean.
    check("BevelFilter", {},
          {{"distance", Value(4)},
           {"highlightColor", Value(0xFFFFFF)},
           {"highlightAlpha", Value(1)},
           {"shadowColor", Value(0)},
           {"shadowAlpha", Value(1)},
           {"blurX", Value(4)},
           {"blurY", Value(4)},
           {"strength", Value(1)},
           {"quality", Value(1)},
           {"type", inner},
           {"knockout", Value(false)}});
    // Each of the two colours is followed by its own alpha, so the colours use different values to
    // show a swap between the pairs.
    check("BevelFilter",
          {Value(9), Value(30), Value(0x111111), Value(0), Value(0x222222), Value(0), Value(7), Value(8), Value(3),
           Value(2), s(act, "outer"), Value(true)},
          {{"distance", Value(9)},
           {"angle", Value(30)},
           {"highlightColor", Value(0x111111)},
           {"highlightAlpha", Value(0)},
           {"shadowColor", Value(0x222222)},
           {"shadowAlpha", Value(0)},
           {"blurX", Value(7)},
           {"blurY", Value(8)},
           {"strength", Value(3)},
           {"quality", Value(2)},
           {"type", s(act, "outer")},
           {"knockout", Value(true)}});
  });
}

TEST(Avm1Filters, CoercionKindsClampAndRound) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    // Goes through the constructor, so it shows that constructor arguments get the same range
    // limits as assignments.
    const auto built_blur_x = [&](Value v) { return get(act, make_filter(act, "BlurFilter", {v}), "blurX"); };
    // Blur is limited to 0 to 255: 300 becomes 255 and -4 becomes 0. NaN is neither above nor
    // below the limits and passes through.
    EXPECT_EQ(built_blur_x(Value(300)).as_number_unchecked(), 255);
    EXPECT_EQ(built_blur_x(Value(-4)).as_number_unchecked(), 0);
    EXPECT_TRUE(std::isnan(built_blur_x(Value(kNaN)).as_number_unchecked()));

    const Value blur = make_filter(act, "BlurFilter");
    // Quality is converted to a 32-bit integer first and limited to 0 to 15 afterwards. So 3.9
    // drops its fraction to 3, 2^32 + 2 wraps to 2 instead of reaching the limit, and NaN becomes
    // 0.
    const struct { double in, out; } qualities[] = {{20, 15}, {-1, 0}, {3.9, 3}, {4294967296.0 + 2, 2}, {kNaN, 0}};
    for (const auto& q : qualities)
      EXPECT_EQ(assign_read(act, blur, "quality", Value(q.in)).as_number_unchecked(), q.out) << q.in;

    const Value glow = make_filter(act, "GlowFilter");
    EXPECT_EQ(assign_read(act, glow, "strength", Value(300)).as_number_unchecked(), 255);
    // Strength is kept in coarser steps than a double, so the small excess over 1 is lost.
    EXPECT_EQ(assign_read(act, glow, "strength", Value(1.001)).as_number_unchecked(), 1);
    // Alpha is stored as a byte: 0.5 * 255 is 127.5, cut to 127, and 127 / 255 reads back as
    // 0.498...
    EXPECT_EQ(assign_read(act, glow, "alpha", Value(0.5)).as_number_unchecked(), 0.4980392156862745);
    // Only the low 24 bits are kept: 16777471 is 0x10000FF, which leaves 0xFF. In the same way -1
    // has all bits set and gives 0xFFFFFF below.
    EXPECT_EQ(assign_read(act, glow, "color", Value(16777471)).as_number_unchecked(), 255);
    EXPECT_EQ(get(act, glow, "alpha").as_number_unchecked(), 0.4980392156862745);  // alpha byte kept
    EXPECT_EQ(assign_read(act, glow, "color", Value(-1)).as_number_unchecked(), 16777215);
    // A non-empty string counts as true in SWF 8.
    EXPECT_EQ(show(act, assign_read(act, glow, "inner", s(act, "x"))), "true");

    const Value shadow = make_filter(act, "DropShadowFilter");
    // The default is slightly below 45, while an assigned 45 reads back exactly, so the two must
    // not be treated as the same value.
    EXPECT_EQ(get(act, shadow, "angle").as_number_unchecked(), 44.99999997722789);
    EXPECT_EQ(assign_read(act, shadow, "angle", Value(45)).as_number_unchecked(), 45);
    // Whole turns are removed, 400 - 360 = 40, but the sign stays: -90 is not turned into 270.
    EXPECT_EQ(assign_read(act, shadow, "angle", Value(400)).as_number_unchecked(), 40);
    EXPECT_EQ(assign_read(act, shadow, "angle", Value(-90)).as_number_unchecked(), -90);
    // Distance has no such limit, and a large negative value comes back unchanged.
    EXPECT_EQ(assign_read(act, shadow, "distance", Value(-1e9)).as_number_unchecked(), -1e9);

    const Value bevel = make_filter(act, "BevelFilter");
    // The comparison is case-sensitive, and a string that is neither "inner" nor "outer" selects
    // "full".
    EXPECT_EQ(show(act, assign_read(act, bevel, "type", s(act, "INNER"))), "'full'");
    EXPECT_EQ(show(act, assign_read(act, bevel, "type", s(act, "outer"))), "'outer'");
    EXPECT_EQ(show(act, assign_read(act, bevel, "type", s(act, "inner"))), "'inner'");
  });
}

TEST(Avm1Filters, ThrowingCoercionsStoreNothingAndLeaveConstructionWithoutRecord) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value blur = make_filter(act, "BlurFilter", {Value(9)});
    // The conversion throws before anything is stored, so the 9 from construction must still be
    // there.
    EXPECT_TRUE(assignment_throws(act, blur, "blurX", throwing_number(act)));
    EXPECT_EQ(get(act, blur, "blurX").as_number_unchecked(), 9);

    // Through the shared native on a plain object: the record is attached
    // only when every argument converted.
    const Value construct_blur = call_global(act, "ASnative", {Value(1102), Value(0)});
    const Value plain = object_with(act, {});
    // Calls the function object directly so that the failed result can be inspected. The first
    // argument converts and the second throws, which shows that a partial success attaches
    // nothing.
    EXPECT_FALSE(construct_blur.as_object_unchecked()
                     .call(act, act.common().empty_string(), plain, std::vector<Value>{Value(1), throwing_number(act)})
                     .has_value());
    EXPECT_TRUE(plain.as_object_unchecked().native().is(NativeKind::None));
    // The same object and function now succeed, so the earlier failure left no lasting mark on the
    // object.
    call(act, construct_blur, plain, {Value(1)});
    EXPECT_TRUE(plain.as_object_unchecked().native().is(NativeKind::BlurFilter));
  });
}

TEST(Avm1Filters, SharedNativesCheckReceiverAndIndex) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value glow = make_filter(act, "GlowFilter");
    const Value blur = make_filter(act, "BlurFilter", {Value(7)});
    const Value blur_x = call_global(act, "ASnative", {Value(1102), Value(1)});
    EXPECT_EQ(call(act, blur_x, blur, {}).as_number_unchecked(), 7);
    // A glow filter has a blurX of its own, but its record is of another kind, so the blur getter
    // answers undefined instead of reading it.
    EXPECT_TRUE(call(act, blur_x, glow, {}).is_undefined());
    // An index beyond the blur members gives a callable function that answers undefined.
    EXPECT_TRUE(call(act, call_global(act, "ASnative", {Value(1102), Value(7)}), blur, {}).is_undefined());
    // Glow is category 1103: index 15 reads strength, 16 writes it.
    call(act, call_global(act, "ASnative", {Value(1103), Value(16)}), glow, {Value(4)});
    EXPECT_EQ(call(act, call_global(act, "ASnative", {Value(1103), Value(15)}), glow, {}).as_number_unchecked(), 4);
    // A setter without an argument changes nothing.
    call(act, call_global(act, "ASnative", {Value(1102), Value(2)}), blur, {});
    EXPECT_EQ(get(act, blur, "blurX").as_number_unchecked(), 7);
    // The other categories reach their classes.
    const Value shadow_distance = call_global(act, "ASnative", {Value(1101), Value(1)});
    EXPECT_EQ(call(act, shadow_distance, make_filter(act, "DropShadowFilter"), {}).as_number_unchecked(), 4);
    const Value bevel_type = call_global(act, "ASnative", {Value(1107), Value(23)});
    EXPECT_EQ(show(act, call(act, bevel_type, make_filter(act, "BevelFilter"), {})), "'inner'");
  });
}

// The filter is made once and read from two activations. SWF 7 gets undefined while SWF 8 still
// gets the default 4, so the version affects the lookup and not the stored value.
TEST(Avm1Filters, PropertiesAreHiddenBelowSwf8) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation swf8 = make_activation(cx, h, 8);
    const Value blur = make_filter(swf8, "BlurFilter");
    Activation swf7 = make_activation(cx, h, 7);
    EXPECT_TRUE(get(swf7, blur, "blurX").is_undefined());
    EXPECT_EQ(get(swf8, blur, "blurX").as_number_unchecked(), 4);
  });
}

}  // namespace
}  // namespace kestrune::avm1
