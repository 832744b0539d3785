// Declaration records carry their names' hashes from the makers; what they
// define must be found exactly as a name hashed at the look-up is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/avm1/globals/declaration.hpp"
#include "../harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Harness;
using testing::interned;
using testing::make_activation;
using testing::str;
using testing::text;

Result<Value> forty_two(Activation&, Object, std::span<const Value>) { return Value(42); }

// More than a small map scans, so the last ones go through the map's index;
// one name outside ASCII, which the makers leave to the step to hash.
std::vector<Declaration> table() {
  std::vector<Declaration> t = {
      decl::value("__proto__", Value(7), DE_DD),  // replaces the object's own in place
      decl::method("toString", forty_two, DE),   decl::string("label", "Some Text"),
      decl::property("Size", forty_two),         decl::value("caf\xE9", Value(5)),
  };
  for (int i = 0; i < 14; ++i) t.push_back(decl::value(i % 2 ? "MixedCase" : "lower", Value(i)));
  static const char* const kMore[] = {"a1", "B2", "c3", "D4", "e5", "F6", "g7", "H8", "i9", "J10", "k11", "L12"};
  for (const char* name : kMore) t.push_back(decl::value(name, Value(1)));
  return t;
}

TEST(Declarations, DefineNamesThatLookUpsHashedAtRunTimeFind) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    const Environment& env = cx.avm1.environment(7);
    const GlobalsBuilder b{cx.strings, env.prototypes.object, env.prototypes.function, Value(env.prototypes.object)};
    const Object o = Object::make(cx.strings, Value(env.prototypes.object));
    const std::vector<Declaration> t = table();
    property_decl::define_properties_on(b, o, t);

    Activation act = make_activation(cx, h, 6);  // without case
    EXPECT_EQ(o.get(act, str(cx, "__PROTO__"))->as_number_unchecked(), 7);
    EXPECT_EQ(text(o.get(act, str(cx, "LABEL"))->as_string_unchecked()), "Some Text");
    EXPECT_EQ(o.get(act, str(cx, "size"))->as_number_unchecked(), 42);
    EXPECT_EQ(o.get(act, str(cx, "CAF\xC3\x89"))->as_number_unchecked(), 5);
    EXPECT_EQ(o.get(act, str(cx, "mixedcase"))->as_number_unchecked(), 13);
    EXPECT_EQ(o.get(act, str(cx, "l12"))->as_number_unchecked(), 1);
    EXPECT_TRUE(o.get(act, str(cx, "toString"))->is_object());

    // One entry per distinct name, in table order, each key the interned
    // string that interning its text gives.
    std::vector<std::string> keys;
    for (const auto& entry : o.cell().borrow()->properties.entries()) {
      keys.push_back(text(entry.key));
      EXPECT_TRUE(
          AvmString::ptr_eq(entry.key, interned(cx, text(entry.key) == "caf\xC3\xA9" ? "caf\xE9" : text(entry.key))))
          << keys.back();
    }
    const std::vector<std::string> expected = {
        "__proto__", "toString", "label", "Size", "caf\xC3\xA9", "lower", "MixedCase", "a1",  "B2", "c3",
        "D4",        "e5",       "F6",    "g7",   "H8",          "i9",    "J10",       "k11", "L12"};
    EXPECT_EQ(keys, expected);
  });
}

}  // namespace
}  // namespace kestrune::avm1
