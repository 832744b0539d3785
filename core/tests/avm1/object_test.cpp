/*
 * Checks how AVM1 objects store properties, walk prototype chains on reads and writes, and call
 * out to getters, setters, watchers and __resolve. Objects are built inside Harness::mutate, and
 * an Activation made for a chosen SWF version decides which name case and which version-hidden
 * properties apply. Some checks go through the script-level calls, others borrow the cell and look
 * at the raw entry to see what a get would hide. Native callbacks report through the shared
 * g_calls, which tests that count calls reset first. Whatever must last from one mutate call to
 * the next is put in root.kept.
 */
#include <gtest/gtest.h>

#include "core/avm1/function.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace object_test {

using testing::Harness;
using testing::interned;
using testing::make_activation;
using testing::native_fn;
using testing::str;
using testing::text;

// Turns the keys into plain strings so that one EXPECT_EQ compares the whole list, order included.
std::vector<std::string> names(const std::vector<AvmString>& keys) {
  std::vector<std::string> out;
  for (AvmString k : keys) out.push_back(text(k));
  return out;
}

// Links the object to the Object prototype of the environment for `version`. That link is an own
// __proto__ entry, so property counts taken on such an object include it.
Object plain(Context& cx, std::uint8_t version = 7) {
  return Object::make(cx.strings, Value(cx.avm1.environment(version).prototypes.object));
}

TEST(ObjectStorage, CaseRuleFollowsVersion) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    for (std::uint8_t version : {6, 7}) {
      Activation act = make_activation(cx, h, version);
      const Object o = Object::make(cx.strings, std::nullopt);
      o.set_local_value(act, str(cx, "Foo"), Value(1));
      o.set_local_value(act, str(cx, "foo"), Value(2));
      const auto keys = names(o.get_keys(act, false));
      // At version 6 the second store finds the "Foo" entry, overwrites its value with 2 and keeps
      // the first spelling. At version 7 the two spellings are separate entries, listed newest
      // first.
      if (version == 6) {
        EXPECT_EQ(keys, std::vector<std::string>{"Foo"});
        EXPECT_EQ(o.get(act, str(cx, "FOO"))->as_number_unchecked(), 2);
      } else {
        EXPECT_EQ(keys, (std::vector<std::string>{"foo", "Foo"}));
      }
      // define_value matches exactly in every version.
      o.define_value(cx.mc, str(cx, "fOO"), Value(3), Attribute::None);
      // "fOO" equals neither stored spelling exactly, so it adds one entry: 1 + 1 at version 6, 2
      // + 1 at version 7.
      EXPECT_EQ(o.get_keys(act, false).size(), version == 6 ? 2u : 3u);
    }
  });
}

TEST(ObjectStorage, DeleteAndReinsertGoesToTheEnd) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object o = Object::make(cx.strings, std::nullopt);
    for (const char* n : {"a", "b", "c"}) o.set_local_value(act, str(cx, n), Value(1));
    EXPECT_TRUE(o.delete_property(act, str(cx, "b")));
    // The stored order goes from a, b, c to a, c and then a, c, b. If the store reused the freed
    // place, the list would read c, b, a.
    o.set_local_value(act, str(cx, "b"), Value(1));
    // get_keys lists newest first.
    EXPECT_EQ(names(o.get_keys(act, false)), (std::vector<std::string>{"b", "c", "a"}));

    o.define_value(cx.mc, str(cx, "fixed"), Value(1), Attribute::DONT_DELETE);
    // A refused delete is reported by the false result alone, and the entry stays.
    EXPECT_FALSE(o.delete_property(act, str(cx, "fixed")));
    EXPECT_TRUE(o.has_own_property(act, str(cx, "fixed")));
  });
}

TEST(ObjectStorage, VersionBitsHideFromOlderMovies) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Object o = Object::make(cx.strings, std::nullopt);
    o.define_value(cx.mc, str(cx, "p100"), Value(1), attribute_bits(0x0100));
    o.define_value(cx.mc, str(cx, "p1000"), Value(1), attribute_bits(0x1000));
    o.define_value(cx.mc, str(cx, "p8000"), Value(1), attribute_bits(0x8000));
    struct Case {
      std::uint8_t version;
      bool p100, p1000;
    };
    // The rows give visibility per version: the 0x0100 bit hides a property at version 6 but not
    // at 5, 7 or 8, and 0x1000 hides it at 5, 6 and 7 but not at 8. The 0x8000 property is
    // readable in all four.
    for (Case c : {Case{5, true, false}, Case{6, false, false}, Case{7, true, false}, Case{8, true, true}}) {
      Activation act = make_activation(cx, h, c.version);
      EXPECT_EQ(o.get_local_stored(act, str(cx, "p100")).has_value(), c.p100) << int(c.version);
      EXPECT_EQ(o.get_local_stored(act, str(cx, "p1000")).has_value(), c.p1000) << int(c.version);
      EXPECT_TRUE(o.get_local_stored(act, str(cx, "p8000")).has_value());
      // Existence tests see hidden properties.
      EXPECT_TRUE(o.has_property(act, str(cx, "p100")));
    }
    // An ordinary store clears the version bits.
    Activation act6 = make_activation(cx, h, 6);
    // The loop showed p100 hidden at version 6, so a successful read at that same version proves
    // that the store dropped the bit.
    o.set_local_value(act6, str(cx, "p100"), Value(2));
    EXPECT_TRUE(o.get_local_stored(act6, str(cx, "p100")).has_value());
  });
}

TEST(ObjectStorage, FirstPropertyIdOfAProcessIsOne) {
  // The threadsafe style runs the test binary anew for the child process, so earlier tests have
  // not advanced its id counter. A plain fork would inherit the counter as they left it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Harness fresh;
        std::uint32_t id = 0;
        fresh.mutate([&](Context& cx, testing::TestRoot&) {
          // The environments were built first; a fresh counter still began at 1.
          // The first property made is the Object constructor's "prototype".
          const Object proto = cx.avm1.environment(6).prototypes.object;
          const Value ctor = proto.cell().borrow()->properties.get(cx.common().str_constructor(), true)->value;
          // entries() is in insertion order, so index 0 is the first property the constructor
          // received. The id then leaves the child as its exit status, because that is what
          // EXPECT_EXIT can examine in the parent.
          id = ctor.as_object_unchecked().cell().borrow()->properties.entries().at(0).value.id;
        });
        std::exit(id == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ObjectStorage, AccessorsAttributesAndStoredPairs) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object o = plain(cx);
    o.set_local_value(act, str(cx, "X"), Value(4));
    // An object that cannot be called will do as the getter, since the test inspects the entry and
    // does not read X through get.
    const Object getter = Object::make(cx.strings, std::nullopt);
    // No Activation is passed, so no version can pick the case rule: "x" matches the stored "X"
    // even though the test runs at version 7. The getter joins that entry and the stored 4 stays
    // beside it.
    o.add_property(cx.mc, str(cx, "x"), getter, std::nullopt, Attribute::None);
    {
      // The inner block ends this borrow before set_attributes changes the same object.
      auto data = o.cell().borrow();
      const Property* p = data->properties.get(str(cx, "X"), true);
      ASSERT_NE(p, nullptr);
      EXPECT_TRUE(p->getter.has_value());
      EXPECT_EQ(p->value.as_number_unchecked(), 4);
      EXPECT_EQ(data->properties.size(), 2u);  // __proto__ and X
      // __proto__ carries DONT_ENUM, which leaves X as the one pair, taken with its stored value
      // although it has a getter.
      EXPECT_EQ(enumerable_stored_pairs(data->properties).size(), 1u);
    }
    // No name means every property. The first attribute argument is the bits to set and the second
    // the bits to clear, so this makes __proto__ enumerable too. The pairs then come newest first,
    // X before __proto__.
    o.set_attributes(cx.mc, std::nullopt, Attribute::None, Attribute::DONT_ENUM);
    const auto pairs = enumerable_stored_pairs(o.cell().borrow()->properties);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(text(pairs[0].first), "X");
    EXPECT_EQ(text(pairs[1].first), "__proto__");
    // READ_ONLY keeps the value without an error.
    o.set_attributes(cx.mc, str(cx, "x"), Attribute::READ_ONLY, Attribute::None);
    o.set_local_value(act, str(cx, "X"), Value(9));
    // Reads the entry's own value, since X now has a getter and get would not simply return what
    // is stored.
    EXPECT_EQ(o.cell().borrow()->properties.get(str(cx, "X"), true)->value.as_number_unchecked(), 4);
  });
}

TEST(ObjectStorage, SetNativeOnce) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Object o = Object::make(cx.strings, std::nullopt);
    o.set_native(cx.mc, native::Number{1});
    o.set_native(cx.mc, native::Number{2});
    EXPECT_EQ(o.native().get<native::Number>()->value, 1);
    // The capture starts after the Number-over-Number call, so the expected warning has to come
    // from the Boolean call. The first payload wins in both cases.
    base::log::Capture log;
    o.set_native(cx.mc, native::Boolean{true});
    EXPECT_TRUE(o.native().is(NativeKind::Number));
    EXPECT_TRUE(log.contains("kestrune_core::avm1::object::script_object", base::log::Level::Warn,
                             "AVM1: tried to call set_native on an-already constructed native Object"));
  });
}


// A payload pointer is kept past the statement that took it, as natives do
// when they check the kind and read the payload later; under ASan a payload
// handed out by value makes this a read of a dead temporary.
TEST(ObjectStorage, PayloadPointersOutliveTheStatementThatTookThem) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object number = Object::make(cx.strings, std::nullopt, native::Number{2.5});
    // This local hides the testing::text helper, hence the qualified call further down.
    const Object text = Object::make(cx.strings, std::nullopt, native::String{str(cx, "kept")});
    const native::Number* n = number.native().get<native::Number>();
    const native::String* s = text.native().get<native::String>();
    ASSERT_NE(n, nullptr);
    ASSERT_NE(s, nullptr);
    // These stores change both objects while the payload pointers are held; adding properties must
    // not move or replace a payload.
    number.set_local_value(act, str(cx, "x"), Value(1));
    text.set_local_value(act, str(cx, "y"), Value(2));
    EXPECT_EQ(n->value, 2.5);
    EXPECT_EQ(testing::text(s->value), "kept");
    // The same storage each time, through a super object too.
    EXPECT_EQ(n, number.native().get<native::Number>());
    // A super object answers payload reads with the payload of the object it was made from, at the
    // same address, rather than with its own Super record.
    const Object super = Object::make(cx.strings, std::nullopt, native::Super{number, 0});
    EXPECT_EQ(super.native().get<native::Number>(), n);
  });
}
TEST(PropertyAccess, EnumerationOrderAndShadowing) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object p = Object::make(cx.strings, std::nullopt);
    p.set_local_value(act, str(cx, "a"), Value(1));
    p.set_local_value(act, str(cx, "b"), Value(1));
    const Object o = Object::make(cx.strings, Value(p));
    o.set_local_value(act, str(cx, "c"), Value(1));
    o.set_local_value(act, str(cx, "d"), Value(1));
    // Each object lists its keys newest first, and the prototype's keys come before the object's
    // own: b, a from p, then d, c from o.
    EXPECT_EQ(names(o.get_keys(act, false)), (std::vector<std::string>{"b", "a", "d", "c"}));
    // The own "a" is not enumerable, yet it still shadows the prototype's enumerable "a", so the
    // name vanishes from the list altogether.
    o.define_value(cx.mc, str(cx, "a"), Value(1), Attribute::DONT_ENUM);
    EXPECT_EQ(names(o.get_keys(act, false)), (std::vector<std::string>{"b", "d", "c"}));
  });
}

// A chain of `length` objects; the last one holds nothing either.
Object chain(Context& cx, int length) {
  // Each new object takes the previous one as its prototype, so the head is returned and counts
  // towards `length`. A length of 1 gives a single object without a prototype.
  Object o = Object::make(cx.strings, std::nullopt);
  for (int i = 1; i < length; ++i) o = Object::make(cx.strings, Value(o));
  return o;
}

TEST(PropertyAccess, ReadWalkStopsAt255Objects) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const AvmString name = str(cx, "missing");
    // The two chains sit on either side of the limit. With 255 objects the walk runs out of
    // prototypes and gives undefined; with 256 it stops with an error, although the last object
    // has nothing to offer.
    auto short_chain = chain(cx, 255).get(act, name);
    ASSERT_TRUE(short_chain);
    EXPECT_TRUE(short_chain->is_undefined());
    auto long_chain = chain(cx, 256).get(act, name);
    ASSERT_FALSE(long_chain);
    EXPECT_TRUE(long_chain.error().is(Error::Kind::PrototypeRecursionLimit));
  });
}

TEST(PropertyAccess, CyclicChainsEnd) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object a = Object::make(cx.strings, std::nullopt);
    const Object b = Object::make(cx.strings, Value(a));
    // b needs a to exist first, so the link back is written into a afterwards. DONT_ENUM keeps
    // that entry out of the key count below.
    a.define_value(cx.mc, cx.common().str_dunder_proto(), Value(b), Attribute::DONT_ENUM);
    const AvmString name = str(cx, "x");
    // A read reports the endless chain as an error, while the existence test, the store and the
    // instance checks on the same chain end with an ordinary answer.
    EXPECT_TRUE(a.get(act, name).error().is(Error::Kind::PrototypeRecursionLimit));
    EXPECT_FALSE(a.has_property(act, name));
    EXPECT_TRUE(a.set(act, name, Value(1)).has_value());
    // The target is a fresh object that is nowhere in the cycle, so no early match can end the
    // walk.
    EXPECT_FALSE(a.is_instance_of(act, Object::make(cx.strings, std::nullopt)));
    EXPECT_FALSE(a.is_prototype_of(act, Object::make(cx.strings, std::nullopt)));
    EXPECT_EQ(a.get_keys(act, false).size(), 1u);  // the own "x"; the cycle adds nothing new
    const Object i = Object::make(cx.strings, std::nullopt);
    const Object j = Object::make(cx.strings, std::nullopt);
    // Now the loop runs through interface lists instead of prototypes. An unrelated target must
    // still end in false, and j must be found through i's list.
    i.set_interfaces(cx.mc, {j});
    j.set_interfaces(cx.mc, {i});
    const Object instance = Object::make(cx.strings, Value(i));
    EXPECT_FALSE(instance.is_instance_of(act, Object::make(cx.strings, std::nullopt)));
    EXPECT_TRUE(instance.is_instance_of(act, j));
  });
}

// ----- natives used as getters, setters, watchers and __resolve -----

struct Calls {
  // Record of the calls to record_and_return_7: args and this_object are those of the latest call,
  // while count grows until g_calls is reset. Tests read the values in the same mutate call that
  // recorded them.
  std::vector<Value> args;
  std::optional<Object> this_object;
  int count = 0;
};
Calls g_calls;

// Copies the arguments, because the span is a view that need not outlast the call. The result 7
// differs from the values that the tests pass in, so a 7 read back must have come from here.
Result<Value> record_and_return_7(Activation&, Object self, std::span<const Value> args) {
  g_calls.args.assign(args.begin(), args.end());
  g_calls.this_object = self;
  ++g_calls.count;
  return Value(7);
}
Result<Value> throw_string(Activation& act, Object, std::span<const Value>) {
  return std::unexpected(Error::thrown(Value(act.common().str_true())));
}
// Fails with the special recursion limit, an error that a property read treats differently from a
// thrown value.
Result<Value> special_limit(Activation&, Object, std::span<const Value>) {
  return std::unexpected(Error::special_recursion_limit());
}
// Used as __resolve, this returns the missing name it was given. The empty check keeps args[0] in
// range when it is called without arguments.
Result<Value> echo_first(Activation&, Object, std::span<const Value> args) { return args.empty() ? Value() : args[0]; }

TEST(PropertyAccess, GettersAndResolve) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object o = plain(cx);
    o.add_property(cx.mc, str(cx, "seven"), native_fn(cx, record_and_return_7), std::nullopt, Attribute::None);
    o.add_property(cx.mc, str(cx, "throws"), native_fn(cx, throw_string), std::nullopt, Attribute::None);
    o.add_property(cx.mc, str(cx, "limit"), native_fn(cx, special_limit), std::nullopt, Attribute::None);
    const Object child = Object::make(cx.strings, Value(o));
    g_calls = {};
    EXPECT_EQ(child.get(act, str(cx, "seven"))->as_number_unchecked(), 7);
    // The getter lives on o but runs with child, the object that was read, as its `this`.
    EXPECT_TRUE(g_calls.this_object == child);
    EXPECT_TRUE(child.get(act, str(cx, "throws")).error().is(Error::Kind::ThrownValue));
    // A thrown value passes out of the read as an error, but the special recursion limit is
    // absorbed and the read gives undefined.
    auto limited = child.get(act, str(cx, "limit"));
    ASSERT_TRUE(limited);
    EXPECT_TRUE(limited->is_undefined());

    // __resolve is found through the prototype too, and is called with the missing name as its
    // first argument.
    o.set_local_value(act, str(cx, "__resolve"), Value(native_fn(cx, echo_first)));
    EXPECT_EQ(text(child.get(act, str(cx, "anything"))->as_string_unchecked()), "anything");
    // A call for the Special reason to a method that does not exist succeeds with undefined, even
    // with a __resolve on the chain.
    auto special = child.call_method(act, str(cx, "anything"), {}, ExecutionReason::Special);
    ASSERT_TRUE(special);
    EXPECT_TRUE(special->is_undefined());
  });
}

TEST(PropertyAccess, SetterOnPrototypeRunsWithTheReceiver) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object proto = plain(cx);
    const Object setter = native_fn(cx, record_and_return_7);
    proto.add_script_property(act, str(cx, "x"), native_fn(cx, echo_first), setter, Attribute::None);
    const Object o = Object::make(cx.strings, Value(proto));
    g_calls = {};
    // The store finds the setter on the prototype and calls it with o as `this` and the value 5,
    // and no own "x" appears on o.
    ASSERT_TRUE(o.set(act, str(cx, "x"), Value(5)));
    EXPECT_EQ(g_calls.count, 1);
    EXPECT_TRUE(g_calls.this_object == o);
    EXPECT_EQ(g_calls.args.at(0).as_number_unchecked(), 5);
    EXPECT_FALSE(o.has_own_property(act, str(cx, "x")));
    // With an own "x" the own store happens instead.
    o.define_value(cx.mc, str(cx, "x"), Value(1), Attribute::None);
    ASSERT_TRUE(o.set(act, str(cx, "x"), Value(9)));
    EXPECT_EQ(g_calls.count, 1);
    EXPECT_EQ(o.get_local_stored(act, str(cx, "x"))->as_number_unchecked(), 9);
  });
}

TEST(PropertyAccess, Watchers) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object o = plain(cx);
    o.set_local_value(act, str(cx, "x"), Value(1));
    // The callback receives the name, the old value, the new value and the user data, in that
    // order, and its result is what gets stored: setting 5 over 1 leaves 7.
    o.watch(act, str(cx, "x"), native_fn(cx, record_and_return_7), Value(str(cx, "data")));
    g_calls = {};
    ASSERT_TRUE(o.set(act, str(cx, "x"), Value(5)));
    EXPECT_EQ(o.get(act, str(cx, "x"))->as_number_unchecked(), 7);
    ASSERT_EQ(g_calls.args.size(), 4u);
    EXPECT_EQ(text(g_calls.args[0].as_string_unchecked()), "x");
    EXPECT_EQ(g_calls.args[1].as_number_unchecked(), 1);
    EXPECT_EQ(g_calls.args[2].as_number_unchecked(), 5);
    EXPECT_EQ(text(g_calls.args[3].as_string_unchecked()), "data");

    // Watching the same name again replaces the first watcher, which is why one unwatch succeeds
    // and the next finds nothing.
    o.watch(act, str(cx, "x"), native_fn(cx, throw_string), Value());
    auto thrown = o.set(act, str(cx, "x"), Value(6));
    ASSERT_FALSE(thrown);
    EXPECT_TRUE(thrown.error().is(Error::Kind::ThrownValue));
    // The error reaches the caller of set and the property still changes: the earlier 7 is gone,
    // and so is the 6 that was being stored.
    EXPECT_TRUE(o.get(act, str(cx, "x"))->is_undefined());
    EXPECT_TRUE(o.unwatch(act, str(cx, "x")));
    EXPECT_FALSE(o.unwatch(act, str(cx, "x")));
  });
}

// Builds the elements and length with define_value, so the index and length handling of set, which
// is under test, plays no part in the setup. For n = 5 the keys are "0" to "4", then "length" as
// the last entry.
Object array_of(Context& cx, Activation& act, int n) {
  const Object a = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.array), native::Array{});
  for (int i = 0; i < n; ++i) a.define_value(cx.mc, str(cx, std::to_string(i)), Value(i), Attribute::None);
  a.define_value(cx.mc, cx.common().str_length(), Value(n), Attribute::DONT_ENUM | Attribute::DONT_DELETE);
  (void)act;
  return a;
}

TEST(PropertyAccess, ArrayLengthStores) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object a = array_of(cx, act, 5);
    const AvmString length = cx.common().str_length();
    // Shrinking length from 5 to 2 deletes elements 2, 3 and 4 and keeps 0 and 1.
    ASSERT_TRUE(a.set(act, length, Value(2)));
    EXPECT_EQ(a.get(act, length)->as_number_unchecked(), 2);
    EXPECT_FALSE(a.has_own_property(act, str(cx, "2")));
    EXPECT_FALSE(a.has_own_property(act, str(cx, "4")));
    EXPECT_TRUE(a.has_own_property(act, str(cx, "1")));
    // The leading space is tolerated when the key is read as an index, so " 3" counts as element 3
    // and raises length from 2 to 4. A negative index leaves length alone.
    ASSERT_TRUE(a.set(act, str(cx, " 3"), Value(1)));
    EXPECT_EQ(a.get(act, length)->as_number_unchecked(), 4);
    ASSERT_TRUE(a.set(act, str(cx, "-1"), Value(1)));
    EXPECT_EQ(a.get(act, length)->as_number_unchecked(), 4);
    // length keeps the value as it was given, here a string, and is not converted to a number.
    ASSERT_TRUE(a.set(act, length, Value(str(cx, "3"))));
    EXPECT_TRUE(a.get(act, length)->is_string());

    Activation act6 = make_activation(cx, h, 6);
    const Object b = array_of(cx, act6, 5);
    // At version 6 "LENGTH" reaches the length entry without regard to case and sets it to 0, but
    // elements are cut only for the exact spelling, so "4" survives.
    ASSERT_TRUE(b.set(act6, str(cx, "LENGTH"), Value(0)));
    EXPECT_TRUE(b.has_own_property(act6, str(cx, "4")));
    EXPECT_EQ(b.get(act6, length)->as_number_unchecked(), 0);
    // The last key is still "length", so the store overwrote that entry and did not append a
    // "LENGTH".
    EXPECT_EQ(text(b.cell().borrow()->properties.entries().back().key), "length");
  });
}

TEST(PropertyAccess, InstanceOfThroughInterfaceOfInterface) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object target = Object::make(cx.strings, std::nullopt);
    const Object inner = Object::make(cx.strings, std::nullopt);
    // target is reachable from o only by one prototype step to outer and then two interface steps,
    // so a check of direct interfaces alone would miss it.
    inner.set_interfaces(cx.mc, {target});
    const Object outer = Object::make(cx.strings, std::nullopt);
    outer.set_interfaces(cx.mc, {inner});
    outer.set_interfaces(cx.mc, {});  // the first list stays
    const Object o = Object::make(cx.strings, Value(outer));
    EXPECT_TRUE(o.is_instance_of(act, target));
    EXPECT_TRUE(outer.is_prototype_of(act, o));
  });
}

TEST(PropertyAccess, SurvivesCollectionsMidway) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    Activation act = make_activation(cx, h, 7);
    const Object proto = plain(cx);
    proto.add_property(cx.mc, str(cx, "seven"), native_fn(cx, record_and_return_7), std::nullopt, Attribute::None);
    const Object o = Object::make(cx.strings, Value(proto));
    o.set_local_value(act, str(cx, "name"), Value(str(cx, "kept text")));
    o.watch(act, str(cx, "w"), native_fn(cx, record_and_return_7), Value(str(cx, "user data")));
    o.set_interfaces(cx.mc, {plain(cx)});
    // Only o itself is kept. The prototype with its getter, the strings, the watcher with its user
    // data and the interface have to survive through o's references.
    root.kept.push_back(Value(o));
  });
  h.collect_all();
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    Activation act = make_activation(cx, h, 7);
    const Object o = root.kept.at(0).as_object_unchecked();
    // Adds new strings to an object that has already been through a collection, so that the next
    // collection checks references made after the first one.
    for (int i = 0; i < 20; ++i) o.set_local_value(act, str(cx, "p" + std::to_string(i)), Value(str(cx, "v")));
    EXPECT_EQ(text(o.get(act, str(cx, "name"))->as_string_unchecked()), "kept text");
  });
  h.collect_all();
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    Activation act = make_activation(cx, h, 7);
    const Object o = root.kept.at(0).as_object_unchecked();
    EXPECT_EQ(o.get(act, str(cx, "seven"))->as_number_unchecked(), 7);
    EXPECT_EQ(text(o.get(act, str(cx, "p19"))->as_string_unchecked()), "v");
    // The store runs the watcher, which refills g_calls; its fourth argument is the user data from
    // before both collections.
    ASSERT_TRUE(o.set(act, str(cx, "w"), Value(1)));
    EXPECT_EQ(text(g_calls.args.at(3).as_string_unchecked()), "user data");
    EXPECT_EQ(o.interfaces().size(), 1u);
  });
}

}  // namespace
}  // namespace kestrune::avm1
