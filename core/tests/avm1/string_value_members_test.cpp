// Members read from string and number values: the length of a string value,
// methods called on a string value, and whole numbers used as property names.
#include <gtest/gtest.h>

#include "core/avm1/function.hpp"
#include "core/avm1/globals/declaration.hpp"
#include "core/avm1/number.hpp"
#include "core/avm1/script_object.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Code;
using testing::Harness;
using testing::make_activation;
using testing::native_fn;
using testing::run_and_take;
using testing::str;
using testing::text;
using Op = swf::avm1::ActionCode;

TEST(StringValueMembers, LengthOfAStringValueFollowsTheBox) {
  struct Case {
    std::string_view name;
    std::uint8_t version;
    bool replace_string;             // the global String no longer the built-in one
    std::optional<double> expected;  // nothing: undefined
  };
  const Case cases[] = {
      {"length", 7, false, 5.0},          {"length", 6, false, 5.0},
      {"LENGTH", 6, false, 5.0},           // names without case below SWF 7
      {"LENGTH", 7, false, std::nullopt},  // the box has no such member
      {"length", 7, true, std::nullopt},   // nothing boxes: a bare object
  };
  for (const Case& c : cases) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      const Code read = Code().push_str("hello").push_str(c.name).op(Op::GetMember);
      // Read once before the change too, which must not outlive it.
      ASSERT_EQ(run_and_take(h, cx, read, c.version).size(), 1u);
      if (c.replace_string) {
        Activation act = make_activation(cx, h, c.version);
        ASSERT_TRUE(cx.avm1.environment(c.version).global().set(act, str(cx, "String"), Value(5)));
      }
      const auto got = run_and_take(h, cx, read, c.version);
      ASSERT_EQ(got.size(), 1u);
      if (c.expected) {
        ASSERT_TRUE(got[0].is_number()) << c.name << " " << int(c.version);
        EXPECT_EQ(got[0].as_number_unchecked(), *c.expected);
      } else {
        EXPECT_TRUE(got[0].is_undefined()) << c.name << " " << int(c.version);
      }
    });
  }
}

// Natives a script could have put on String.prototype: one answers its
// receiver, one counts its calls as a getter and answers the built-in
// substring.
int g_getter_calls = 0;
Result<Value> answer_this(Activation&, Object self, std::span<const Value>) { return Value(self); }
Result<Value> substring_getter(Activation& activation, Object, std::span<const Value>) {
  ++g_getter_calls;
  return activation.prototypes().string.get(activation, AvmString::new_utf8(activation.mc(), "kept"));
}

TEST(StringValueMembers, MethodsOfAStringValueAreTheBoxs) {
  enum class Change {
    None,
    OverrideSubstring,
    AddMethod,
    ReplaceString,
    PrototypeLength,
    SubstringGetter,
    HideSubstring,
    ReplacePrototype
  };
  struct Case {
    std::string_view method;
    std::uint8_t version;
    Change change;
    std::string_view expected;  // "undefined", "box" (the receiver's box) or the text
  };
  const Case cases[] = {
      {"substring", 7, Change::None, "el"},
      {"substring", 6, Change::None, "el"},
      {"SUBSTRING", 6, Change::None, "el"},                // names without case below SWF 7
      {"SUBSTRING", 7, Change::None, "undefined"},         // no such method
      {"substring", 7, Change::OverrideSubstring, "box"},  // the script's method sees the box
      {"twice", 7, Change::AddMethod, "box"},
      {"substring", 7, Change::ReplaceString, "undefined"},  // nothing boxes: a bare object
      {"length", 7, Change::PrototypeLength, "undefined"},   // the box's own length shadows it
      {"substring", 7, Change::SubstringGetter, "el"},       // the getter runs once
      {"substring", 7, Change::HideSubstring, "undefined"},  // hidden below SWF 8
      {"substring", 8, Change::HideSubstring, "el"},
      {"substring", 7, Change::ReplacePrototype, "undefined"},  // the box's prototype has none
  };
  for (const Case& c : cases) {
    Harness h;
    g_getter_calls = 0;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      Activation act = make_activation(cx, h, c.version);
      const Object string_proto = cx.avm1.environment(c.version).prototypes.string;
      const auto builtin = [&](std::string_view name) { return *string_proto.get_local_stored(act, str(cx, name)); };
      // "hello".method(1, 3)
      const Code call = Code().push_num(3).push_num(1).push_num(2).push_str("hello").push_str(c.method).op(
          Op::CallMethod);
      // Called once before the change too: what the first call found and
      // remembered must not outlive the change.
      ASSERT_EQ(run_and_take(h, cx, call, c.version).size(), 1u);
      switch (c.change) {
        case Change::None: break;
        case Change::OverrideSubstring:
          ASSERT_TRUE(string_proto.set(act, str(cx, "substring"), Value(native_fn(cx, answer_this))));
          break;
        case Change::AddMethod:
          ASSERT_TRUE(string_proto.set(act, str(cx, "twice"), Value(native_fn(cx, answer_this))));
          break;
        case Change::ReplaceString:
          ASSERT_TRUE(cx.avm1.environment(c.version).global().set(act, str(cx, "String"), Value(5)));
          break;
        case Change::PrototypeLength:
          ASSERT_TRUE(string_proto.set(act, str(cx, "length"), builtin("substring")));
          break;
        case Change::HideSubstring:
          string_proto.set_attributes(cx.mc, str(cx, "substring"), VERSION_8, Attribute::None);
          break;
        case Change::ReplacePrototype: {
          const Value constructor = *cx.avm1.environment(c.version).global().get_local_stored(act, str(cx, "String"));
          const Object bare = Object::make(cx.strings, Value(cx.avm1.environment(c.version).prototypes.object));
          ASSERT_TRUE(constructor.as_object_unchecked().set(act, str(cx, "prototype"), Value(bare)));
          break;
        }
        case Change::SubstringGetter: {
          ASSERT_TRUE(string_proto.set(act, str(cx, "kept"), builtin("substring")));
          string_proto.add_property(cx.mc, str(cx, "substring"), native_fn(cx, substring_getter), std::nullopt,
                                    Attribute::None);
          break;
        }
      }
      const auto got = run_and_take(h, cx, call, c.version);
      ASSERT_EQ(got.size(), 1u);
      const std::string where = std::string(c.method) + " " + std::to_string(c.version);
      if (c.expected == "undefined") {
        EXPECT_TRUE(got[0].is_undefined()) << where;
      } else if (c.expected == "box") {
        ASSERT_TRUE(got[0].is_object()) << where;
        // The payload is a copy: keep it alive while the string is read.
        const auto payload = got[0].as_object_unchecked().native();
        const auto* boxed = payload.get<native::String>();
        ASSERT_NE(boxed, nullptr) << where;
        EXPECT_EQ(text(boxed->value), "hello") << where;
      } else {
        ASSERT_TRUE(got[0].is_string()) << where;
        EXPECT_EQ(text(got[0].as_string_unchecked()), c.expected) << where;
      }
      if (c.change == Change::SubstringGetter) {
        EXPECT_EQ(g_getter_calls, 1);
      }
    });
  }
}

TEST(StringValueMembers, WholeNumberNamesReachTheSameMember) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object o = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "o"), Value(o)));
    const std::pair<double, std::string_view> keys[] = {{12.0, "12"},        {999999999.0, "999999999"},
                                                        {1e9, "1000000000"}, {4294967296.0, "4294967296"},
                                                        {-3.0, "-3"},        {2.5, "2.5"}};
    for (const auto& [key, text] : keys) {
      // o[key] = key written with a number, read back with its text and with
      // the number.
      run_and_take(h, cx, Code().push_str("o").op(Op::GetVariable).push_num(key).push_num(key).op(Op::SetMember));
      for (const bool by_text : {true, false}) {
        Code read = Code().push_str("o").op(Op::GetVariable);
        if (by_text) read.push_str(text);
        else read.push_num(key);
        const auto got = run_and_take(h, cx, read.op(Op::GetMember));
        ASSERT_EQ(got.size(), 1u);
        ASSERT_TRUE(got[0].is_number()) << text << " " << by_text;
        EXPECT_EQ(got[0].as_number_unchecked(), key);
      }
      const AvmString name = number_to_string(cx.strings, key);
      EXPECT_EQ(name.as_wstr().to_utf8_lossy().into_string(), text);
    }
  });
}

// An index read finds elements through the prototype and runs a getter
// stored under the index, like any other name.
int g_index_getter_calls = 0;
Result<Value> index_getter(Activation&, Object, std::span<const Value>) {
  ++g_index_getter_calls;
  return Value(42);
}

TEST(StringValueMembers, IndexReadsReachInheritedElementsAndGetters) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object proto = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    ASSERT_TRUE(proto.set(act, str(cx, "5"), Value(55)));
    proto.add_property(cx.mc, str(cx, "6"), native_fn(cx, index_getter), std::nullopt, Attribute::None);
    const Object o = Object::make(cx.strings, Value(proto));
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "o"), Value(o)));
    g_index_getter_calls = 0;
    const std::pair<double, double> reads[] = {{5, 55}, {6, 42}};
    for (const auto& [index, expected] : reads) {
      const auto got = run_and_take(h, cx, Code().push_str("o").op(Op::GetVariable).push_num(index).op(Op::GetMember));
      ASSERT_EQ(got.size(), 1u);
      ASSERT_TRUE(got[0].is_number()) << index;
      EXPECT_EQ(got[0].as_number_unchecked(), expected);
    }
    EXPECT_EQ(g_index_getter_calls, 1);
  });
}

}  // namespace
}  // namespace kestrune::avm1
