/*
 * Checks the global functions that hand out built-in functions by category and index, either as a
 * return value or installed as named properties and accessors on an object. The tests fetch or
 * install a native, then call it or look it up to prove which one arrived. Activations of
 * different SWF versions share the same objects, which shows how a version prefix on a name limits
 * who sees the property.
 */
#include <gtest/gtest.h>

#include "calls.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

TEST(AsNative, ArgumentRulesAndNewFunctions) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value a = call_global(act, "ASnative", {Value(100), Value(0)});
    const Value b = call_global(act, "ASnative", {Value(100), Value(0)});
    ASSERT_TRUE(a.is_object());
    // The same category and index give a new function object on each of these calls, so identity
    // cannot be used to compare natives.
    EXPECT_FALSE(same(a, b));
    EXPECT_EQ(text_of(act, call(act, a, Value(), {s(act, "a b")})), "a%20b");
    EXPECT_TRUE(same(get(act, a, "__proto__"), path(act, "Function.prototype")));
    // Exactly two arguments are accepted here: one or three give undefined, and so do the category
    // numbers 5 and 1104 below.
    EXPECT_TRUE(call_global(act, "ASnative", {Value(100)}).is_undefined());
    EXPECT_TRUE(call_global(act, "ASnative", {Value(100), Value(0), Value(0)}).is_undefined());
    EXPECT_TRUE(call_global(act, "ASnative", {Value(5), Value(0)}).is_undefined());
    EXPECT_TRUE(call_global(act, "ASnative", {Value(1104), Value(0)}).is_undefined());
    // -1 becomes index 65535, which the global functions answer with undefined.
    const Value last = call_global(act, "ASnative", {Value(100), Value(-1)});
    ASSERT_TRUE(last.is_object());
    EXPECT_TRUE(call(act, last, Value(), {s(act, "x")}).is_undefined());
    // Category 101 reaches the Object natives, index 9 included.
    const Value convert = call_global(act, "ASnative", {Value(101), Value(9)});
    EXPECT_TRUE(call(act, convert, Value(), {Value(5)}).as_object_unchecked().native().is(NativeKind::Number));
  });
}

TEST(AsNative, SetNativeNamesIndicesAndPrefixes) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 8);
    const Value o = construct(act, global(act, "Object"), {});
    // Names take consecutive indices from the start index. The empty name between the commas
    // installs nothing but still uses up index 1, so "c" gets index 2.
    call_global(act, "ASSetNative", {o, Value(100), s(act, "a,,c"), Value(0)});
    EXPECT_EQ(text_of(act, call(act, get(act, o, "a"), Value(), {s(act, "-")})), "%2D");  // index 0: escape
    EXPECT_EQ(text_of(act, call(act, get(act, o, "c"), Value(), {s(act, "12")})), "12");  // index 2: parseInt
    // Leading digits are a version prefix and not part of the name: "7late" is stored as "late",
    // hidden from SWF 6 and visible to SWF 8.
    call_global(act, "ASSetNative", {o, Value(100), s(act, "7late,10ten,1one"), Value(0)});
    Activation swf6 = make_activation(cx, h, 6);
    EXPECT_TRUE(get(swf6, o, "late").is_undefined());
    EXPECT_TRUE(get(act, o, "late").is_object());
    EXPECT_TRUE(get(act, o, "one").is_object());
    EXPECT_TRUE(get(act, o, "ten").is_undefined());  // VERSION_10 hides it below SWF 10
    // A name that exists keeps its attributes.
    call_global(act, "ASSetNative", {o, Value(100), s(act, "7a"), Value(3)});
    // Had the "7" prefix been applied to the existing "a", this SWF 6 lookup would give undefined.
    EXPECT_TRUE(get(swf6, o, "a").is_object());
    call_global(act, "ASSetNative", {o, Value(100)});  // two arguments: nothing

    // An unknown category must leave no empty accessor behind, so the test looks for the property
    // itself and not just for an undefined value.
    call_global(act, "ASSetNativeAccessor", {o, Value(999), s(act, "x")});
    EXPECT_FALSE(o.as_object_unchecked().has_own_property(act, interned(cx, "x")));
    call_global(act, "ASSetNativeAccessor", {o, Value(1102), s(act, "blurX"), Value(1)});
    // Looks at the stored property directly, since an ordinary read would run the getter and could
    // not show that a setter exists. One name takes two indices here: 1 for the getter and 2 for
    // the setter.
    const auto data = o.as_object_unchecked().cell().borrow();
    const Property* p = data->properties.get(wstr::WStr::from_latin1("blurX"), true);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->getter.has_value());
    EXPECT_TRUE(p->setter.has_value());
  });
}

}  // namespace
}  // namespace kestrune::avm1
