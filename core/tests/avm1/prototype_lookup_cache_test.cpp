// Reads of a member repeated from one object through its prototype chain:
// whatever changed between them, the read gives what the walk gives.
#include <functional>

#include <gtest/gtest.h>

#include "core/avm1/prototype_lookup_cache.hpp"
#include "core/avm1/property.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace prototype_lookup_cache_test {

using testing::Harness;
using testing::interned;
using testing::native_fn;

// The value 99 appears nowhere else in the chain, so a read that gives it can only have run this
// getter.
Result<Value> getter_99(Activation&, Object, std::span<const Value>) { return Value(99); }

// Folds an error and a value that is not a number into -1. No case here expects -1, so a failed
// read can't pass for a correct one.
double number_of(Result<Value> read) {
  if (!read || !read->is_number()) return -1;
  return read->as_number_unchecked();
}

// An instance over a class prototype holding "m" over Object.prototype.
struct Chain {
  Object instance;
  Object prototype;
};

// Gives the instance an "own" member but no "m", so reading "m" has to go one step up the chain.
// The version picks the environment whose Object.prototype ends the chain.
Chain chain_of(Context& cx, std::uint8_t version) {
  Environment& env = cx.avm1.environment(version);
  const Object prototype = Object::make(cx.strings, Value(env.prototypes.object));
  prototype.define_value(cx.mc, interned(cx, "m"), Value(1), Attribute::None);
  const Object instance = Object::make(cx.strings, Value(prototype));
  instance.define_value(cx.mc, interned(cx, "own"), Value(0), Attribute::None);
  return Chain{instance, prototype};
}

// The version given here is the one the reads run as, so it has to match the version passed to
// chain_of.
Activation activation_on(Context& cx, Harness& h, const Chain& chain, std::uint8_t version) {
  return Activation(cx, ActivationIdentifier::root("[Test]"), version, cx.avm1.environment(version).global_scope,
                    cx.avm1.constant_pool(), testing::handle_of(h.level0()), Value(chain.instance));
}

TEST(PrototypeLookupCache, RepeatedReadsFollowEveryChangeOfTheChain) {
  struct Case {
    const char* what;
    // Runs between the first read and the later ones, on the same objects and the same activation.
    std::function<void(Context&, Activation&, const Chain&)> change;
    double expected;
  };
  const Case cases[] = {
      {"nothing changed", [](Context&, Activation&, const Chain&) {}, 1},
      {"the value stored again in place",
       [](Context& cx, Activation& act, const Chain& c) { c.prototype.set_local_value(act, interned(cx, "m"), Value(5)); },
       5},
      {"the name defined on the instance",
       [](Context& cx, Activation&, const Chain& c) {
         // The prototype keeps its 1, so an answer taken from the remembered holder would show as
         // 1 instead of 7.
         c.instance.define_value(cx.mc, interned(cx, "m"), Value(7), Attribute::None);
       },
       7},
      {"the instance's prototype replaced in place",
       [](Context& cx, Activation& act, const Chain& c) {
         // Made without a prototype, so 11 can only come from this object itself.
         const Object other = Object::make(cx.strings, std::nullopt);
         other.define_value(cx.mc, interned(cx, "m"), Value(11), Attribute::None);
         c.instance.set_local_value(act, cx.common().str_dunder_proto(), Value(other));
       },
       11},
      {"the holder's entry deleted (Object.prototype's shows)",
       [](Context& cx, Activation& act, const Chain& c) {
         // A failing ASSERT leaves only this lambda; the reads after the change still run and
         // report the case by its name.
         ASSERT_TRUE(c.prototype.delete_property(act, interned(cx, "m")));
       },
       9},
      {"a getter put on the holder's entry",
       [](Context& cx, Activation&, const Chain& c) {
         c.prototype.add_property(cx.mc, interned(cx, "m"), native_fn(cx, getter_99), std::nullopt, Attribute::None);
       },
       99},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh harness, because the changes alter prototypes and would leak into the
    // next case.
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      // The class prototype's "m" shadows this 9 until the delete case removes it.
      cx.avm1.environment(7).prototypes.object.define_value(cx.mc, interned(cx, "m"), Value(9), Attribute::None);
      const Chain chain = chain_of(cx, 7);
      Activation act = activation_on(cx, h, chain, 7);
      const AvmString m = interned(cx, "m");
      ASSERT_EQ(number_of(chain.instance.get(act, m)), 1) << c.what;  // walked, then remembered
      // Proves that the first read left an entry behind. Without this check the reads below could
      // pass by walking the chain, and the cache would go untested.
      ASSERT_TRUE(cx.avm1.prototype_lookup_cache().find(act, chain.instance, m)) << c.what;
      c.change(cx, act, chain);
      EXPECT_EQ(number_of(chain.instance.get(act, m)), c.expected) << c.what;
      // Reads once more, since the read just above may itself have changed what is remembered.
      EXPECT_EQ(number_of(chain.instance.get(act, m)), c.expected) << c.what << " (read again)";
    });
  }
}

TEST(PrototypeLookupCache, AnEntryHiddenFromTheVersionIsLeftToTheWalk) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Chain chain = chain_of(cx, 6);
    Activation act = activation_on(cx, h, chain, 6);
    const AvmString m = interned(cx, "m");
    // The entry is visible at first, so the undefined below comes from the attribute change and
    // not from a missing member.
    ASSERT_EQ(number_of(chain.instance.get(act, m)), 1);
    // A version bit that hides the entry from version 6 code.
    chain.prototype.set_attributes(cx.mc, m, attribute_bits(0x0100), Attribute::None);
    // A hidden entry counts as absent and is not an error. Nothing here puts "m" on
    // Object.prototype, so the walk ends with undefined.
    const Result<Value> read = chain.instance.get(act, m);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->is_undefined());
  });
}

// A method called on the instance is found through the entry, with the
// instance as `this`.
TEST(PrototypeLookupCache, AMethodOfThePrototypeIsCalledOnTheInstance) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Chain chain = chain_of(cx, 7);
    Activation act = activation_on(cx, h, chain, 7);
    // Reads "own" through the receiver it is given. The prototype has no "own", so a call with the
    // prototype as receiver would not give the expected number.
    const auto own_of_this = [](Activation& a, Object self, std::span<const Value>) -> Result<Value> {
      return self.get(a, interned(a.context(), "own"));
    };
    chain.prototype.define_value(cx.mc, interned(cx, "f"), Value(native_fn(cx, own_of_this)), Attribute::None);
    // The second round changes "own" between two calls of the same method: the function may be
    // remembered, but its result must follow the instance from 3 to 4.
    for (double own : {3.0, 4.0}) {
      chain.instance.set_local_value(act, interned(cx, "own"), Value(own));
      EXPECT_EQ(number_of(chain.instance.call_method(act, interned(cx, "f"), {}, ExecutionReason::FunctionCall)), own);
    }
  });
}

}  // namespace prototype_lookup_cache_test
}  // namespace kestrune::avm1
