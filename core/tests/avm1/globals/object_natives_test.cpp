/*
 * Checks the methods scripts inherit from Object.prototype, the Object function with its
 * registerClass, and the global ASSetPropFlags. Calls are made the way a script makes them, and
 * their effect is read from return values, stored property attributes, the class registry or the
 * captured log. The SWF version given to make_activation matters: it decides whether names match
 * by case, and a registered class is looked up under it.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "calls.hpp"

namespace kestrune::avm1 {
namespace {

using namespace testing;

Value plain(Activation& act) { return construct(act, global(act, "Object"), {}); }

// Reads the object's own property map, so neither a getter nor the prototype chain is involved.
// The attributes are copied out because p points into the map that data keeps borrowed. A missing
// name fails the test but returns None, so that p is not dereferenced when null.
Attribute attributes_of(Activation& act, Value object, std::string_view name) {
  const auto data = object.as_object_unchecked().cell().borrow();
  const Property* p = data->properties.get(wstr::WStr::from_latin1(name), true);
  EXPECT_NE(p, nullptr) << name;
  return p ? p->attributes : Attribute::None;
}

TEST(ObjectNatives, AddPropertyWatchAndUnwatch) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value o = plain(act);
    const Value getter = global(act, "escape");
    // A null setter is accepted and makes the property read-only, whereas leaving the setter out,
    // or giving an empty name, is refused with false.
    EXPECT_TRUE(call_method(act, o, "addProperty", {s(act, "x"), getter, Value::null()}).as_bool_unchecked());
    EXPECT_TRUE(has(attributes_of(act, o, "x"), Attribute::READ_ONLY));
    EXPECT_FALSE(call_method(act, o, "addProperty", {s(act, "y"), getter}).as_bool_unchecked());
    EXPECT_FALSE(call_method(act, o, "addProperty", {s(act, ""), getter, getter}).as_bool_unchecked());
    EXPECT_TRUE(call_method(act, o, "addProperty", {s(act, "z"), getter, getter}).as_bool_unchecked());
    EXPECT_EQ(bits(attributes_of(act, o, "z")), 0);

    EXPECT_FALSE(call_method(act, o, "watch", {s(act, "w"), Value(5)}).as_bool_unchecked());
    EXPECT_TRUE(call_method(act, o, "watch", {s(act, "w"), getter}).as_bool_unchecked());
    EXPECT_FALSE(call_method(act, o, "unwatch", {s(act, "W")}).as_bool_unchecked());  // SWF 7: with case
    EXPECT_TRUE(call_method(act, o, "unwatch", {s(act, "w")}).as_bool_unchecked());
    // In a version 6 activation names match without case, so unwatching "W" removes the watch on
    // "w", which version 7 refused above.
    Activation swf6 = make_activation(cx, h, 6);
    const Value o6 = plain(swf6);
    EXPECT_TRUE(call_method(swf6, o6, "watch", {s(swf6, "w"), getter}).as_bool_unchecked());
    EXPECT_TRUE(call_method(swf6, o6, "unwatch", {s(swf6, "W")}).as_bool_unchecked());
  });
}

TEST(ObjectNatives, OwnPropertyTestsAndPrototypes) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value o = plain(act);
    const Value object_proto = path(act, "Object.prototype");
    EXPECT_FALSE(call_method(act, o, "hasOwnProperty", {s(act, "toString")}).as_bool_unchecked());
    EXPECT_TRUE(call_method(act, object_proto, "hasOwnProperty", {s(act, "toString")}).as_bool_unchecked());
    EXPECT_FALSE(call_method(act, object_proto, "isPropertyEnumerable", {s(act, "toString")}).as_bool_unchecked());
    // The number 5 counts as an object whose prototype chain reaches Object.prototype; a missing
    // argument gives false.
    EXPECT_TRUE(call_method(act, object_proto, "isPrototypeOf", {Value(5)}).as_bool_unchecked());
    EXPECT_FALSE(call_method(act, o, "isPrototypeOf", {}).as_bool_unchecked());
    EXPECT_EQ(text_of(act, call_method(act, o, "toString", {})), "[object Object]");
    EXPECT_EQ(text_of(act, call_method(act, global(act, "escape"), "toString", {})), "[type Function]");
    EXPECT_TRUE(same(call_method(act, o, "valueOf", {}), o));
  });
}

TEST(ObjectNatives, PrototypeCycleEnds) {
  Harness h;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value a = plain(act);
    const Value b = plain(act);
    const AvmString proto = cx.common().str_dunder_proto();
    // Each object becomes the other's prototype. The receiver is neither of them, so no match ends
    // the walk early, and isPrototypeOf has to notice the loop or a limit and answer false.
    a.as_object_unchecked().define_value(cx.mc, proto, b, Attribute::None);
    b.as_object_unchecked().define_value(cx.mc, proto, a, Attribute::None);
    const Value receiver = plain(act);
    EXPECT_FALSE(call(act, path(act, "Object.prototype.isPrototypeOf"), receiver, {a}).as_bool_unchecked());
  });
}

TEST(ObjectNatives, RegisterClassAndTheFunctionForm) {
  Harness h;
  base::log::Capture log;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value object = global(act, "Object");
    const Value c = global(act, "Color");
    EXPECT_TRUE(call_method(act, object, "registerClass", {s(act, "sym"), c}).as_bool_unchecked());
    EXPECT_TRUE(cx.avm1.registered_constructor(7, wstr::WStr::from_latin1("sym")).has_value());
    // The number 5 and a missing second argument are refused, but an explicit null succeeds and
    // removes the registration.
    EXPECT_FALSE(call_method(act, object, "registerClass", {s(act, "sym"), Value(5)}).as_bool_unchecked());
    EXPECT_FALSE(call_method(act, object, "registerClass", {s(act, "sym")}).as_bool_unchecked());
    EXPECT_TRUE(call_method(act, object, "registerClass", {s(act, "sym"), Value::null()}).as_bool_unchecked());
    EXPECT_FALSE(cx.avm1.registered_constructor(7, wstr::WStr::from_latin1("sym")).has_value());

    // Called without new, Object turns undefined or null into an object with no prototype, so not
    // even toString is found; a number is boxed instead.
    for (const Value arg : {Value(), Value::null()}) {
      const Value bare = call(act, object, Value(), {arg});
      ASSERT_TRUE(bare.is_object());
      EXPECT_TRUE(get(act, bare, "__proto__").is_undefined());
      EXPECT_TRUE(get(act, bare, "toString").is_undefined());
    }
    EXPECT_TRUE(call(act, object, Value(), {Value(5)}).as_object_unchecked().native().is(NativeKind::Number));
    EXPECT_EQ(text_of(act, call_method(act, plain(act), "toLocaleString", {})), "[object Object]");
  });
}

TEST(ObjectNatives, AsSetPropFlags) {
  Harness h;
  // Has to exist before the calls below so that it catches their warnings.
  base::log::Capture log;
  h.mutate([&](Context& cx, TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Value o = plain(act);
    const Object obj = o.as_object_unchecked();
    for (std::string_view name : {"a", "b", "c"}) EXPECT_TRUE(obj.set(act, interned(cx, name), Value(1)).has_value());
    // The third argument holds bits to set and the fourth bits to clear, and a null list means all
    // properties. Bit 1 hides a name from get_keys, so the three vanish; clearing it on a and b
    // brings back 2 keys.
    call_global(act, "ASSetPropFlags", {o, Value::null(), Value(1)});
    EXPECT_TRUE(obj.get_keys(act, false).empty());
    call_global(act, "ASSetPropFlags", {o, s(act, "a,b"), Value(0), Value(1)});
    EXPECT_EQ(obj.get_keys(act, false).size(), 2u);
    // With 7 in both masks the result is 7, so clearing comes before setting; the other way round
    // would leave 0.
    call_global(act, "ASSetPropFlags", {o, s(act, "a"), Value(7), Value(7)});
    EXPECT_EQ(bits(attributes_of(act, o, "a")), 7);
    // c still has bit 1 from the first call, and 0x80 joins it to make 0x81. The unknown name is
    // passed over.
    call_global(act, "ASSetPropFlags", {o, s(act, "c,nope"), Value(0x80), Value(0)});
    EXPECT_EQ(bits(attributes_of(act, o, "c")), 0x81);
    // The two incomplete calls leave the flags of b at 0 and log the warnings checked below.
    call_global(act, "ASSetPropFlags", {});
    call_global(act, "ASSetPropFlags", {o});
    EXPECT_EQ(bits(attributes_of(act, o, "b")), 0);
  });
  constexpr std::string_view kTarget = "kestrune_core::avm1::globals::object";
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "ASSetPropFlags called without object to apply to!"));
  EXPECT_TRUE(log.contains(kTarget, base::log::Level::Warn, "ASSetPropFlags called without property list!"));
}

}  // namespace
}  // namespace kestrune::avm1
