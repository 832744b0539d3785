/*
 * Checks the script Math object, mainly how missing, undefined and extra arguments are treated in
 * SWF 6 and 7, and then the Error class. Most calls go through one table whose entries name the
 * version, function, arguments and result. NaN and signed zeros need checks beyond plain equality.
 * The random test predicts each value by drawing from a copy of the player's generator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "calls.hpp"

namespace kestrune::avm1 {
namespace math_test {

using namespace testing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The argument list is passed on as written, so leaving an argument out and passing undefined are
// different cases.
struct Case {
  std::uint8_t version;
  std::string_view function;
  std::vector<Value> args;
  double expected;  // NaN expects NaN; a zero's sign is checked
};

TEST(MathObject, FunctionsAndMissingArgumentRules) {
  Harness h;
  // round goes up at halves: -2.5 gives -2, and -0.5 gives positive zero. On equal arguments min
  // returns the second, which decides the sign of zero, and it ignores a third. Undefined converts
  // to 0 in version 6, so pow(2, undefined) is 1, but to NaN in version 7. A missing exponent
  // counts as NaN in both; pow(1) is still 1 because 1 to any power, even NaN, is 1.
  const std::vector<Case> cases = {
      {7, "round", {Value(2.5)}, 3},
      {7, "round", {Value(-2.5)}, -2},
      {7, "round", {Value(-0.5)}, 0},
      {7, "min", {Value(-0.0), Value(0.0)}, 0.0},
      {7, "min", {Value(0.0), Value(-0.0)}, -0.0},
      {7, "min", {Value(3), Value(1), Value(0)}, 1},
      {7, "min", {Value(1), Value(kNaN)}, kNaN},
      {7, "max", {Value(1), Value(4)}, 4},
      {6, "min", {}, kInf},
      {7, "min", {}, kInf},
      {6, "max", {}, -kInf},
      {7, "max", {}, -kInf},
      {6, "min", {Value(5)}, kNaN},
      {7, "min", {Value(5)}, kNaN},
      {6, "atan2", {Value(1)}, kNaN},
      {7, "atan2", {Value(1), Value(1)}, std::atan2(1.0, 1.0)},
      {6, "pow", {Value(2), Value()}, 1},
      {7, "pow", {Value(2), Value()}, kNaN},
      {6, "pow", {Value(2)}, kNaN},
      {6, "pow", {Value(1)}, 1},
      {7, "pow", {Value(1)}, 1},
      {6, "abs", {}, kNaN},
      {7, "abs", {}, kNaN},
      {6, "abs", {Value(-3)}, 3},
      {7, "sqrt", {Value(-1)}, kNaN},
      {7, "log", {Value(0)}, -kInf},
      {7, "ceil", {Value(1.2)}, 2},
  };
  h.mutate([&](Context& cx, TestRoot&) {
    for (const Case& c : cases) {
      // The version is fixed when the activation is made, so each case needs its own.
      Activation act = make_activation(cx, h, c.version);
      const Value r = call_method(act, global(act, "Math"), c.function, c.args);
      ASSERT_TRUE(r.is_number()) << c.function;
      const double n = r.as_number_unchecked();
      if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(n)) << c.function << " in " << int(c.version);
      } else {
        EXPECT_EQ(n, c.expected) << c.function << " in " << int(c.version);
        // 0 and -0 compare equal, so the sign is checked separately.
        EXPECT_EQ(std::signbit(n), std::signbit(c.expected)) << c.function << " in " << int(c.version);
      }
    }
    Activation act = make_activation(cx, h, 7);
    EXPECT_EQ(call_method(act, global(act, "Math"), "floor", {s(act, "3.7")}).as_number_unchecked(), 3);
  });
}

TEST(MathObject, RandomComesFromThePlayersGenerator) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 6);
    for (int i = 0; i < 50; ++i) {
      // Copies the generator before the script call, so that both draw from the same state and the
      // prediction doesn't advance the real one.
      AvmRng expected = cx.rng;
      // Scaling by 2^-31 brings the 31-bit draw into the range from 0 up to, but not including, 1.
      const double want = static_cast<double>(expected.random(cx.clock)) * 0x1p-31;
      // The argument 5 has no effect on the range.
      const double r = call_method(act, global(act, "Math"), "random", {Value(5)}).as_number_unchecked();
      EXPECT_EQ(r, want);
      EXPECT_TRUE(r >= 0 && r < 1);
    }
  });
}

TEST(MathObject, ConstantsAreFixed) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object math = global(act, "Math").as_object_unchecked();
    // The write reports success but changes nothing, as the reading of PI below shows; the delete
    // answers false.
    EXPECT_TRUE(math.set(act, interned(cx, "PI"), Value(3)).has_value());
    EXPECT_FALSE(math.delete_property(act, interned(cx, "PI")));
    EXPECT_EQ(path(act, "Math.PI").as_number_unchecked(), 3.141592653589793);
    EXPECT_TRUE(math.get_keys(act, false).empty());
    // The second argument is converted even for a function of one argument.
    const Object counter = construct(act, global(act, "Object"), {}).as_object_unchecked();
    int calls = 0;
    // The lambda captures nothing and reaches the counter through this static pointer, which is
    // set again on every run because calls is a local.
    static int* counted = nullptr;
    counted = &calls;
    counter.set_local_value(act, interned(cx, "valueOf"),
                            Value(native_fn(cx, [](Activation&, Object, std::span<const Value>) {
                              ++*counted;
                              return Result<Value>(Value(1));
                            })));
    call_method(act, global(act, "Math"), "abs", {Value(-2), Value(counter)});
    EXPECT_EQ(calls, 1);
  });
}

TEST(ErrorClass, MessageDefaultsAndUnconvertedText) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value error_class = global(act, "Error");
    // No argument and an undefined one behave alike: the new object gets no message of its own.
    for (const std::vector<Value>& args : {std::vector<Value>{}, std::vector<Value>{Value()}}) {
      const Value e = construct(act, error_class, args);
      EXPECT_FALSE(e.as_object_unchecked().has_own_property(act, interned(cx, "message")));
      EXPECT_EQ(text_of(act, call_method(act, e, "toString", {})), "Error");
      EXPECT_EQ(text_of(act, get(act, e, "name")), "Error");
    }
    // toString returns the message as it is, so a number comes back as a number.
    const Value five = call_method(act, construct(act, error_class, {Value(5)}), "toString", {});
    ASSERT_TRUE(five.is_number());
    EXPECT_EQ(five.as_number_unchecked(), 5);
    // Null, unlike undefined, is stored as the message.
    EXPECT_TRUE(get(act, construct(act, error_class, {Value::null()}), "message").is_null());
    EXPECT_EQ(text_of(act, get(act, construct(act, error_class, {s(act, "bad")}), "message")), "bad");
  });
}

}  // namespace
}  // namespace kestrune::avm1
