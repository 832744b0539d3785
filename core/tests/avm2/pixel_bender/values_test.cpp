// The conversions between a kernel's typed values and script values, in both
// directions, over Arrays made here.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "../builtins_fixture.hpp"
#include "core/avm2/pixel_bender/values.hpp"
#include "render/pixel_bender/shader.hpp"

namespace kestrune::avm2::testing {
namespace {

using render::PixelBenderType;
using render::PixelBenderTypeOpcode;
namespace pb = pixel_bender;

using PixelBenderValuesTest = Avm2BuiltinsTest;

// Fills the number list and leaves the int list and the text empty; the initialiser follows the
// member order kind, floats, ints, text.
PixelBenderType floats(PixelBenderTypeOpcode kind, std::vector<float> values) {
  return {kind, std::move(values), {}, {}};
}
// The same for the kinds held as 16-bit ints, which the cases below use for TBool as well as TInt
// and TInt3.
PixelBenderType ints(PixelBenderTypeOpcode kind, std::vector<std::int16_t> values) {
  return {kind, {}, std::move(values), {}};
}

// The elements of an Array result, as "i:3" for ints and "n:2.5" for Numbers.
std::vector<std::string> elements(const Value& value) {
  std::vector<std::string> out;
  const auto array = ArrayObject::from(value);
  // A value that is no Array gives a one-entry list that matches no expected one, so the caller's
  // comparison fails and prints it.
  if (!array) return {"<not an Array>"};
  const auto storage = (*array)->storage().borrow();
  for (std::uint64_t i = 0; i < storage->length(); ++i) {
    const auto element = storage->get(i);
    // A hole is told apart from a stored value. NaN is spelled out because its printed form, sign
    // included, varies by platform; other Numbers get the six decimals of std::to_string, so 1.5
    // reads "n:1.500000".
    if (!element) out.push_back("hole");
    else if (element->is_integer()) out.push_back("i:" + std::to_string(element->as_integer()));
    else if (element->is_number())
      out.push_back(std::isnan(element->as_number()) ? "n:NaN" : "n:" + std::to_string(element->as_number()));
    else out.push_back("other");
  }
  return out;
}

// Stores the values densely from index 0. A test that needs a hole builds its ArrayStorage by hand
// with set_length instead.
Value array(Context& cx, std::vector<Value> values) {
  return ArrayObject::from_storage(cx, ArrayStorage(std::move(values)));
}

// A float without a fraction becomes an int wrapped to 32 bits: 3000000000 is above 2147483647, so
// it comes out as 3000000000 - 4294967296 = -1294967296, and 4294967296 itself as 0. Negative zero
// counts as whole and loses its sign, while 1e-30 stays a Number however close to zero it is.
TEST(PixelBenderNumberRule, WholeFloatsAreIntsModulo2To32AndTheRestNumbers) {
  struct Case {
    float x;
    bool is_int;
    double expected;
  };
  for (const Case& c : {Case{3.0f, true, 3}, Case{-2.0f, true, -2}, Case{2.5f, false, 2.5}, Case{-0.0f, true, 0},
                        Case{4294967296.0f, true, 0}, Case{3000000000.0f, true, -1294967296.0},
                        Case{-3000000000.0f, true, 1294967296.0},
                        // The largest single is a multiple of 2^32: no cast of it may overflow.
                        Case{std::numeric_limits<float>::max(), true, 0}, Case{1e-30f, false, 1e-30f}}) {
    const Value v = pb::float_component_to_avm2(c.x);
    // The kind is asserted first because the next line picks the accessor by it.
    ASSERT_EQ(v.is_integer(), c.is_int) << c.x;
    EXPECT_EQ(v.is_integer() ? v.as_integer() : v.as_number(), c.expected) << c.x;
  }
  // An infinity equals its own truncation, so a test for a missing fraction alone would take it
  // for an int; these three must stay Numbers.
  for (const float odd : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
    const Value v = pb::float_component_to_avm2(odd);
    ASSERT_TRUE(v.is_number()) << odd;
    // NaN never compares equal to itself, so only whether the result is NaN is compared.
    EXPECT_EQ(std::isnan(v.as_number()), std::isnan(odd));
  }
}

// scalar_int matters only for a single TInt: with it off, 7 becomes the Array [7], and with it on,
// the plain int checked after the loop. A single float or bool stays a one-element Array even with
// it on, and a TInt3 is an Array too.
TEST_F(PixelBenderValuesTest, ValuesBecomeArraysButPlainIntsAndStrings) {
  run([](Context& cx, TestRoot&) {
    using E = std::vector<std::string>;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
      PixelBenderType value;
      bool scalar_int;
      E expected;
    };
    const Case cases[] = {
        {floats(PixelBenderTypeOpcode::TFloat, {1.0f}), true, {"i:1"}},
        {floats(PixelBenderTypeOpcode::TFloat, {1.5f}), true, {"n:1.500000"}},
        {floats(PixelBenderTypeOpcode::TFloat2, {nan, 2.0f}), false, {"n:NaN", "i:2"}},
        {ints(PixelBenderTypeOpcode::TInt, {7}), false, {"i:7"}},
        {ints(PixelBenderTypeOpcode::TBool, {1}), true, {"i:1"}},
        {ints(PixelBenderTypeOpcode::TBool, {1}), false, {"i:1"}},
        {ints(PixelBenderTypeOpcode::TInt3, {-32768, 0, 32767}), true, {"i:-32768", "i:0", "i:32767"}},
        {floats(PixelBenderTypeOpcode::TFloat3x3, {1, 2, 3, 4, 5, 6, 7, 8, 9.5f}),
         true,
         {"i:1", "i:2", "i:3", "i:4", "i:5", "i:6", "i:7", "i:8", "n:9.500000"}},
    };
    for (const Case& c : cases) {
      const auto v = pb::value_to_avm2(cx, c.value, c.scalar_int);
      ASSERT_TRUE(v);
      EXPECT_EQ(elements(*v), c.expected) << render::debug_form(c.value);
    }
    const auto plain = pb::value_to_avm2(cx, ints(PixelBenderTypeOpcode::TInt, {7}), true);
    ASSERT_TRUE(plain && plain->is_integer());
    EXPECT_EQ(plain->as_integer(), 7);
    // Text comes back as a String itself, not wrapped in an Array, even with scalar_int off.
    const auto text = pb::value_to_avm2(cx, PixelBenderType{PixelBenderTypeOpcode::TString, {}, {}, "abc"}, false);
    ASSERT_TRUE(text && text->is_string());
    EXPECT_EQ(testing::text(text->as_string()), "abc");
  });
}

TEST_F(PixelBenderValuesTest, ArraysAreReadInOrderPaddedWithZerosAndRefuseOtherElements) {
  run([](Context& cx, TestRoot& root) {
    const auto x = Value(str(cx, "x"));
    // A failed conversion is reported here and gives an empty value, so the comparison that
    // follows fails too instead of reading a missing result.
    const auto ok = [&](Value v, PixelBenderTypeOpcode type) {
      auto r = pb::avm2_to_value(cx, v, type);
      EXPECT_TRUE(r) << (r ? "" : message_of(r.error()));
      return r ? *r : PixelBenderType{};
    };
    EXPECT_EQ(ok(array(cx, {Value(1), Value(2.0), x}), PixelBenderTypeOpcode::TFloat2).floats,
              (std::vector<float>{1.0f, 2.0f}))
        << "the third element is never read";
    // Two elements for three components: the missing third is filled with 0.
    EXPECT_EQ(ok(array(cx, {Value(1), Value(2)}), PixelBenderTypeOpcode::TFloat3).floats,
              (std::vector<float>{1.0f, 2.0f, 0.0f}));
    // Out-of-range numbers are clamped to 16 bits, not wrapped: 40000 gives 32767 and -1e9 gives
    // -32768. Fractions are cut toward zero, so -2.9 gives -2, not -3.
    EXPECT_EQ(ok(array(cx, {Value(40000), Value(-1e9), Value(2.9), Value(-2.9)}), PixelBenderTypeOpcode::TInt4).ints,
              (std::vector<std::int16_t>{32767, -32768, 2, -2}));
    EXPECT_EQ(ok(array(cx, {Value(std::nan(""))}), PixelBenderTypeOpcode::TBool).ints, (std::vector<std::int16_t>{0}));
    // A null in place of the Array counts as an empty one, so all 16 components of the matrix are
    // padding.
    EXPECT_EQ(ok(Value::null(), PixelBenderTypeOpcode::TFloat4x4).floats, std::vector<float>(16, 0.0f));
    // The nearest single, the largest one and infinity beyond the range.
    EXPECT_EQ(ok(array(cx, {Value(0.1), Value(1e39), Value(-3.4028235e38)}), PixelBenderTypeOpcode::TFloat3).floats,
              (std::vector<float>{0.1f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::max()}));
    {
      // Index 1 lies within the length but was never set. Such a hole reads as 0, unlike a stored
      // null, which is refused below.
      ArrayStorage holed;
      holed.set_length(2);
      holed.set(0, Value(3.5));
      EXPECT_EQ(ok(ArrayObject::from_storage(cx, std::move(holed)), PixelBenderTypeOpcode::TFloat2).floats,
                (std::vector<float>{3.5f, 0.0f}));
    }
    // Elements are not coerced: a String, null, a Boolean and a default Value() are each refused,
    // though script conversion could turn them into numbers. In the first Array the valid 1.5 does
    // not help, since one bad element within the two components read refuses the whole value.
    for (const Value refused : {array(cx, {Value(1.5), x}), array(cx, {x}), array(cx, {Value::null()}),
                                array(cx, {Value(true)}), array(cx, {Value()})}) {
      const auto r = pb::avm2_to_value(cx, refused, PixelBenderTypeOpcode::TFloat2);
      ASSERT_FALSE(r);
      EXPECT_EQ(id_of(r.error()), 2004);
    }
    // A bare Number is refused even where one component is wanted; it has to come inside an Array.
    const auto not_array = pb::avm2_to_value(cx, Value(1.0), PixelBenderTypeOpcode::TFloat);
    ASSERT_FALSE(not_array);
    EXPECT_EQ(id_of(not_array.error()), 2004);
    root.keep.push_back(x);
  });
}

// Only element 0 counts, and a number there is turned into its text, so [12] gives "12". An empty
// Array and null both give the empty string.
TEST_F(PixelBenderValuesTest, StringsTakeTheFirstElementsText) {
  run([](Context& cx, TestRoot&) {
    const auto text_of = [&](Value v) {
      auto r = pb::avm2_to_value(cx, v, PixelBenderTypeOpcode::TString);
      EXPECT_TRUE(r);
      EXPECT_EQ(r->kind, PixelBenderTypeOpcode::TString);
      return r ? r->text : "<failed>";
    };
    EXPECT_EQ(text_of(array(cx, {Value(12)})), "12");
    EXPECT_EQ(text_of(array(cx, {Value(str(cx, "abc")), Value(1)})), "abc");
    EXPECT_EQ(text_of(array(cx, {})), "");
    EXPECT_EQ(text_of(Value::null()), "");
    // With a length of 3 and nothing set, element 0 exists as a hole. It reads as the number 0 and
    // so gives "0", where an Array of length 0 gives no text at all.
    ArrayStorage holed;
    holed.set_length(3);
    EXPECT_EQ(text_of(ArrayObject::from_storage(cx, std::move(holed))), "0");
  });
}

}  // namespace
}  // namespace kestrune::avm2::testing
