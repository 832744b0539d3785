// Coercions and comparisons of Value.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "avm2_fixture.hpp"
#include "base/testing/fatal.hpp"

namespace kestrune::avm2 {
namespace value_test {

using testing::Avm2Test;
using testing::str;

// Checks how Value converts to numbers, strings, integers and array indexes, how two values
// compare, and how the collectors turn lists of values into fixed-width integers. Text parsing is
// tested both through Value and on the value:: functions directly, where version and strictness
// can be chosen. Conversions that go through Value need the fixture's context, since they may
// allocate strings or call an object's own valueOf and toString. Objects that must outlive a
// collection are put in the test root's keep list.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Differs from == in two ways: two NaNs count as the same, and 0 and -0 count as different.
// Without this the "-0" case would also pass for a plain 0.
bool same_number(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

struct NumberCase {
  const char* text;
  double expected;
};

TEST_F(Avm2Test, ToNumberOfStrings) {
  // An exponent without digits is tolerated after "e" and "e+" but not after "e-". Spaces may
  // stand between a sign and Infinity, and text after Infinity is ignored only when a space
  // separates it. For "1234567890123456e19" the 16 digits amount to about 1.23e15, and 19 more
  // places give 1.23e34.
  const NumberCase cases[] = {
      {"", 0},
      {"  ", 0},
      {" 12 ", 12},
      {"12abc", kNaN},
      {"0x1A", 26},
      {"-0x1a", -26},
      {"0x", kNaN},
      {"0xg", kNaN},
      {"1e", 1},
      {"1e+", 1},
      {"1e-", kNaN},
      {"1E3", 1000},
      {".5", 0.5},
      {"5.", 5},
      {".", kNaN},
      {"Infinity", kInf},
      {"+Infinity", kInf},
      {"- Infinity", -kInf},
      {"Infinity x", kInf},
      {"Infinityx", kNaN},
      {"infinity", kNaN},
      {"-0", -0.0},
      {"12345678901234567890", 12345678901234567890.0},
      {"1234567890123456e19", 1.234567890123456e34},
      {"1234567890123456e100", 1.234567890123456e115},
      {"1e400", kInf},
      {"1e-400", 0},
      // Huge exponents are decided from the digits: no big integer is built.
      {"1234567890123456e999999999", kInf},
      {"1234567890123456e-999999999", 0},
      {"1e99999999999999999999", kInf},
      {"0e999999999", 0},
      {"00000000000000000e999999999", 0},
  };
  run([&](Context& cx, testing::TestRoot&) {
    for (const auto& c : cases) {
      const double got = Value(str(cx, c.text)).coerce_to_number(cx).value();
      EXPECT_TRUE(same_number(got, c.expected)) << '"' << c.text << "\" gave " << got;
    }
    return 0;
  });
}

TEST_F(Avm2Test, ToNumberStopsAtNulAndRejectsNoBreakSpace) {
  run([&](Context& cx, testing::TestRoot&) {
    const char with_nul[] = {'1', '2', '\0', 'a', 'b', 'c'};
    // The length is passed explicitly, because a view made from a plain C string would end at the
    // NUL and the letters behind it would never be tested.
    const AvmString nul = AvmString::new_wstr(cx.mc, wstr::WStr::from_latin1(std::string_view(with_nul, 6)));
    EXPECT_EQ(Value(nul).coerce_to_number(cx).value(), 12);
    // The literal is split because a \x escape takes as many hex digits as follow: written in one
    // piece, the "12" would become part of the escape.
    const AvmString nbsp = AvmString::new_wstr(cx.mc, wstr::WStr::from_latin1("\xA0"
                                                                              "12"));
    EXPECT_TRUE(std::isnan(Value(nbsp).coerce_to_number(cx).value()));
    // An ideographic space is whitespace in a wide string.
    const std::u16string wide = u"\u300012";
    EXPECT_EQ(Value(AvmString::new_wstr(cx.mc, wstr::WStr::from_wide(wide))).coerce_to_number(cx).value(), 12);
    return 0;
  });
}

TEST_F(Avm2Test, SubnormalSurvivesTwoStepDivision) {
  // The value is 1.23e-308, just below DBL_MIN at about 2.2e-308. Dividing 123 by 1e310 in one
  // step can't work, as 1e310 is infinity in a double and the result would be 0.
  const double v = *value::string_to_f64(wstr::WStr::from_latin1("123e-310"), 19, true);
  EXPECT_GT(v, 0);
  EXPECT_LT(v, DBL_MIN);
  // The same two steps by hand: 123 / 1e3 is 0.123, and dividing that by 1e307 gives 1.23e-308.
  EXPECT_EQ(v, 123.0 / 1e3 / 1e307);
}

TEST_F(Avm2Test, LongMantissaWithSmallExponentStaysFinite) {
  // 400 significant digits: the integer alone overflows a double, the value
  // divided back does not.
  std::string digits = "0.";
  for (int i = 0; i < 40; ++i) digits += "1234567890";
  const double v = *value::string_to_f64(wstr::WStr::from_latin1(digits), 19, true);
  EXPECT_DOUBLE_EQ(v, 0.1234567890123456789);
  // Dropping "0." leaves an integer of 400 digits, about 1.23e399 and beyond the range of a
  // double. With e-300 the value is 1.23e99, so the exponent has to be taken into account before
  // the digits overflow.
  std::string big = digits.substr(2) + "e-300";
  EXPECT_DOUBLE_EQ(*value::string_to_f64(wstr::WStr::from_latin1(big), 19, true), 1.2345678901234568e99);
}

TEST_F(Avm2Test, ParseFloatGrammar) {
  // Passes false for strict, so text behind the number is ignored: "12abc" gives 12. When no
  // number can be read the result is empty, not NaN.
  auto parse = [](const char* s, std::uint8_t version) {
    return value::string_to_f64(wstr::WStr::from_latin1(s), version, false);
  };
  EXPECT_FALSE(parse("", 19));
  EXPECT_EQ(parse("12abc", 19), 12);
  // With version 10 a second point doesn't end the number: "1.2.3" reads as the digits 123 with
  // one of them behind the last point, 12.3. With version 11 reading stops at the second point and
  // gives 1.2.
  EXPECT_DOUBLE_EQ(*parse("1.2.3", 10), 12.3);
  EXPECT_DOUBLE_EQ(*parse("1.2.3", 11), 1.2);
  EXPECT_FALSE(parse("abc", 19));
}

TEST_F(Avm2Test, StringToIntRadix) {
  // Radix 0 takes the base from the prefix, so "0xff" is 255. Strict mode turns trailing text into
  // NaN, and so does a radix above 36. The result is a double, which is how "-0" can keep its
  // sign.
  auto parse = [](const char* s, int radix, bool strict) {
    return value::string_to_int(wstr::WStr::from_latin1(s), radix, strict);
  };
  EXPECT_EQ(parse("ff", 16, false), 255);
  EXPECT_EQ(parse("0xff", 0, false), 255);
  EXPECT_EQ(parse("12px", 10, false), 12);
  EXPECT_TRUE(std::isnan(parse("12px", 10, true)));
  EXPECT_TRUE(std::isnan(parse("7", 37, false)));
  EXPECT_TRUE(std::signbit(parse("-0", 10, false)));
}

TEST_F(Avm2Test, NumberToString) {
  // Plain notation is used from 1e-6 up to but not including 1e21, and the exponent form outside
  // that range, with a plus sign for large numbers. Negative zero loses its sign.
  const std::pair<double, const char*> cases[] = {
      {1e-300, "1e-300"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {0.000001, "0.000001"},
      {1e-7, "1e-7"},
      {5e-7, "5e-7"},
      {-0.0, "0"},
      {-kInf, "-Infinity"},
      {kNaN, "NaN"},
      {0.1, "0.1"},
      {-1.5, "-1.5"},
      {123456789012345680000.0, "123456789012345680000"},
      // The exponent form writes the shortest digits that read back as the
      // number, where scaling the mantissa in floating point fell short.
      {1e-10, "1e-10"},
      {-2e-10, "-2e-10"},
      {2.5e-10, "2.5e-10"},
      {1.2e25, "1.2e+25"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {5e-324, "5e-324"},
  };
  run([&](Context& cx, testing::TestRoot&) {
    for (const auto& [n, expected] : cases) EXPECT_EQ(Value(n).coerce_to_string(cx).value().display(), expected) << n;
    return 0;
  });
}

// Every d·10^k of the exponent range reads back as the same Number, in both
// signs: the text of a number is what JSON and every text round trip keep.
TEST_F(Avm2Test, NumbersInTheExponentFormReadBackAsThemselves) {
  run([&](Context& cx, testing::TestRoot&) {
    for (int k = -324; k <= 308; ++k) {
      // Exponents -6 to 20 are written in plain notation, so they aren't part of this test.
      if (k >= -6 && k < 21) continue;
      for (int d = 1; d <= 9; ++d) {
        const std::string literal = std::to_string(d) + "e" + std::to_string(k);
        double n = 0;
        std::from_chars(literal.data(), literal.data() + literal.size(), n);
        // from_chars leaves n at 0 when the literal is out of range, as with 2e308 or 1e-324, so
        // such literals are skipped here.
        if (n == 0 || std::isinf(n)) continue;
        for (const double signed_n : {n, -n}) {
          const std::string text = Value(signed_n).coerce_to_string(cx).value().display();
          double back = 0;
          const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
          // Checking the end pointer matters because from_chars stops quietly at the first
          // character it can't use; text with something left over would otherwise pass.
          EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
          EXPECT_EQ(back, signed_n) << literal << " gave " << text;
        }
        // Above the subnormals the shortest digits are the literal's own.
        if (k >= -307) {
          // Among the subnormals this wouldn't hold: 3e-324 rounds to the smallest subnormal,
          // whose text is "5e-324".
          EXPECT_EQ(Value(n).coerce_to_string(cx).value().display(),
                    std::to_string(d) + (k < 0 ? "e-" : "e+") + std::to_string(std::abs(k)));
        }
      }
    }
    return 0;
  });
}

TEST_F(Avm2Test, SmallIntegersAndKeywordsUseCommonStrings) {
  run([&](Context& cx, testing::TestRoot&) {
    // Compares identity, not content: the conversion must hand out the shared string and not a new
    // one that is equal. The double 0.0 has to reach the same string as an integer zero would.
    EXPECT_TRUE(AvmString::ptr_eq(Value(7).coerce_to_string(cx).value(), cx.common().ascii_char('7')));
    EXPECT_TRUE(AvmString::ptr_eq(Value(0.0).coerce_to_string(cx).value(), cx.common().ascii_char('0')));
    EXPECT_TRUE(AvmString::ptr_eq(Value().coerce_to_string(cx).value(), cx.common().str_undefined()));
    EXPECT_TRUE(AvmString::ptr_eq(Value(kNaN).coerce_to_string(cx).value(), cx.common().str_NaN()));
    return 0;
  });
}

TEST_F(Avm2Test, Int32AndUint32) {
  run([&](Context& cx, testing::TestRoot&) {
    // Conversion wraps modulo 2^32: 4294967296 becomes 0, -1 becomes 4294967295, and 2147483648 is
    // read as signed -2147483648. NaN and the infinities give 0. The string "-1" becomes a number
    // first and then wraps in the same way.
    EXPECT_EQ(Value(4294967296.0).coerce_to_i32(cx).value(), 0);
    EXPECT_EQ(Value(-1.0).coerce_to_u32(cx).value(), 4294967295u);
    EXPECT_EQ(Value(2147483648.0).coerce_to_i32(cx).value(), -2147483648);
    EXPECT_EQ(Value(kNaN).coerce_to_i32(cx).value(), 0);
    EXPECT_EQ(Value(kInf).coerce_to_u32(cx).value(), 0u);
    EXPECT_EQ(Value(-1).coerce_to_u32(cx).value(), 4294967295u);
    EXPECT_EQ(Value(str(cx, "-1")).coerce_to_u32(cx).value(), 4294967295u);
    return 0;
  });
}

TEST_F(Avm2Test, EqualityAndOrdering) {
  run([&](Context& cx, testing::TestRoot&) {
    // The comparison returns a Result because comparing an object may call its valueOf, which can
    // fail; value() unwraps it.
    auto eq = [&](Value a, Value b) { return a.loose_equals(b, cx).value(); };
    EXPECT_TRUE(eq(Value::null(), Value()));
    EXPECT_FALSE(eq(Value::null(), Value(0)));
    EXPECT_TRUE(eq(Value(str(cx, "1")), Value(1)));
    EXPECT_TRUE(eq(Value(true), Value(1)));
    EXPECT_FALSE(eq(Value(kNaN), Value(kNaN)));
    // An integer and a double are two ways to store a Number, so strict equality compares their
    // values. A number and a string stay different even when the text matches.
    EXPECT_TRUE(Value(1).strict_equals(Value(1.0)));
    EXPECT_FALSE(Value(1).strict_equals(Value(str(cx, "1"))));
    const std::u16string wide = u"ab";
    // One string is stored narrow and the other wide, so equality has to compare characters and
    // can't rely on the storage or on the pointer.
    EXPECT_TRUE(Value(str(cx, "ab")).strict_equals(Value(AvmString::new_wstr(cx.mc, wstr::WStr::from_wide(wide)))));
    // Two interned strings are the same object when equal.
    EXPECT_FALSE(Value(cx.intern("ab")).strict_equals(Value(cx.intern("ac"))));

    auto lt = [&](Value a, Value b) { return a.less_than(b, cx).value(); };
    // Two strings are compared as text, and '1' comes before '9'. As soon as one side is a number
    // both are compared as numbers, and 10 < 9 is false.
    EXPECT_EQ(lt(Value(str(cx, "10")), Value(str(cx, "9"))), true);
    EXPECT_EQ(lt(Value(10), Value(str(cx, "9"))), false);
    // With NaN on either side there is no order at all, which is why the result is an optional and
    // not simply false.
    EXPECT_EQ(lt(Value(kNaN), Value(1)), std::nullopt);
    EXPECT_EQ(lt(Value(1), Value(kNaN)), std::nullopt);
    return 0;
  });
}

TEST_F(Avm2Test, ArrayIndexTest) {
  EXPECT_EQ(Value(-0.0).as_u32_index(), 0u);
  // The largest index is 2^32 - 2. The next value, 4294967295, is no index, since an array's
  // length must still fit in 32 bits.
  EXPECT_EQ(Value(4294967294.0).as_u32_index(), 4294967294u);
  EXPECT_EQ(Value(4294967295.0).as_u32_index(), std::nullopt);
  EXPECT_EQ(Value(3.5).as_u32_index(), std::nullopt);
  EXPECT_EQ(Value(-1).as_u32_index(), std::nullopt);
  EXPECT_EQ(Value(kNaN).as_u32_index(), std::nullopt);
}

TEST(Avm2ValueDeathTest, ExpectOnNonNumberIsFatal) {
  // The boolean isn't converted to 1: this accessor demands that the value is a number already.
  OSTREL_EXPECT_FATAL(Value(true).expect_f64(), "Expected Number or Integer");
}

Result<Value> returns_five(Context&, Value, std::span<const Value>) { return Value(5); }
// Returns the object it was called on, so a conversion that hopes for a primitive gets an object
// back.
Result<Value> returns_receiver(Context&, Value receiver, std::span<const Value>) { return receiver; }
// A toString that writes into its own object while it runs.
Result<Value> mutating_to_string(Context& cx, Value receiver, std::span<const Value>) {
  ScriptObject::set_dynamic_property(cx.mc, receiver.as_object(), cx.intern("touched"), Value(true));
  return Value(cx.intern("changed"));
}

TEST_F(Avm2Test, ObjectsConvertThroughTheirMethods) {
  run([&](Context& cx, testing::TestRoot& root) {
    auto object_class = cx.avm2.class_defs().object;
    Object with_value_of = ScriptObject::make(cx.mc, object_class, std::nullopt);
    ScriptObject::set_dynamic_property(cx.mc, with_value_of, cx.intern("valueOf"),
                                       testing::native_function(cx, "valueOf", returns_five));
    // Keeps the object alive through the collection below. It is the first one kept, so the second
    // run finds it at index 0.
    root.keep.push_back(with_value_of);
    EXPECT_TRUE(Value(with_value_of).loose_equals(Value(str(cx, "5")), cx).value());
    EXPECT_EQ(Value(with_value_of).coerce_to_number(cx).value(), 5);

    Object stubborn = ScriptObject::make(cx.mc, object_class, std::nullopt);
    ScriptObject::set_dynamic_property(cx.mc, stubborn, cx.intern("valueOf"),
                                       testing::native_function(cx, "valueOf", returns_receiver));
    ScriptObject::set_dynamic_property(cx.mc, stubborn, cx.intern("toString"),
                                       testing::native_function(cx, "toString", returns_receiver));
    root.keep.push_back(stubborn);
    // Both methods return the object itself, so after trying them the conversion has no primitive
    // left and must fail with an error instead of looping.
    auto failed = Value(stubborn).coerce_to_string(cx);
    EXPECT_EQ(testing::message_of(failed.error()), "Error #1050: Cannot convert Object to primitive.");
    return 0;
  });
  collect();
  run([&](Context& cx, testing::TestRoot& root) {
    Object mutating = ScriptObject::make(cx.mc, cx.avm2.class_defs().object, std::nullopt);
    ScriptObject::set_dynamic_property(cx.mc, mutating, cx.intern("toString"),
                                       testing::native_function(cx, "toString", mutating_to_string));
    // The method adds a property to the object while that object is being converted, so the
    // conversion must allow writes to it during the call. The next check confirms that the write
    // took effect.
    EXPECT_EQ(Value(mutating).coerce_to_string(cx).value().display(), "changed");
    EXPECT_TRUE(Value(mutating).get_public_property(cx.intern("touched"), cx).value().as_bool());
    // The kept objects survived the collection.
    EXPECT_EQ(root.keep[0].coerce_to_number(cx).value(), 5);
    return 0;
  });
}

TEST_F(Avm2Test, Collectors) {
  const Value values[] = {Value(1.5), Value(kNaN), Value(1e12), Value(-1e12), Value(70000)};
  // Five values make two pairs, and the odd one is dropped. Twips are twentieths of a pixel: 1.5
  // becomes 30, NaN becomes 0, and 1e12 and -1e12 are clamped to the ends of the 32-bit range.
  const auto twips = collect_twips_pairs(values);
  ASSERT_EQ(twips.size(), 2u);
  EXPECT_EQ(twips[0], std::make_pair(30, 0));
  EXPECT_EQ(twips[1],
            std::make_pair(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()));
  // Indexes keep their low 16 bits and aren't clamped: 70000 - 65536 = 4464.
  EXPECT_EQ(collect_index_values(values, 10).back(), static_cast<std::uint16_t>(70000 & 0xFFFF));
  // Triangles: whole groups of six only, truncated, clamped, NaN as 0.
  const Value vertices[] = {Value(0.5), Value(0), Value(1), Value(1.99), Value(-1e12), Value(kNaN), Value(3), Value(4)};
  const auto triangles = collect_twips_triangles(vertices);
  ASSERT_EQ(triangles.size(), 1u);
  // The products are 0.5 * 20 = 10, 0, 20 and 1.99 * 20 = 39.8, cut to 39; then come the clamped
  // minimum and 0 for NaN. The last two of the eight vertices don't fill a triangle and are left
  // out.
  const std::array<std::int32_t, 6> expected{10, 0, 20, 39, std::numeric_limits<std::int32_t>::min(), 0};
  EXPECT_EQ(triangles[0], expected);
  // These values are stored as integers, not doubles, and must be scaled by 20 just the same.
  const Value integers[] = {Value(3), Value(-3), Value(0), Value(0), Value(0), Value(0)};
  EXPECT_EQ(collect_twips_triangles(integers)[0][0], 60);
  EXPECT_EQ(collect_twips_triangles(integers)[0][1], -60);
  // A boolean is not converted here; one among the coordinates is fatal.
  const Value not_a_number[] = {Value(true), Value(0), Value(0), Value(0), Value(0), Value(0)};
  OSTREL_EXPECT_FATAL(collect_twips_triangles(not_a_number), "Expected Number or Integer");
  run([&](Context& cx, testing::TestRoot&) {
    EXPECT_EQ(next_tab_stop_value(cx, std::nullopt).value(), 0);
    EXPECT_EQ(next_tab_stop_value(cx, Value(2.5)).value(), 2);
    // Infinity ends at the lowest 32-bit integer, not at the highest as the clamped twips do.
    EXPECT_EQ(next_tab_stop_value(cx, Value(kInf)).value(), std::numeric_limits<std::int32_t>::min());
    // The list holds five values, so index 7 is past its end, and the error message names both the
    // index and the size.
    auto out_of_range = next_matrix3d_value(cx, values, 7);
    EXPECT_EQ(testing::message_of(out_of_range.error()), "Error #1125: The index 7 is out of range 5.");
    return 0;
  });
}

}  // namespace
}  // namespace kestrune::avm2
