/*
 * Checks how AVM1 values convert, box and compare, pinning separate results for versions that
 * disagree. Each test builds its own Harness and works inside mutate, whose Context supplies the
 * strings, objects and activations. The version given to make_activation selects the conversion
 * rules and the environment whose prototypes and globals are used. Small native functions stand in
 * for script-defined toString and valueOf, showing when such overrides affect a conversion.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/avm1/coercion.hpp"
#include "core/avm1/function.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace coercion_test {

using testing::Harness;
using testing::make_activation;
using testing::str;
using testing::text;

// Used as a toString that yields a number, so a conversion that accepted it would show "5" instead
// of the fallback text.
Result<Value> return_5(Activation&, Object, std::span<const Value>) { return Value(5); }
Result<Value> return_null(Activation&, Object, std::span<const Value>) { return Value::null(); }

// The function's prototype comes from the version 7 environment, which matches the activations of
// the tests that call this.
Object native_fn(Context& cx, NativeFunction f) {
  return function_object::make(cx.strings, Executable(f), Value(cx.avm1.environment(7).prototypes.function));
}

TEST(Coercion, NumbersAndStringsByVersion) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation v4 = make_activation(cx, h, 4);
    Activation v5 = make_activation(cx, h, 5);
    Activation v6 = make_activation(cx, h, 6);
    Activation v7 = make_activation(cx, h, 7);
    EXPECT_EQ(*Value().to_number(v6), 0);
    EXPECT_TRUE(std::isnan(*Value().to_number(v7)));
    EXPECT_EQ(text(*Value(true).to_string(v4)), "1");
    EXPECT_EQ(text(*Value(true).to_string(v5)), "true");
    EXPECT_EQ(text(*Value().to_string(v6)), "");
    EXPECT_EQ(text(*Value().to_string(v7)), "undefined");
    EXPECT_EQ(text(*Value(0.5).to_string(v7)), "0.5");
    const Value zero(str(cx, "0"));
    const Value abc(str(cx, "abc"));
    // Version 6 judges a string by its numeric value, so "0" gives 0 and "abc" gives NaN, both
    // false. In version 7 both are true because they are not empty.
    EXPECT_FALSE(zero.as_bool(6));
    EXPECT_TRUE(zero.as_bool(7));
    EXPECT_FALSE(abc.as_bool(6));
    EXPECT_TRUE(abc.as_bool(7));
    // Conversion wraps modulo 2^32: -1 + 4294967296 = 4294967295.
    EXPECT_EQ(*Value(-1.0).to_u32(v7), 4294967295u);
    // A clip's object converts without calling valueOf.
    const Value clip(*h.level0()->object);
    EXPECT_TRUE(std::isnan(*clip.to_number(v5)));
    EXPECT_EQ(*clip.to_number(v4), 0);
    EXPECT_EQ(text(*clip.to_string(v7)), "_level0");
    EXPECT_EQ(text(clip.type_of(v7)), "object");
  });
}

TEST(Coercion, ObjectsToStrings) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object o = Object::make(cx.strings, Value(act.prototypes().object));
    // A toString result that is not a string is discarded, and the object's type tag is used
    // instead.
    o.set_local_value(act, cx.common().str_toString(), Value(native_fn(cx, return_5)));
    EXPECT_EQ(text(*Value(o).to_string(act)), "[type Object]");
    // Here return_5 is only the function's body, not its toString; being callable is what changes
    // the tag and the type_of result.
    const Object f = native_fn(cx, return_5);
    EXPECT_EQ(text(*Value(f).to_string(act)), "[type Function]");
    EXPECT_EQ(text(Value(f).type_of(act)), "function");

    auto boxed = Value(str(cx, "a")).to_object(act);
    ASSERT_TRUE(boxed && *boxed);
    // The box keeps its own string, so even a replaced prototype toString that returns 5 leaves
    // the text as "a".
    act.prototypes().string.set_local_value(act, cx.common().str_toString(), Value(native_fn(cx, return_5)));
    EXPECT_EQ(text(*Value(**boxed).to_string(act)), "a");
  });
}

TEST(Coercion, BoxingNeedsTheGlobalConstructor) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    auto boxed = Value(5).to_object(act);
    // Two layers are tested: the outer one reports an error, the inner one whether an object was
    // produced.
    ASSERT_TRUE(boxed && *boxed);
    EXPECT_EQ((*boxed)->native().get<native::Number>()->value, 5);
    // Deleting Number must follow the first boxing. Afterwards to_object succeeds with no object,
    // while coerce_to_object supplies a bare object without properties.
    ASSERT_TRUE(act.environment().global().delete_property(act, cx.common().str_Number()));
    auto none = Value(5).to_object(act);
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
    const Object empty = *Value(5).coerce_to_object(act);
    EXPECT_TRUE(empty.cell().borrow()->properties.empty());
    // The other environment keeps its own Number.
    Activation act6 = make_activation(cx, h, 6);
    EXPECT_TRUE(*Value(5).to_object(act6));
  });
}

TEST(Coercion, BlendModes) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    EXPECT_EQ(Value(1).as_blend_mode(), BlendMode::Normal);
    // Numbers are reduced to their low byte: 257 - 256 = 1 is Normal, and below -254 + 256 = 2 is
    // Layer.
    EXPECT_EQ(Value(257).as_blend_mode(), BlendMode::Normal);
    EXPECT_EQ(Value(3).as_blend_mode(), BlendMode::Multiply);
    EXPECT_EQ(Value(15).as_blend_mode(), std::nullopt);
    EXPECT_EQ(Value(-254).as_blend_mode(), BlendMode::Layer);
    // Names match case-sensitively, so the capital M finds no mode.
    EXPECT_EQ(Value(str(cx, "Multiply")).as_blend_mode(), std::nullopt);
    EXPECT_EQ(Value(str(cx, "hardlight")).as_blend_mode(), BlendMode::HardLight);
    EXPECT_EQ(Value().as_blend_mode(), BlendMode::Normal);
    // A boolean is not converted to a number first; otherwise true would become 1 and give Normal.
    EXPECT_EQ(Value(true).as_blend_mode(), std::nullopt);
  });
}

TEST(Coercion, Equality) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const double nan = std::nan("");
    // NaN equals NaN here, unlike with the C++ == operator.
    EXPECT_TRUE(Value(nan).abstract_eq(act, Value(nan))->as_bool_unchecked());
    EXPECT_TRUE(Value(nan).eq(Value(nan)));
    // "abc" converts to NaN, yet the comparison is false: the NaN match does not extend to a
    // converted string.
    EXPECT_FALSE(Value(str(cx, "abc")).abstract_eq(act, Value(nan))->as_bool_unchecked());
    EXPECT_TRUE(Value(str(cx, "12")).abstract_eq(act, Value(12))->as_bool_unchecked());
    EXPECT_TRUE(Value(true).abstract_eq(act, Value(1))->as_bool_unchecked());
    const Object null_valued = Object::make(cx.strings, Value(act.prototypes().object));
    null_valued.set_local_value(act, cx.common().str_valueOf(), Value(native_fn(cx, return_null)));
    // The object's valueOf yields null, which abstract equality treats as equal to undefined.
    EXPECT_TRUE(Value().abstract_eq(act, Value(null_valued))->as_bool_unchecked());
    EXPECT_FALSE(Value::null().abstract_eq(act, Value(*h.level0()->object))->as_bool_unchecked());
    // Two different interned strings are never equal; equal units otherwise are.
    EXPECT_TRUE(Value(str(cx, "x")).eq(Value(str(cx, "x"))));
    // Unlike abstract_eq, eq does not convert between types.
    EXPECT_FALSE(Value(1).eq(Value(str(cx, "1"))));
  });
}

TEST(Coercion, LessThanByVersion) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation v6 = make_activation(cx, h, 6);
    Activation v7 = make_activation(cx, h, 7);
    // In version 7 undefined becomes NaN, so the ordering itself is undefined. In version 6 it
    // becomes 0, and 1 < 0 is a plain false.
    EXPECT_TRUE(Value(1).abstract_lt(v7, Value())->is_undefined());
    const Value in6 = *Value(1).abstract_lt(v6, Value());
    ASSERT_TRUE(in6.is_bool());
    EXPECT_FALSE(in6.as_bool_unchecked());
    EXPECT_TRUE(Value(str(cx, "a")).abstract_lt(v7, Value(str(cx, "b")))->as_bool_unchecked());
    // A string against a number compares numerically; "10" parses, so the result is a boolean and
    // not undefined.
    EXPECT_TRUE(Value(str(cx, "10")).abstract_lt(v7, Value(9)).value().is_bool());
  });
}

TEST(Coercion, InstanceOf) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object global = act.environment().global();
    const Value number_class = *global.get(act, cx.common().str_Number());
    const Value boxed(**Value(3).to_object(act));
    EXPECT_TRUE(*boxed.instance_of(act, number_class));
    // Only the boxed object has a prototype chain to search, so the primitive 3 is not an instance
    // of Number.
    EXPECT_FALSE(*Value(3).instance_of(act, number_class));
    EXPECT_FALSE(*boxed.instance_of(act, *global.get(act, cx.common().str_String())));
  });
}

}  // namespace
}  // namespace kestrune::avm1
