/*
 * Pins the conversions between doubles and script text in both directions. Formatting is checked
 * against exact strings, and parsing against values that depend on the SWF version passed in. The
 * lenient and strict prefix parser and the whole-text integer parser have their own cases. The
 * tests share no mutable state and can run in any order.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/avm1/number.hpp"

namespace kestrune::avm1 {
namespace number_test {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct TextCase {
  double value;
  const char* text;
};

TEST(NumberText, FifteenDigitsWithCarryGuard) {
  // The form is chosen before rounding can carry: 999999999999999.9 stays positional and grows to
  // 16 digits, while 1e15 itself takes an exponent. At the small end, 0.00001 is still positional
  // and 0.000001 is not.
  const TextCase cases[] = {
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},
      {100 * 1.1, "110"},
      {1e15, "1e+15"},
      {9007199254740992.0, "9.00719925474099e+15"},
      {1.2345678901234568e20, "1.23456789012346e+20"},
      {1e21, "1e+21"},
      {1.7976931348623157e308, "1.79769313486231e+308"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.2345678901234568e-5, "0.0000123456789012346"},
      {5e-324, "4.94065645841247e-324"},
      {999999999999999.9, "1000000000000000"},
      {100000000000000.5, "100000000000001"},
      {4294967296.0, "4294967296"},
      {-0.5, "-0.5"},
      {-1.5e-7, "-1.5e-7"},
      // Mantissas of the exponent form that scaling in floating point would
      // land just below: the digit-by-digit rounding keeps them whole.
      {1e-10, "1e-10"},
      {-2e-10, "-2e-10"},
      {2.5e-10, "2.5e-10"},
      {1.2e25, "1.2e+25"},
      {1e-300, "1e-300"},
      {-9.999999999999998e19, "-1e+20"},
      {-9.999999999999997e-7, "-1e-6"},
      {-2147483648.0, "-2147483648"},
      {0.0, "0"},
      {-0.0, "0"},
      {kNaN, "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.text;
}

TEST(NumberText, ScaleMultipliesByEachSquaredPower) {
  // 10^3 is 10 × 100, applied one after the other.
  EXPECT_EQ(scale_by_power_of_ten(1.5, 3), 1.5 * 10 * 100);
  // The comparison is exact, so the order of divisions matters: each one rounds, and a single
  // division by 1000 may differ in the last bit.
  EXPECT_EQ(scale_by_power_of_ten(1.5, -3), 1.5 / 10 / 100);
  EXPECT_EQ(scale_by_power_of_ten(7, 0), 7);
}

struct ParseCase {
  const char* text;
  std::uint8_t version;
  double expected;
};

wstr::WStr w(const char* s) { return wstr::WStr::from_latin1(s); }

TEST(StringToNumber, ByVersion) {
  // From version 6, hex keeps the low 32 bits as signed, so 0xFFFFFFFF gives -1 and 0x100000000
  // gives 0. "019" is decimal because 9 is no octal digit. Version 5 reads neither prefix, and
  // version 4 yields 0 where 5 yields NaN.
  const ParseCase cases[] = {
      {"0x1A", 6, 26},  {"0X1a", 6, 26},   {"0x-1A", 6, -26}, {"-0x1A", 6, kNaN},    {"010", 6, 8},
      {"-010", 6, -8},  {"019", 6, 19},    {"0", 6, 0},       {"0xFFFFFFFF", 6, -1}, {"0x100000000", 6, 0},
      {"0x", 6, kNaN},  {"0x1A", 5, kNaN}, {"010", 5, 10},    {" 12", 5, 12},        {"12 ", 5, kNaN},
      {"", 5, kNaN},    {".", 5, 0},       {"1e", 5, 1},      {"e5", 5, kNaN},       {"+5", 5, 5},
      {"12abc", 4, 12}, {"abc", 4, 0},     {"0x1A", 4, 0},    {"1.5e3", 7, 1500},
  };
  for (const auto& c : cases) {
    const double got = string_to_f64(w(c.text), c.version);
    // NaN compares unequal even to itself, so EXPECT_EQ would fail on a correct result.
    if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(got)) << c.text << " in " << int(c.version) << " gave " << got;
    else EXPECT_EQ(got, c.expected) << c.text << " in " << int(c.version);
  }
}

// 0.0 == -0.0 holds, so only the sign bit tells them apart.
TEST(StringToNumber, SignedZeros) {
  // "-0" is an octal whole number from SWF 6 (positive zero); "-." is −0 in 5.
  EXPECT_FALSE(std::signbit(string_to_f64(w("-0"), 6)));
  EXPECT_TRUE(std::signbit(string_to_f64(w("-."), 5)));
}

TEST(ParseFloatPrefix, LenientTakesThePrefix) {
  // The second point is skipped and its digits still count, giving 1.23; strict mode below rejects
  // the same text.
  EXPECT_DOUBLE_EQ(parse_float_prefix(w("1.2.3"), false), 1.23);
  EXPECT_EQ(parse_float_prefix(w("3.5e2x"), false), 350);
  EXPECT_EQ(parse_float_prefix(w("12px"), false), 12);
  EXPECT_TRUE(std::isnan(parse_float_prefix(w("-"), false)));
  EXPECT_TRUE(std::isnan(parse_float_prefix(w("1.2.3"), true)));
}

TEST(ParseI32Radix, StrictWholeText) {
  EXPECT_FALSE(parse_i32_radix(w("2147483648"), 10));
  // 2147483648 does not fit an int, hence the minimum written as a subtraction.
  EXPECT_EQ(parse_i32_radix(w("-2147483648"), 10), -2147483647 - 1);
  EXPECT_FALSE(parse_i32_radix(w("+"), 10));
  EXPECT_FALSE(parse_i32_radix(w(""), 10));
  EXPECT_FALSE(parse_i32_radix(w(" 1"), 10));
  EXPECT_EQ(parse_i32_radix(w("+12"), 10), 12);
}

}  // namespace
}  // namespace kestrune::avm1
