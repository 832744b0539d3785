// Reads of a plain name repeated from one scope chain: whatever changed
// between them, the read gives what the walk of the chain gives.
#include <functional>

#include <gtest/gtest.h>

#include "core/avm1/array_object.hpp"
#include "core/avm1/name_lookup_cache.hpp"
#include "core/avm1/property.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace name_lookup_cache_test {

using testing::Harness;
using testing::interned;
using testing::native_fn;

// Ignores its receiver and arguments and gives a number that no entry here stores, so a read of 99
// shows that the accessor itself ran.
Result<Value> getter_99(Activation&, Object, std::span<const Value>) { return Value(99); }

// A failed read and a value that is not a number both become -1. No value stored by these tests is
// negative, so -1 cannot be mistaken for a stored number, and one comparison checks both success
// and value.
double number_of(Result<CallableValue> read) {
  if (!read || !read->value.is_number()) return -1;
  return read->value.as_number_unchecked();
}

// The same number, or the same object.
bool same(Value a, Value b) {
  // Numbers are tried first; a number against an object falls through to the next line and
  // compares as different.
  if (a.is_number() && b.is_number()) return a.as_number_unchecked() == b.as_number_unchecked();
  // Objects match by identity, so another object with equal contents fails. Two undefined values
  // also give false, which keeps a read that found nothing from passing as the expected value.
  return a.is_object() && b.is_object() && Object::ptr_eq(a.as_object_unchecked(), b.as_object_unchecked());
}

// Locals (a plain object without prototype, passed on the way) over the
// holder of "x" (an object with Object.prototype) over the global scope.
struct Chain {
  Object locals;
  Object holder;
  // The innermost link, the one over the locals; a read starts here and works outwards.
  gc::Gc<Scope> scope;
};

// Makes the links from the outside in, since each scope takes its parent when it is made. The
// holder has "x" as 1 and the locals have nothing, so a read must pass one link before it finds
// the name.
Chain chain_of(Context& cx, std::uint8_t version) {
  Environment& env = cx.avm1.environment(version);
  const Object locals = Object::make(cx.strings, std::nullopt);
  const Object holder = Object::make(cx.strings, Value(env.prototypes.object));
  holder.define_value(cx.mc, interned(cx, "x"), Value(1), Attribute::None);
  const auto outer = cx.mc.make<Scope>(holder, env.global_scope, ScopeClass::Target);
  return Chain{locals, holder, cx.mc.make<Scope>(locals, outer, ScopeClass::Local)};
}

// Starts at the chain's innermost scope, with level 0 as the clip. The version is given separately
// from the one used to build the chain, so callers pass the same number to both.
Activation activation_on(Context& cx, Harness& h, const Chain& chain, std::uint8_t version) {
  return Activation(cx, ActivationIdentifier::root("[Test]"), version, chain.scope, cx.avm1.constant_pool(),
                    testing::handle_of(h.level0()), Value(chain.holder));
}

// Each case reads twice to fill and use the entry, makes one change behind its back, then reads
// twice more. The last read matters because the one before it may have remembered something new,
// and that must be right too.
TEST(NameLookupCache, RepeatedReadsFollowEveryChangeOfTheChain) {
  struct Case {
    const char* what;
    std::function<void(Context&, Activation&, const Chain&)> change;
    // What both reads after the change must give; before it, each case reads 1.
    double expected;
  };
  const Case cases[] = {
      {"nothing changed", [](Context&, Activation&, const Chain&) {}, 1},
      {"the value stored again in place",
       [](Context& cx, Activation& act, const Chain& c) { c.holder.set_local_value(act, interned(cx, "x"), Value(5)); },
       5},
      {"the name defined on a link passed",
       [](Context& cx, Activation&, const Chain& c) {
         // The locals lie nearer than the holder, so 7 must win over 1 although the holder itself
         // has not changed.
         c.locals.define_value(cx.mc, interned(cx, "x"), Value(7), Attribute::None);
       },
       7},
      {"the holder's entry deleted (the global one shows)",
       [](Context& cx, Activation& act, const Chain& c) { ASSERT_TRUE(c.holder.delete_property(act, interned(cx, "x"))); },
       9},
      {"a getter put on the holder's entry",
       [](Context& cx, Activation&, const Chain& c) {
         // The entry stays under the same name but turns from a stored value into an accessor, so
         // the read has to call the function and give 99, not the old 1.
         c.holder.add_property(cx.mc, interned(cx, "x"), native_fn(cx, getter_99), std::nullopt, Attribute::None);
       },
       99},
      {"a prototype holding the name given to a link passed",
       [](Context& cx, Activation&, const Chain& c) {
         const Object proto = Object::make(cx.strings, std::nullopt);
         proto.define_value(cx.mc, interned(cx, "x"), Value(11), Attribute::None);
         // The locals had no prototype when the name was remembered. With this one the walk finds
         // "x" through the locals before it reaches the holder, so 11 hides 1 without the locals
         // having an "x" of their own.
         c.locals.define_value(cx.mc, cx.common().str_dunder_proto(), Value(proto), Attribute::DONT_ENUM);
       },
       11},
  };
  // A new harness for each case, so one case's change and remembered names cannot reach the next.
  for (const Case& c : cases) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      // Lies outside the holder's 1 and stays hidden until the holder's entry is deleted; then the
      // read gives 9.
      cx.avm1.environment(7).global().define_value(cx.mc, interned(cx, "x"), Value(9), Attribute::None);
      const Chain chain = chain_of(cx, 7);
      Activation act = activation_on(cx, h, chain, 7);
      const AvmString x = interned(cx, "x");
      ASSERT_EQ(number_of(act.get_variable(x)), 1) << c.what;  // walked, then remembered
      ASSERT_EQ(number_of(act.get_variable(x)), 1) << c.what;  // remembered
      // The same activation and scope are kept across the change, so the next read meets whatever
      // was remembered for this very chain.
      c.change(cx, act, chain);
      EXPECT_EQ(number_of(act.get_variable(x)), c.expected) << c.what;
      EXPECT_EQ(number_of(act.get_variable(x)), c.expected) << c.what << " (read again)";
    });
  }
}

// No global "x" is defined here, so once the holder's entry is hidden the walk finds nothing and
// gives undefined.
TEST(NameLookupCache, AHiddenEntryIsLeftToTheWalk) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Chain chain = chain_of(cx, 6);
    Activation act = activation_on(cx, h, chain, 6);
    const AvmString x = interned(cx, "x");
    ASSERT_EQ(number_of(act.get_variable(x)), 1);
    // A version bit that hides the entry from version 6 code.
    chain.holder.set_attributes(cx.mc, x, attribute_bits(0x0100), Attribute::None);
    // Asks the scope chain directly, without going through the activation's read, to have an
    // independent result to compare with.
    const Result<CallableValue> walked = Scope::resolve(act, chain.scope, x);
    const Result<CallableValue> read = act.get_variable(x);
    ASSERT_TRUE(read && walked);
    EXPECT_TRUE(read->value.is_undefined());
    EXPECT_TRUE(walked->value.is_undefined());
  });
}

// The clip's object has "x" as 1 and the global scope has it as 2, so the number read tells which
// link answered.
TEST(NameLookupCache, AReadFromARemovedClipGoesBackToTheWalk) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot& root) {
    Environment& env = cx.avm1.environment(7);
    env.global().define_value(cx.mc, interned(cx, "x"), Value(2), Attribute::None);
    const auto clip = h.new_clip(cx, root, "c", h.level0(), 7);
    const Object object = *clip->object;
    object.define_value(cx.mc, interned(cx, "x"), Value(1), Attribute::None);
    const auto scope = cx.mc.make<Scope>(object, env.global_scope, ScopeClass::Target);
    Activation act(cx, ActivationIdentifier::root("[Test]"), 7, scope, cx.avm1.constant_pool(),
                   testing::handle_of(clip), Value(object));
    const AvmString x = interned(cx, "x");
    ASSERT_EQ(number_of(act.get_variable(x)), 1);
    ASSERT_EQ(number_of(act.get_variable(x)), 1);
    // Changes just the clip's flag: its object, the "x" in it and the scopes stay as they were.
    // The next read must still skip the clip and give the global 2.
    gc::Gc<testing::FakeClip>::write(cx.mc, clip).removed = true;
    EXPECT_EQ(number_of(act.get_variable(x)), 2);
  });
}

// Locals over a clip's timeline (its object under a prototype of its own,
// over Object.prototype) over the global scope, which holds "x": a function's
// chain. Reads of "x" pass the clip; whatever changed on the clip or its
// prototypes between them, the read gives what the walk gives.
TEST(NameLookupCache, ReadsPastAClipFollowItsChildrenAndPrototypes) {
  // The clip with its script object and that object's prototype, kept together so that a case can
  // change any of the three.
  struct Clip {
    gc::Gc<testing::FakeClip> clip;
    Object object;
    Object prototype;
  };
  struct Case {
    const char* what;
    // Makes the change; gives the value the read must then give.
    std::function<Value(Context&, Harness&, testing::TestRoot&, Activation&, const Clip&)> change;
  };
  const Case cases[] = {
      {"nothing changed", [](Context&, Harness&, testing::TestRoot&, Activation&, const Clip&) { return Value(9); }},
      {"a child by the name placed in the clip",
       [](Context& cx, Harness& h, testing::TestRoot& root, Activation&, const Clip& c) {
         // The child becomes reachable by its name without a property being defined on the clip's
         // object. The expected value is the child's script object, which is why results are
         // compared by identity and not as numbers.
         return Value(*h.new_clip(cx, root, "x", c.clip, 7)->object);
       }},
      {"the name defined on the clip's object",
       [](Context& cx, Harness&, testing::TestRoot&, Activation&, const Clip& c) {
         c.object.define_value(cx.mc, interned(cx, "x"), Value(3), Attribute::None);
         return Value(3);
       }},
      {"the name defined on the clip's prototype",
       [](Context& cx, Harness&, testing::TestRoot&, Activation&, const Clip& c) {
         c.prototype.define_value(cx.mc, interned(cx, "x"), Value(4), Attribute::None);
         return Value(4);
       }},
      {"the name defined on Object.prototype",
       [](Context& cx, Harness&, testing::TestRoot&, Activation&, const Clip&) {
         // Two prototype steps away from the clip's object, yet still ahead of the global scope,
         // so 6 wins over 9.
         cx.avm1.environment(7).prototypes.object.define_value(cx.mc, interned(cx, "x"), Value(6), Attribute::None);
         return Value(6);
       }},
      {"the clip's prototype replaced in place by one holding the name",
       [](Context& cx, Harness&, testing::TestRoot&, Activation& act, const Clip& c) {
         const Object other = Object::make(cx.strings, std::nullopt);
         other.define_value(cx.mc, interned(cx, "x"), Value(5), Attribute::None);
         // The object already has this property, so the store swaps its value and adds no name.
         // The remembered read must notice a changed prototype link, not just new names.
         c.object.set_local_value(act, cx.common().str_dunder_proto(), Value(other));
         return Value(5);
       }},
      {"the prototype's own prototype replaced in place by one holding the name",
       [](Context& cx, Harness&, testing::TestRoot&, Activation& act, const Clip& c) {
         const Object other = Object::make(cx.strings, std::nullopt);
         other.define_value(cx.mc, interned(cx, "x"), Value(8), Attribute::None);
         // The same swap one step further along: the clip's object and its direct prototype link
         // stay as they are, and "x" is found on the replacement for Object.prototype.
         c.prototype.set_local_value(act, cx.common().str_dunder_proto(), Value(other));
         return Value(8);
       }},
  };
  for (const Case& c : cases) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot& root) {
      Environment& env = cx.avm1.environment(7);
      env.global().define_value(cx.mc, interned(cx, "x"), Value(9), Attribute::None);
      const auto clip = h.new_clip(cx, root, "c", h.level0(), 7);
      const Clip made{clip, *clip->object, Object::make(cx.strings, Value(env.prototypes.object))};
      const AvmString x = interned(cx, "x");
      // Storing a property needs an activation, and the prototype must be in place before the
      // first read. This one runs on a chain of its own, apart from the one under test.
      Activation setup = activation_on(cx, h, chain_of(cx, 7), 7);
      made.object.set_local_value(setup, cx.common().str_dunder_proto(), Value(made.prototype));
      const Object locals = Object::make(cx.strings, std::nullopt);
      const auto timeline = cx.mc.make<Scope>(made.object, env.global_scope, ScopeClass::Target);
      const auto scope = cx.mc.make<Scope>(locals, timeline, ScopeClass::Local);
      Activation act(cx, ActivationIdentifier::root("[Test]"), 7, scope, cx.avm1.constant_pool(),
                     testing::handle_of(clip), Value(made.object));
      ASSERT_EQ(number_of(act.get_variable(x)), 9) << c.what;  // walked, then remembered
      ASSERT_EQ(number_of(act.get_variable(x)), 9) << c.what;  // remembered
      const Value expected = c.change(cx, h, root, act, made);
      // The walk is repeated beside each read, so the expected value is itself checked against the
      // scope chain.
      for (const char* read : {"", " (read again)"}) {
        const Result<CallableValue> got = act.get_variable(x);
        const Result<CallableValue> walked = Scope::resolve(act, scope, x);
        ASSERT_TRUE(got && walked) << c.what << read;
        EXPECT_TRUE(same(got->value, expected)) << c.what << read;
        EXPECT_TRUE(same(walked->value, expected)) << c.what << read;
      }
    });
  }
}

// A store of a remembered name goes where the store's own walk goes: to the
// holder past plain links, but to a target link on the way, which a store
// never passes.
TEST(NameLookupCache, AStoreOfARememberedNameGoesWhereTheWalkStoresIt) {
  // The inner link's class is the one difference between the two rounds. As Local it is passed and
  // the holder goes from 1 to 2; as Target it takes the store, gaining its own "x" while the
  // holder keeps 1.
  for (const ScopeClass passed_class : {ScopeClass::Local, ScopeClass::Target}) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      Environment& env = cx.avm1.environment(7);
      const Object passed = Object::make(cx.strings, std::nullopt);
      const Object holder = Object::make(cx.strings, Value(env.prototypes.object));
      const AvmString x = interned(cx, "x");
      holder.define_value(cx.mc, x, Value(1), Attribute::None);
      const auto outer = cx.mc.make<Scope>(holder, env.global_scope, ScopeClass::Target);
      const auto scope = cx.mc.make<Scope>(passed, outer, passed_class);
      Activation act(cx, ActivationIdentifier::root("[Test]"), 7, scope, cx.avm1.constant_pool(),
                     testing::handle_of(h.level0()), Value(holder));
      ASSERT_EQ(number_of(act.get_variable(x)), 1);
      ASSERT_EQ(number_of(act.get_variable(x)), 1);  // remembered
      ASSERT_TRUE(act.set_variable(x, Value(2)));
      const bool into_passed = passed_class == ScopeClass::Target;
      EXPECT_EQ(passed.has_own_property(act, x), into_passed);
      // Read from the holder directly, since a read through the chain would find the new "x" on
      // the passed object first in the Target round.
      const Result<Value> held = holder.get(act, x);
      ASSERT_TRUE(held);
      EXPECT_EQ(held->as_number_unchecked(), into_passed ? 1 : 2);
    });
  }
}

// A watcher receives the name, the old value and the new value, and what it returns is stored
// instead. Storing 2 therefore leaves 20, a number that shows the watcher ran.
Result<Value> watcher_times_10(Activation&, Object, std::span<const Value> args) {
  return Value(args[2].as_number_unchecked() * 10);
}

// A store of a remembered name into its holder's own entry keeps every rule
// of the object's own store: read-only entries, watchers, an array's length.
TEST(NameLookupCache, AStoreIntoTheHolderKeepsTheObjectsOwnRules) {
  struct Case {
    const char* what;
    const char* name;
    // Builds the object that has the name; it takes an activation because setting a watcher needs
    // one.
    std::function<Object(Context&, Activation&)> holder;
    double expected;  // the name's value after storing 2
  };
  const auto plain = [](Context& cx, Activation&) {
    const Object o = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    o.define_value(cx.mc, interned(cx, "x"), Value(1), Attribute::None);
    return o;
  };
  const Case cases[] = {
      {"a plain entry", "x", plain, 2},
      {"a read-only entry", "x",
       [&](Context& cx, Activation& act) {
         const Object o = plain(cx, act);
         // The store still reports success, but the value stays 1.
         o.set_attributes(cx.mc, interned(cx, "x"), Attribute::READ_ONLY, Attribute::None);
         return o;
       },
       1},
      {"a watched entry", "x",
       [&](Context& cx, Activation& act) {
         const Object o = plain(cx, act);
         o.watch(act, interned(cx, "x"), native_fn(cx, watcher_times_10), Value());
         return o;
       },
       20},
      // A store of the empty name is no variable's: nothing is stored.
      {"the empty name", "",
       [](Context& cx, Activation&) {
         const Object o = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
         o.define_value(cx.mc, interned(cx, ""), Value(1), Attribute::None);
         return o;
       },
       1},
      {"an array's length", "length",
       [](Context& cx, Activation&) {
         const Value values[] = {Value(1), Value(2), Value(3)};
         // Three elements give a length of 3, so storing 2 has to shorten the array as well as
         // change the number.
         return array_object::from_values(cx.strings, cx.avm1.environment(7).prototypes.array, values);
       },
       2},
  };
  for (const Case& c : cases) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      Environment& env = cx.avm1.environment(7);
      const Object locals = Object::make(cx.strings, std::nullopt);
      const AvmString name = interned(cx, c.name);
      // The holder is made after the activation, which a watcher needs.
      const Object placeholder = Object::make(cx.strings, std::nullopt);
      // Serves just to build the holder. The activation under test cannot do that, because its
      // scope chain already contains the holder.
      Activation maker(cx, ActivationIdentifier::root("[Test]"), 7, env.global_scope, cx.avm1.constant_pool(),
                       testing::handle_of(h.level0()), Value(placeholder));
      const Object holder = c.holder(cx, maker);
      // Both links are Local, so the store may pass the locals and reach the holder; a Target link
      // in front would take it instead.
      const auto outer = cx.mc.make<Scope>(holder, env.global_scope, ScopeClass::Local);
      const auto scope = cx.mc.make<Scope>(locals, outer, ScopeClass::Local);
      Activation act(cx, ActivationIdentifier::root("[Test]"), 7, scope, cx.avm1.constant_pool(),
                     testing::handle_of(h.level0()), Value(holder));
      const double before = number_of(act.get_variable(name));
      ASSERT_EQ(number_of(act.get_variable(name)), before) << c.what;  // remembered
      ASSERT_TRUE(act.set_variable(name, Value(2))) << c.what;
      // Shows that the store did not land on the innermost link, where it would hide the holder's
      // entry from the reads below.
      EXPECT_FALSE(locals.has_own_property(act, name)) << c.what;
      EXPECT_EQ(number_of(act.get_variable(name)), c.expected) << c.what;
      // The holder is also asked directly, so a remembered value that disagrees with the object is
      // caught.
      const Result<Value> held = holder.get(act, name);
      ASSERT_TRUE(held && held->is_number()) << c.what;
      EXPECT_EQ(held->as_number_unchecked(), c.expected) << c.what;
      if (std::string_view(c.name) == "length") {
        // Index 2 held the number 3 before the store; with the length at 2 it must be gone.
        const Result<Value> third = holder.get(act, interned(cx, "2"));
        ASSERT_TRUE(third) << c.what;
        EXPECT_TRUE(third->is_undefined()) << c.what << ": the element past the new length is gone";
      }
    });
  }
}

// An entry keeps its chain alive: a collection cannot free a link and let
// another object take its place under the entry.
// The run loop's read of a remembered name pushes what GetVariable pushes: a
// clip's script object held in a variable as a clip value, also the second
// time, when the entry answers.
TEST(NameLookupCache, ARememberedClipObjectIsPushedAsAClip) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Chain chain = chain_of(cx, 7);
    // Replaces the 1 that the chain was built with by the script object of level 0.
    chain.holder.define_value(cx.mc, interned(cx, "x"), Value(*h.level0()->object), Attribute::None);
    Activation act = activation_on(cx, h, chain, 7);
    // Counts are taken relative to this height, so values already on the stack do not matter.
    const std::size_t before = cx.avm1.stack_len();
    // Pool entry 0 is "x", and each push and GetVariable pair leaves one value. The first pair
    // remembers the name and the second is answered from the entry, giving two values to compare.
    const testing::Code code = testing::Code()
                                   .constant_pool({"x"})
                                   .push_constant(0)
                                   .op(swf::avm1::ActionCode::GetVariable)
                                   .push_constant(0)
                                   .op(swf::avm1::ActionCode::GetVariable);
    ASSERT_TRUE(act.run_actions(code.slice(7)));
    ASSERT_EQ(cx.avm1.stack_len(), before + 2);
    EXPECT_TRUE(cx.avm1.stack()[before].is_movie_clip());
    EXPECT_TRUE(cx.avm1.stack()[before + 1].is_movie_clip());
    // Takes the two results off again, leaving the stack at the height it had before the run.
    cx.avm1.truncate_stack(before);
  });
}

TEST(NameLookupCache, EntriesHoldTheirChain) {
  Harness h;
  // A weak handle does not keep the holder alive, so it can report on the collection without
  // affecting it. It is declared outside because it must outlast the first closure.
  std::optional<gc::GcWeak<gc::CellObject<ObjectData>>> weak_holder;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Chain chain = chain_of(cx, 7);
    Activation act = activation_on(cx, h, chain, 7);
    // This read makes the entry. Nothing is added to the root's kept values, so the chain is not
    // held from there.
    ASSERT_EQ(number_of(act.get_variable(interned(cx, "x"))), 1);
    weak_holder = chain.holder.cell().downgrade(cx.mc);
  });
  // Runs between the two closures, when the chain and the activation made in the first are gone.
  h.collect_all();
  // Upgrading gives nothing once the object has been freed, so a value here means that the holder
  // survived the collection.
  h.mutate([&](Context& cx, testing::TestRoot&) { EXPECT_TRUE(weak_holder->upgrade(cx.mc).has_value()); });
}

}  // namespace name_lookup_cache_test
}  // namespace kestrune::avm1
