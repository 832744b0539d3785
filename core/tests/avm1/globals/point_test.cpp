/*
 * Checks the script Point class: construction, the functions on the constructor, the instance
 * methods, and what is left on the object when a conversion or setter throws. Points come from the
 * activation's stored constructor and are compared mostly by their toString text, which tells
 * undefined from NaN. Small native functions are attached to objects as methods, getters and
 * setters, which shows where Point goes through ordinary script properties.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry_calls.hpp"

namespace kestrune::avm1 {
namespace point_test {

using namespace testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Serves as a fake subtract. It reads args[0] unchecked, so it must be called with at least one
// argument.
Result<Value> first_argument(Activation&, Object, std::span<const Value> args) { return args[0]; }
Result<Value> four(Activation&, Object, std::span<const Value>) { return Value(4); }

Value point_class(Activation& act) { return Value(act.prototypes().point_constructor); }
Value new_point(Activation& act, std::vector<Value> args) { return construct(act, point_class(act), std::move(args)); }
Value pt(Activation& act, double x, double y) { return new_point(act, {Value(x), Value(y)}); }
std::string printed(Activation& act, Value p) { return text_of(act, call_method(act, p, "toString", {})); }

TEST(PointClass, ConstructionOrderAndLength) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    EXPECT_EQ(printed(act, new_point(act, {})), "(x=0, y=0)");
    const Value watched = object_with(act, {});
    written().clear();
    watch_all(act, watched, {"x", "y"});
    // Calling the constructor as a function on an existing object lets the watchers record its
    // writes: y before x when there are no arguments.
    call(act, point_class(act), watched, {});
    EXPECT_EQ(written(), (std::vector<std::string>{"y", "x"}));

    EXPECT_EQ(printed(act, new_point(act, {Value(1)})), "(x=1, y=undefined)");
    const Value p = pt(act, 3, 4);
    EXPECT_EQ(number(act, p, "length"), 5);
    // length is worked out from x and y, sqrt(9 + 16) = 5, so writing 9 has no effect on later
    // reads.
    p.as_object_unchecked().set(act, interned(cx, "length"), Value(9));
    EXPECT_EQ(number(act, p, "length"), 5);
    EXPECT_EQ(printed(act, pt(act, 1, 2)), "(x=1, y=2)");
  });
}

TEST(PointClass, ConstructorFunctions) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value cls = point_class(act);
    EXPECT_TRUE(std::isnan(call_method(act, cls, "distance", {pt(act, 0, 0)}).as_number_unchecked()));
    EXPECT_EQ(show(act, call_method(act, cls, "distance", {pt(act, 0, 0), pt(act, 3, 4)})), "5");
    EXPECT_EQ(printed(act, call_method(act, cls, "interpolate", {pt(act, 0, 0), pt(act, 10, 10)})), "(x=NaN, y=NaN)");
    // The factor weighs the first point: 10 + (0 - 10) * 0.25 = 7.5. Left out, as above, it makes
    // both coordinates NaN.
    EXPECT_EQ(printed(act, call_method(act, cls, "interpolate", {pt(act, 0, 0), pt(act, 10, 10), Value(0.25)})),
              "(x=7.5, y=7.5)");
    const Value polar = call_method(act, cls, "polar", {Value(2), Value(0)});
    EXPECT_EQ(printed(act, polar), "(x=2, y=0)");
    // distance goes through the script's own subtract.
    const Value odd = object_with(act, {{"subtract", Value(native_fn(cx, first_argument))}});
    const Value fake = object_with(act, {{"length", Value(42)}});
    // The subtract of odd hands back fake, and distance returns that object's length, though
    // neither object has an x or y.
    EXPECT_EQ(show(act, call_method(act, cls, "distance", {odd, fake})), "42");
  });
}

TEST(PointClass, MethodsAndValueEquality) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    EXPECT_EQ(show(act, call_method(act, pt(act, 1, 2), "equals", {pt(act, 1, 2)})), "true");
    // NaN counts as equal to NaN here, unlike with == on doubles.
    EXPECT_EQ(show(act, call_method(act, pt(act, kNaN, kNaN), "equals", {pt(act, kNaN, kNaN)})), "true");
    EXPECT_EQ(show(act, call_method(act, pt(act, 1, 2), "equals", {})), "false");
    EXPECT_EQ(
        show(act, call_method(act, pt(act, 1, 2), "equals", {object_with(act, {{"x", s(act, "1")}, {"y", Value(2)}})})),
        "false");

    // 5 has no x or y to read, so both sums become NaN instead of the call failing.
    EXPECT_EQ(printed(act, call_method(act, pt(act, 1, 2), "add", {Value(5)})), "(x=NaN, y=NaN)");
    EXPECT_EQ(printed(act, call_method(act, pt(act, 1, 2), "subtract", {pt(act, 3, 5)})), "(x=-2, y=-3)");

    const Value zero = pt(act, 0, 0);
    // A length of 0 or NaN leaves the point as it is, so no quotient by zero is written and 'abc'
    // stays text. For (3, 4) the length is 5, and asking for 10 doubles both coordinates.
    call_method(act, zero, "normalize", {Value(1)});
    EXPECT_EQ(printed(act, zero), "(x=0, y=0)");
    const Value text_x = new_point(act, {s(act, "abc"), Value(1)});
    call_method(act, text_x, "normalize", {Value(1)});
    EXPECT_EQ(show(act, get(act, text_x, "x")), "'abc'");
    const Value p = pt(act, 3, 4);
    call_method(act, p, "normalize", {Value(10)});
    EXPECT_EQ(printed(act, p), "(x=6, y=8)");

    const Value moved = pt(act, 1, 1);
    call_method(act, moved, "offset", {Value(2), Value(3)});
    EXPECT_EQ(printed(act, moved), "(x=3, y=4)");
    EXPECT_EQ(printed(act, call_method(act, moved, "clone", {})), "(x=3, y=4)");
  });
}

TEST(PointClass, ThrowingGetterKeepsEarlierWrites) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value p = pt(act, 1, 1);
    // Both arguments are converted before offset writes anything.
    const Value bad = object_with(act, {});
    bad.as_object_unchecked().set_local_value(act, interned(cx, "valueOf"), Value(native_fn(cx, throw_error)));
    EXPECT_TRUE(throws(act, p, "offset", {Value(1), bad}));
    EXPECT_EQ(printed(act, p), "(x=1, y=1)");
    // normalize writes x, then fails writing y through a throwing setter: x stays written.
    const Value q = pt(act, 3, 0);
    q.as_object_unchecked().add_property(act.mc(), interned(cx, "y"), native_fn(cx, four), native_fn(cx, throw_error),
                                         Attribute::None);
    // The getter makes y read as 4, so the length is 5 and x becomes 3 * 10 / 5 = 6 before the
    // setter of y throws.
    EXPECT_TRUE(throws(act, q, "normalize", {Value(10)}));
    EXPECT_EQ(number(act, q, "x"), 6);
  });
}

}  // namespace
}  // namespace kestrune::avm1
