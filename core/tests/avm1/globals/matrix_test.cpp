/*
 * Runs the script-visible Matrix class and checks the numbers it leaves on the object, then calls
 * the C++ conversions between script objects and render::Matrix directly. Methods are invoked by
 * name, as a script would, and results are read back as properties or through toString. The
 * expected values rest on two limits: translations are held in whole twips, 20 to the pixel, and
 * the other four entries in single precision. Later tests install setters and throwing getters, or
 * replace the global class, to pin down the order of reads and writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/avm1/globals/matrix.hpp"
#include "geometry_calls.hpp"

namespace kestrune::avm1 {
namespace matrix_test {

using namespace testing;

// Takes the constructor from the activation's prototypes rather than from flash.geom, so
// overwriting flash.geom.Matrix does not affect it.
Value new_matrix(Activation& act, std::vector<Value> args) {
  return construct(act, Value(act.prototypes().matrix_constructor), std::move(args));
}
Value matrix_of(Activation& act, double a, double b, double c, double d, double tx, double ty) {
  return new_matrix(act, {Value(a), Value(b), Value(c), Value(d), Value(tx), Value(ty)});
}
std::string printed(Activation& act, Value m) { return text_of(act, call_method(act, m, "toString", {})); }

TEST(MatrixClass, ConstructionAndPrinting) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    EXPECT_EQ(printed(act, new_matrix(act, {})), "(a=1, b=0, c=0, d=1, tx=0, ty=0)");
    // One argument is enough to lose the identity defaults: the six are then taken as passed, and
    // the absent ones stay undefined.
    EXPECT_EQ(printed(act, new_matrix(act, {Value(2)})),
              "(a=2, b=undefined, c=undefined, d=undefined, tx=undefined, ty=undefined)");
    const Value m3 = new_matrix(act, {Value(1), Value(2), Value(3)});
    EXPECT_TRUE(get(act, m3, "c").is_number());
    EXPECT_TRUE(get(act, m3, "d").is_undefined());
    // Stored unconverted until a method writes the matrix back.
    const Value m = new_matrix(act, {s(act, "2"), Value(0), Value(0), Value(1), Value(0), Value(0)});
    EXPECT_TRUE(get(act, m, "a").is_string());
    call_method(act, m, "translate", {Value(0), Value(0)});
    // show prints text in quotes, so the bare 2 proves that even a translate by zero turned a into
    // a number.
    EXPECT_EQ(show(act, get(act, m, "a")), "2");
  });
}

TEST(MatrixClass, MethodsOnTheEngineMatrix) {
  struct Case {
    std::string_view name;
    std::array<double, 6> start;
    std::vector<double> args;
    std::array<double, 6> expected;
  };
  // The rotate row needs the cosine of the float nearest to pi / 2, which is tiny but not zero; an
  // expected 0 would fail, as EXPECT_DOUBLE_EQ allows just 4 units in the last place.
  const double pi = std::acos(-1.0);
  // A move by 0.01 is 0.2 twips and vanishes; 10.07 is 201.4 twips, held as 201, which reads back
  // as 10.05. The first invert has determinant 1 * 4 - 2 * 2 = 0 and yields the identity; the
  // second gives tx = -10 * 0.5 = -5. Scale multiplies the translation too: 10 * 2 = 20. A
  // gradient box divides its sides by 1638.4 and is centred, so 100 by 50 gives tx 50 and ty 25.
  // In the last row 53687091.2 pixels are 2^30 twips, which the scale doubles.
  const std::vector<Case> cases = {
      {"translate", {1, 0, 0, 1, 0, 0}, {0.01, 0}, {1, 0, 0, 1, 0, 0}},
      {"translate", {1, 0, 0, 1, 0, 0}, {10.07, 0}, {1, 0, 0, 1, 10.05, 0}},
      {"invert", {1, 2, 2, 4, 0, 0}, {}, {1, 0, 0, 1, 0, 0}},
      {"invert", {2, 0, 0, 2, 10, 20}, {}, {0.5, 0, 0, 0.5, -5, -10}},
      {"rotate",
       {1, 0, 0, 1, 0, 0},
       {pi / 2},
       {static_cast<double>(std::cos(static_cast<float>(pi / 2))), 1, -1,
        static_cast<double>(std::cos(static_cast<float>(pi / 2))), 0, 0}},
      {"scale", {0.1, 0, 0, 1, 0, 0}, {1, 1}, {static_cast<double>(0.1f), 0, 0, 1, 0, 0}},
      {"scale", {1, 0, 0, 1, 10, 5}, {2, 3}, {2, 0, 0, 3, 20, 15}},
      {"createGradientBox",
       {1, 0, 0, 1, 0, 0},
       {100, 50},
       {static_cast<double>(100.0f / 1638.4f), 0, -0.0, static_cast<double>(50.0f / 1638.4f), 50, 25}},
      {"createBox", {1, 0, 0, 1, 0, 0}, {2, 3, 0, 4, 5}, {2, 0, -0.0, 3, 4, 5}},
      // A product reaching 2^31 twips becomes -2^31 twips.
      {"scale", {1, 0, 0, 1, 53687091.2, 0}, {2, 1}, {2, 0, 0, 1, -107374182.4, 0}},
  };
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    for (const Case& c : cases) {
      const auto& st = c.start;
      const Value m = matrix_of(act, st[0], st[1], st[2], st[3], st[4], st[5]);
      std::vector<Value> args;
      for (double a : c.args) args.emplace_back(a);
      call_method(act, m, c.name, args);
      // Must keep the order of Case::expected, which is indexed with the same i.
      const char* fields[] = {"a", "b", "c", "d", "tx", "ty"};
      for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(number(act, m, fields[i]), c.expected[i]) << c.name << " field " << fields[i];
    }
  });
}

TEST(MatrixClass, ConcatOrderAndMissingRotation) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value m = matrix_of(act, 2, 0, 0, 2, 0, 0);
    // concat applies the argument after the matrix itself. Here the move by 10 comes last and
    // stays 10; below it comes first and is doubled to 20.
    call_method(act, m, "concat", {matrix_of(act, 1, 0, 0, 1, 10, 0)});
    EXPECT_EQ(printed(act, m), "(a=2, b=0, c=0, d=2, tx=10, ty=0)");
    const Value t = matrix_of(act, 1, 0, 0, 1, 10, 0);
    call_method(act, t, "concat", {matrix_of(act, 2, 0, 0, 2, 0, 0)});
    EXPECT_EQ(printed(act, t), "(a=2, b=0, c=0, d=2, tx=20, ty=0)");

    const Value box = new_matrix(act, {});
    call_method(act, box, "createBox", {Value(2), Value(3)});
    // The absent rotation makes the four entries that depend on it NaN, while the absent tx counts
    // as 0.
    for (const char* f : {"a", "b", "c", "d"}) EXPECT_TRUE(std::isnan(number(act, box, f))) << f;
    EXPECT_EQ(number(act, box, "tx"), 0);

    // An infinite entry turns its partner into NaN through the product.
    const Value inf = matrix_of(act, 1, std::numeric_limits<double>::infinity(), 0, 1, 0, 0);
    // The new a is 1 * 1 + infinity * 0, and infinity times zero is NaN.
    call_method(act, inf, "translate", {Value(1), Value(1)});
    EXPECT_TRUE(std::isnan(number(act, inf, "a")));
  });
}

TEST(MatrixClass, PointsThroughTheMatrix) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    // 0.07 pixels are 1.4 twips, held as 1, so the point at the origin lands on x = 1 / 20 = 0.05.
    const Value m = matrix_of(act, 1, 0, 0, 1, 0.07, 0);
    const Value p = call_method(act, m, "transformPoint", {construct(act, path(act, "flash.geom.Point"), {})});
    EXPECT_DOUBLE_EQ(number(act, p, "x"), 0.05);
    // The translation of 100 must not show in the result, as deltaTransformPoint leaves tx and ty
    // out. A plain object with x and y will do as the point.
    const Value scaled = matrix_of(act, 2, 0, 0, 3, 100, 100);
    const Value q = call_method(act, scaled, "deltaTransformPoint",
                                {object_with(act, {{"x", Value(1)}, {"y", Value(1)}})});
    EXPECT_EQ(number(act, q, "x"), 2);
    EXPECT_EQ(number(act, q, "y"), 3);
  });
}

TEST(MatrixClass, WriteOrderAndThrowingGetters) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value m = matrix_of(act, 1, 0, 0, 1, 0, 0);
    written().clear();
    watch_all(act, m, {"a", "b", "c", "d", "tx", "ty"});
    call_method(act, m, "identity", {});
    // A script with setters on the matrix can see this order, so rearranging the writes changes
    // behaviour.
    EXPECT_EQ(written(), (std::vector<std::string>{"d", "a", "c", "b", "ty", "tx"}));

    // concat: this is read first, so a throwing argument leaves it whole;
    // a throwing property of this ends the method before any write.
    const Value target = matrix_of(act, 3, 0, 0, 3, 0, 0);
    const Value bad = object_with(act, {{"a", Value(1)}});
    throwing_getter(act, bad, "b");
    EXPECT_TRUE(throws(act, target, "concat", {bad}));
    EXPECT_EQ(number(act, target, "a"), 3);
    throwing_getter(act, target, "d");
    EXPECT_TRUE(throws(act, target, "translate", {Value(1), Value(1)}));
  });
}

TEST(MatrixConversions, GradientBoxAndOwnValues) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value box = object_with(act, {{"matrixType", s(act, "box")},
                                        {"w", Value(100)},
                                        {"h", Value(50)},
                                        {"r", Value(0)},
                                        {"x", Value(10)},
                                        {"y", Value(0)}});
    const auto g = globals::matrix::gradient_object_to_matrix(act, box.as_object_unchecked());
    ASSERT_TRUE(g.has_value());
    EXPECT_FLOAT_EQ(g->a, 100.0f / 1638.4f);
    // The centre lies at x + w / 2 = 10 + 50 = 60 pixels, which is 1200 twips.
    EXPECT_EQ(g->tx.value, 1000 + 200);
    // matrixType is compared with case, so "Box" is no gradient box: a to ty are read instead, w
    // is ignored, and a tx of 1 pixel becomes 20 twips.
    const Value capital = object_with(act, {{"matrixType", s(act, "Box")},
                                            {"a", Value(2)},
                                            {"b", Value(0)},
                                            {"c", Value(0)},
                                            {"d", Value(2)},
                                            {"tx", Value(1)},
                                            {"ty", Value(0)},
                                            {"w", Value(100)}});
    const auto plain = globals::matrix::gradient_object_to_matrix(act, capital.as_object_unchecked());
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->a, 2.0f);
    EXPECT_EQ(plain->tx.value, 20);

    // With ty absent, the five entries that are present are dropped as well and the result is the
    // whole identity.
    const Value lacking = object_with(
        act, {{"a", Value(2)}, {"b", Value(0)}, {"c", Value(0)}, {"d", Value(2)}, {"tx", Value(5)}});
    const auto id = globals::matrix::object_to_matrix_or_identity(act, lacking.as_object_unchecked());
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, render::Matrix::identity());
    // Values through the prototype chain do not count either.
    const Object child = Object::make(act.strings(), lacking);
    child.set_local_value(act, interned(cx, "ty"), Value(1));
    EXPECT_EQ(*globals::matrix::object_to_matrix_or_identity(act, child), render::Matrix::identity());
  });
}

TEST(MatrixConversions, ResultsUseTheEnvironmentsConstructor) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value geom = path(act, "flash.geom");
    // From here on a script lookup of flash.geom.Matrix finds the number 7, yet the conversion and
    // clone must still produce objects that print as a Matrix.
    geom.as_object_unchecked().set_local_value(act, interned(cx, "Matrix"), Value(7));
    const auto made = globals::matrix::matrix_to_object(act, render::Matrix{2, 0, 0, 2, swf::Twips(30), swf::Twips(0)});
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(printed(act, *made), "(a=2, b=0, c=0, d=2, tx=1.5, ty=0)");
    const Value clone = call_method(act, *made, "clone", {});
    EXPECT_EQ(printed(act, clone), "(a=2, b=0, c=0, d=2, tx=1.5, ty=0)");
  });
}

}  // namespace
}  // namespace kestrune::avm1
