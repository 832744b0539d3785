// Members read from string and number values: the length of a string value
// and whole numbers used as property names.
#include <gtest/gtest.h>

#include "core/avm1/number.hpp"
#include "harness.hpp"

namespace kestrune::avm1 {
namespace {

using testing::Code;
using testing::Harness;
using testing::make_activation;
using testing::run_and_take;
using testing::str;
using Op = swf::avm1::ActionCode;

TEST(StringValueMembers, LengthOfAStringValueFollowsTheBox) {
  struct Case {
    std::string_view name;
    std::uint8_t version;
    bool replace_string;  // the global String no longer the built-in one
    std::optional<double> expected;  // nothing: undefined
  };
  const Case cases[] = {
      {"length", 7, false, 5.0},
      {"length", 6, false, 5.0},
      {"LENGTH", 6, false, 5.0},           // names without case below SWF 7
      {"LENGTH", 7, false, std::nullopt},  // the box has no such member
      {"length", 7, true, std::nullopt},   // nothing boxes: a bare object
  };
  for (const Case& c : cases) {
    Harness h;
    h.mutate([&](Context& cx, testing::TestRoot&) {
      if (c.replace_string) {
        Activation act = make_activation(cx, h, c.version);
        ASSERT_TRUE(cx.avm1.environment(c.version).global().set(act, str(cx, "String"), Value(5)));
      }
      const auto got = run_and_take(h, cx, Code().push_str("hello").push_str(c.name).op(Op::GetMember), c.version);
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

TEST(StringValueMembers, WholeNumberNamesReachTheSameMember) {
  Harness h;
  h.mutate([&](Context& cx, testing::TestRoot&) {
    Activation act = make_activation(cx, h, 7);
    const Object o = Object::make(cx.strings, Value(cx.avm1.environment(7).prototypes.object));
    ASSERT_TRUE(h.level0()->object->set(act, str(cx, "o"), Value(o)));
    const std::pair<double, std::string_view> keys[] = {
        {12.0, "12"}, {999999999.0, "999999999"}, {1e9, "1000000000"}, {4294967296.0, "4294967296"}};
    for (const auto& [key, text] : keys) {
      // o[key] = key written with a number, read back with its text.
      run_and_take(h, cx, Code().push_str("o").op(Op::GetVariable).push_num(key).push_num(key).op(Op::SetMember));
      const auto got = run_and_take(h, cx, Code().push_str("o").op(Op::GetVariable).push_str(text).op(Op::GetMember));
      ASSERT_EQ(got.size(), 1u);
      ASSERT_TRUE(got[0].is_number()) << text;
      EXPECT_EQ(got[0].as_number_unchecked(), key);
      const AvmString name = number_to_string(cx.strings, key);
      EXPECT_EQ(name.as_wstr().to_utf8_lossy().into_string(), text);
    }
  });
}

}  // namespace
}  // namespace kestrune::avm1
