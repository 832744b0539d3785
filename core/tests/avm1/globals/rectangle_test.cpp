/*
 * Checks the script Rectangle class: the order of its writes, the properties derived from x, y,
 * width and height, the tests and set operations, and the state left after an exception. Derived
 * properties are assigned as a script would, and the stored fields are then compared, mostly
 * through toString. NaN and missing arguments get rows of their own because the answer differs by
 * method: undefined, false or a rectangle of NaN.
 */
#include <gtest/gtest.h>

#include <limits>

#include "geometry_calls.hpp"

namespace kestrune::avm1 {
namespace rectangle_test {

using namespace testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Value rect(Activation& act, double x, double y, double w, double h) {
  return construct(act, Value(act.prototypes().rectangle_constructor), {Value(x), Value(y), Value(w), Value(h)});
}
std::string printed(Activation& act, Value r) { return text_of(act, call_method(act, r, "toString", {})); }
// ASSERT_TRUE needs a void function, and on failure it returns from this helper alone; the calling
// test goes on.
void assign(Activation& act, Value object, std::string_view name, Value v) {
  ASSERT_TRUE(object.as_object_unchecked().set(act, interned(act.context(), name), v).has_value());
}

TEST(RectangleClass, ConstructionOrder) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value cls(act.prototypes().rectangle_constructor);
    const Value watched = object_with(act, {});
    written().clear();
    watch_all(act, watched, {"x", "y", "width", "height"});
    call(act, cls, watched, {});
    EXPECT_EQ(written(), (std::vector<std::string>{"height", "width", "y", "x"}));
    written().clear();
    // A single argument is enough to reverse the order, and the three absent fields are still
    // written, as undefined.
    call(act, cls, watched, {Value(1)});
    EXPECT_EQ(written(), (std::vector<std::string>{"x", "y", "width", "height"}));
    EXPECT_EQ(printed(act, construct(act, cls, {Value(1)})), "(x=1, y=undefined, w=undefined, h=undefined)");
    EXPECT_EQ(printed(act, rect(act, 1, 2, 3, 4)), "(x=1, y=2, w=3, h=4)");
  });
}

TEST(RectangleClass, DerivedProperties) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value r = rect(act, 0, 0, 10, 10);
    // Moving left keeps the right edge at 10, so the width shrinks to 10 - 5 = 5. Moving right to
    // 20 keeps x and gives 20 - 5 = 15.
    assign(act, r, "left", Value(5));
    EXPECT_EQ(printed(act, r), "(x=5, y=0, w=5, h=10)");
    assign(act, r, "right", Value(20));
    EXPECT_EQ(printed(act, r), "(x=5, y=0, w=15, h=10)");
    assign(act, r, "bottom", Value(4));
    EXPECT_EQ(number(act, r, "height"), 4);
    EXPECT_EQ(number(act, r, "bottom"), 4);
    EXPECT_EQ(printed(act, get(act, r, "bottomRight")), "(x=20, y=4)");
    EXPECT_EQ(printed(act, get(act, r, "size")), "(x=15, y=4)");

    const Value t = rect(act, 0, 0, 10, 10);
    // 7 has no x or y, so both become undefined and the sizes computed from them NaN. With the
    // corner (2, 3) below, the far corner stays at (10, 10), which leaves 8 by 7.
    assign(act, t, "topLeft", Value(7));
    EXPECT_EQ(printed(act, t), "(x=undefined, y=undefined, w=NaN, h=NaN)");
    const Value u = rect(act, 0, 0, 10, 10);
    assign(act, u, "topLeft", object_with(act, {{"x", Value(2)}, {"y", Value(3)}}));
    EXPECT_EQ(printed(act, u), "(x=2, y=3, w=8, h=7)");
    // The new width is read from x and the new height from y, as size is a point.
    assign(act, u, "size", object_with(act, {{"x", Value(1)}, {"y", Value(1)}}));
    EXPECT_EQ(printed(act, u), "(x=2, y=3, w=1, h=1)");
  });
}

TEST(RectangleClass, Tests) {
  struct Case {
    std::string_view method;
    std::array<double, 4> r;
    std::vector<double> args;  // a Rectangle when four, else numbers
    std::string expected;
  };
  // The point (0, 0) is inside and (10, 0) is not, since the right edge is excluded. Rectangles
  // that merely touch there do not intersect, and their intersection is all zeros, but one of zero
  // width lying inside does intersect. union does not skip an empty rectangle: 0, 0, 0, 0 still
  // counts as the origin, so the result runs from 0 to 10 + 5 = 15.
  const std::vector<Case> cases = {
      {"isEmpty", {0, 0, 10, 0}, {}, "true"},
      {"isEmpty", {0, 0, kNaN, 10}, {}, "true"},
      {"isEmpty", {0, 0, 1, 1}, {}, "false"},
      {"contains", {0, 0, 10, 10}, {kNaN, 0}, "undefined"},
      {"contains", {0, 0, 10, 10}, {10, 0}, "false"},
      {"contains", {0, 0, 10, 10}, {0, 0}, "true"},
      {"containsRectangle", {0, 0, 10, 10}, {}, "undefined"},
      {"containsRectangle", {0, 0, 10, 10}, {1, 1, 2, 2}, "true"},
      {"containsRectangle", {0, 0, 10, 10}, {1, kNaN, 2, 2}, "undefined"},
      {"intersects", {0, 0, 10, 10}, {}, "false"},
      {"intersects", {0, 0, 10, 10}, {10, 0, 5, 5}, "false"},
      {"intersects", {0, 0, 10, 10}, {5, 5, 0, 1}, "true"},
      {"intersection", {0, 0, 10, 10}, {10, 0, 5, 5}, "(x=0, y=0, w=0, h=0)"},
      {"intersection", {0, 0, 10, 10}, {5, 5, 10, 10}, "(x=5, y=5, w=5, h=5)"},
      {"union", {1, 2, 3, 4}, {}, "(x=NaN, y=NaN, w=NaN, h=NaN)"},
      {"union", {0, 0, 0, 0}, {10, 10, 5, 5}, "(x=0, y=0, w=15, h=15)"},
      {"equals", {1, kNaN, 3, 4}, {1, kNaN, 3, 4}, "true"},
      {"equals", {1, 2, 3, 4}, {1, 2, 3, 5}, "false"},
      {"equals", {1, 2, 3, 4}, {}, "false"},
  };
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    for (const Case& c : cases) {
      const Value r = rect(act, c.r[0], c.r[1], c.r[2], c.r[3]);
      std::vector<Value> args;
      if (c.args.size() == 4) args.push_back(rect(act, c.args[0], c.args[1], c.args[2], c.args[3]));
      else
        for (double a : c.args) args.emplace_back(a);
      const Value result = call_method(act, r, c.method, args);
      // Rectangle results are compared as toString text, the rest as show prints them.
      EXPECT_EQ(result.is_object() ? printed(act, result) : show(act, result), c.expected) << c.method;
    }
    // The same four numbers on a plain object are not enough; equals wants a Rectangle.
    const Value plain = object_with(act, {{"x", Value(1)}, {"y", Value(2)}, {"width", Value(3)}, {"height", Value(4)}});
    EXPECT_EQ(show(act, call_method(act, rect(act, 1, 2, 3, 4), "equals", {plain})), "false");
    const Value nan_point = construct(act, Value(act.prototypes().point_constructor), {Value(kNaN), Value(0)});
    EXPECT_TRUE(call_method(act, rect(act, 0, 0, 1, 1), "containsPoint", {nan_point}).is_undefined());
  });
}

TEST(RectangleClass, MovingAndBuiltInClassAfterReplacement) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value r = rect(act, 0, 0, 10, 10);
    // inflate moves the edges outward on both sides: x drops by 1 and the width grows by 2 * 1, y
    // drops by 2 and the height grows by 2 * 2.
    call_method(act, r, "inflate", {Value(1), Value(2)});
    EXPECT_EQ(printed(act, r), "(x=-1, y=-2, w=12, h=14)");
    call_method(act, r, "offsetPoint", {object_with(act, {{"x", Value(1)}, {"y", Value(2)}})});
    EXPECT_EQ(printed(act, r), "(x=0, y=0, w=12, h=14)");
    call_method(act, r, "setEmpty", {});
    EXPECT_EQ(printed(act, r), "(x=0, y=0, w=0, h=0)");
    // Replacing the global class changes neither new results nor equals.
    assign(act, path(act, "flash.geom"), "Rectangle", Value(1));
    const Value copy = call_method(act, rect(act, 1, 2, 3, 4), "clone", {});
    EXPECT_EQ(printed(act, copy), "(x=1, y=2, w=3, h=4)");
    EXPECT_EQ(show(act, call_method(act, copy, "equals", {rect(act, 1, 2, 3, 4)})), "true");
  });
}

TEST(RectangleClass, ThrowingGetterKeepsEarlierWrites) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value r = rect(act, 0, 0, 10, 10);
    // The `left` setter writes x, then converting the value throws: x stays.
    const Value bad = object_with(act, {{"valueOf", Value(native_fn(cx, throw_error))}});
    // x now holds the object itself, unconverted, while the width, whose new value needed the
    // number, is still 10.
    EXPECT_FALSE(r.as_object_unchecked().set(act, interned(cx, "left"), bad).has_value());
    EXPECT_TRUE(get(act, r, "x").is_object());
    EXPECT_EQ(number(act, r, "width"), 10);
    const Value other = rect(act, 0, 0, 1, 1);
    throwing_getter(act, other, "height");
    EXPECT_TRUE(throws(act, rect(act, 0, 0, 5, 5), "intersection", {other}));
  });
}

}  // namespace
}  // namespace kestrune::avm1
