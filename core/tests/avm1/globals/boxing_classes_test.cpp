/*
 * Exercises the built-in Number, Boolean and Function classes as scripts use them: called as
 * functions, used as constructors, and with prototype methods applied to a foreign object. The
 * Number and Boolean conversions run from tables of inputs and expected results. Function.call and
 * Function.apply are observed through a native probe, this_and_args, which returns the receiver
 * and the arguments it was given as one array. A log capture around that test checks the warning
 * for a cut argument list.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/log.hpp"
#include "calls.hpp"
#include "core/avm1/array_object.hpp"
#include "core/avm1/globals/function.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

TEST(NumberClass, RadixText) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    struct Case {
      double number;
      double radix;
      std::string_view text;
    };
    // With a radix other than 10 the number goes through a 32-bit integer: 1.9 loses its fraction
    // in base 16 but keeps it in base 10. NaN and 1e10 both end at the lowest 32-bit value,
    // -80000000 in hex. Radix 37 is out of range and falls back to decimal.
    for (const Case c :
         {Case{255, 16, "ff"}, Case{-255, 2, "-11111111"}, Case{1.9, 16, "1"}, Case{1.9, 10, "1.9"},
          Case{std::nan(""), 16, "-80000000"}, Case{0, 2, "0"}, Case{255, 37, "255"}, Case{1e10, 16, "-80000000"}}) {
      const Value n = construct(act, global(act, "Number"), {Value(c.number)});
      EXPECT_EQ(text_of(act, call_method(act, n, "toString", {Value(c.radix)})), c.text) << c.number;
    }
    EXPECT_EQ(call_global(act, "Number", {}).as_number_unchecked(), 0);
    EXPECT_EQ(call_global(act, "Number", {s(act, "12")}).as_number_unchecked(), 12);
    const Value string_object = construct(act, global(act, "String"), {s(act, "x")});
    // A String object is not a Number, so the borrowed valueOf answers undefined and does not
    // convert it.
    EXPECT_TRUE(call(act, path(act, "Number.prototype.valueOf"), string_object, {}).is_undefined());
    EXPECT_EQ(path(act, "Number.MAX_VALUE").as_number_unchecked(), std::numeric_limits<double>::max());
  });
}

TEST(BooleanClass, TruthByVersion) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    struct Case {
      std::string_view text;
      std::uint8_t version;
      bool expected;
    };
    // Up to SWF 6 a string becomes a number first, so "false" (NaN) and "0" are false. From SWF 7
    // a string is true when it is not empty, which makes both of them true.
    for (const Case c : {Case{"false", 6, false}, Case{"false", 7, true}, Case{"0", 6, false}, Case{"0", 7, true},
                         Case{"1", 6, true}, Case{"1", 7, true}}) {
      // The version belongs to the activation, so each case needs its own.
      Activation act = make_activation(cx, h, c.version);
      const Value b = construct(act, global(act, "Boolean"), {s(act, c.text)});
      EXPECT_EQ(call_method(act, b, "valueOf", {}).as_bool_unchecked(), c.expected) << c.text << c.version;
      EXPECT_EQ(call_global(act, "Boolean", {s(act, c.text)}).as_bool_unchecked(), c.expected);
    }
    Activation act = make_activation(cx, h, 7);
    // Without an argument the two forms differ: the plain call answers undefined, while the
    // constructor makes an object that holds false.
    EXPECT_TRUE(call_global(act, "Boolean", {}).is_undefined());
    EXPECT_FALSE(call_method(act, construct(act, global(act, "Boolean"), {}), "valueOf", {}).as_bool_unchecked());
    EXPECT_EQ(
        text_of(act, call_method(act, construct(act, global(act, "Boolean"), {Value(std::nan(""))}), "toString", {})),
        "false");
    const Value o = construct(act, global(act, "Object"), {});
    EXPECT_TRUE(call(act, path(act, "Boolean.prototype.toString"), o, {}).is_undefined());
  });
}

// A native that answers `this` and its arguments as one array.
Result<Value> this_and_args(Activation& act, Object self, std::span<const Value> args) {
  // The receiver takes index 0, so the first argument is found at "1" and the length is one more
  // than the argument count.
  std::vector<Value> all{Value(self)};
  all.insert(all.end(), args.begin(), args.end());
  return Value(array_object::from_values(act.strings(), act.prototypes().array, all));
}

TEST(FunctionClass, CallAndApply) {
  Harness h;
  // Created before the calls so that it is listening when the warning is logged, and read after
  // mutate has returned.
  base::log::Capture log;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value f(native_fn(cx, this_and_args));
    const Value global_object(act.environment().global());
    // Both no receiver at all and an explicit null make the global object the receiver.
    for (const auto& args : {std::vector<Value>{}, std::vector<Value>{Value::null()}}) {
      const Value r = call_method(act, f, "call", args);
      EXPECT_TRUE(same(get(act, r, "0"), global_object));
    }
    // The primitive receiver 5 arrives boxed as a Number object. The length 3 is that receiver
    // plus the two arguments.
    const Value r = call_method(act, f, "call", {Value(5), Value(1), Value(2)});
    EXPECT_EQ(get(act, r, "length").as_number_unchecked(), 3);
    EXPECT_TRUE(get(act, r, "0").as_object_unchecked().native().is(NativeKind::Number));

    // Any object with a length can serve as the argument list. Length is 2 but only "0" is set, so
    // the second argument still counts and is undefined.
    const Value like = construct(act, global(act, "Object"), {});
    EXPECT_TRUE(like.as_object_unchecked().set(act, interned(cx, "length"), Value(2)).has_value());
    EXPECT_TRUE(like.as_object_unchecked().set(act, interned(cx, "0"), s(act, "a")).has_value());
    const Value applied = call_method(act, f, "apply", {Value::null(), like});
    EXPECT_EQ(get(act, applied, "length").as_number_unchecked(), 3);
    EXPECT_EQ(text_of(act, get(act, applied, "1")), "a");
    EXPECT_TRUE(get(act, applied, "2").is_undefined());
    // A string is not taken as a list of characters: "ab" supplies no arguments and the length 1
    // is the receiver alone.
    EXPECT_EQ(get(act, call_method(act, f, "apply", {Value::null(), s(act, "ab")}), "length").as_number_unchecked(), 1);

    // A hostile length reads no more than the cap.
    EXPECT_TRUE(like.as_object_unchecked().set(act, interned(cx, "length"), Value(2147483647.0)).has_value());
    const Value capped = call_method(act, f, "apply", {Value::null(), like});
    // The added one is the receiver, which the cap does not count.
    EXPECT_EQ(get(act, capped, "length").as_number_unchecked(), globals::function::kMaxApplyArguments + 1);
  });
  EXPECT_TRUE(log.contains("kestrune_core::avm1::globals::function", base::log::Level::Warn,
                           "Function.apply: 2147483647 arguments cut to 65535"));
}

TEST(FunctionClass, ConstructorForms) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value function = global(act, "Function");
    // Called as a plain function, Function makes an object without a prototype, or hands back its
    // argument if there is one. Only the constructor form links the result to Function.prototype.
    const Value bare = call(act, function, Value(), {});
    ASSERT_TRUE(bare.is_object());
    EXPECT_TRUE(get(act, bare, "__proto__").is_undefined());
    EXPECT_EQ(call(act, function, Value(), {Value(5)}).as_number_unchecked(), 5);
    const Value made = construct(act, function, {});
    EXPECT_TRUE(same(get(act, made, "__proto__"), path(act, "Function.prototype")));
  });
}

}  // namespace
}  // namespace kestrune::avm1
