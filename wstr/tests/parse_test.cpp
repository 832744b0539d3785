/*
 * Checks how text becomes numbers. A table of cases drives the floating-point parser, and plain
 * tests cover the integer parsers, one of which wraps on overflow while the unsigned ones report
 * it. Malformed text comes back as an error value that the caller can inspect, but a radix outside
 * 2 to 36 is a fatal error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/testing/fatal.hpp"
#include "strings.hpp"

namespace wstr {
namespace {

using testing::N;
using testing::W;

struct FloatCase {
  WStr text;
  double value;  // ignored when the parse fails
  bool ok;
};

class ParseF64Test : public ::testing::TestWithParam<FloatCase> {};

TEST_P(ParseF64Test, ParsesTheDecimalForm) {
  const FloatCase& c = GetParam();
  auto result = c.text.parse_f64();
  // Must be an ASSERT: it leaves the test on a mismatch, so the code below never reads a value or
  // an error that is not there.
  ASSERT_EQ(result.has_value(), c.ok) << c.text.debug();
  if (!c.ok) {
    EXPECT_EQ(result.error().message(), "invalid float literal");
    return;
  }
  // NaN is unequal to itself, so EXPECT_EQ could not confirm it. The sign of a NaN is not checked.
  if (std::isnan(c.value)) {
    EXPECT_TRUE(std::isnan(*result)) << c.text.debug();
  } else {
    EXPECT_EQ(*result, c.value) << c.text.debug();
    // -0.0 == 0.0 holds, so the sign bit is what tells the results of "-0" and "-1e-400" from a
    // positive zero.
    EXPECT_EQ(std::signbit(*result), std::signbit(c.value)) << c.text.debug();
  }
}

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Range is judged by the whole value, not by the exponent: 0.00001e310 is 1e305 and stays finite,
// while 0e999999999999 is still zero. Overflow gives infinity and underflow a signed zero, both as
// successes. 9007199254740993 is 2^53 + 1, halfway between two doubles. The special names are
// case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseF64Test,
    ::testing::Values(
        FloatCase{N("NaN"), nan, true}, FloatCase{N("-NaN"), nan, true}, FloatCase{N("inf"), inf, true},
        FloatCase{N("-inf"), -inf, true}, FloatCase{N("+inf"), inf, true}, FloatCase{N("1e400"), inf, true},
        FloatCase{N("-1e400"), -inf, true}, FloatCase{N("1e-400"), 0.0, true}, FloatCase{N("-1e-400"), -0.0, true},
        FloatCase{N("0e999999999999"), 0.0, true}, FloatCase{N("0.000001e-320"), 0.0, true},
        FloatCase{N("1e99999999999999999999"), inf, true}, FloatCase{N("-1e-99999999999999999999"), -0.0, true},
        FloatCase{N("0.00001e310"), 1e305, true}, FloatCase{N("123456789e-330"), 123456789e-330, true},  // subnormal
        FloatCase{N(".5"), 0.5, true}, FloatCase{N("5."), 5.0, true}, FloatCase{N("+7"), 7.0, true},
        FloatCase{N("-0"), -0.0, true}, FloatCase{N("1E3"), 1000.0, true}, FloatCase{N("2.5e-3"), 0.0025, true},
        FloatCase{N("1e+2"), 100.0, true}, FloatCase{W(u"12.25"), 12.25, true},
        FloatCase{N("0.1"), 0.1, true},                              // nearest double
        FloatCase{N("9007199254740993"), 9007199254740992.0, true},  // tie to even
        FloatCase{N("1e"), 0, false}, FloatCase{N("Infinity"), 0, false}, FloatCase{N("nan"), 0, false},
        FloatCase{N("INF"), 0, false}, FloatCase{N(" 1"), 0, false}, FloatCase{N("1 "), 0, false},
        FloatCase{N("0x10"), 0, false}, FloatCase{N(""), 0, false}, FloatCase{N("-"), 0, false},
        FloatCase{N("."), 0, false}, FloatCase{N("1.2.3"), 0, false}, FloatCase{N("+-1"), 0, false},
        FloatCase{N("1e+"), 0, false}, FloatCase{N("1e5.5"), 0, false}, FloatCase{N("e5"), 0, false},
        FloatCase{N("1-"), 0, false}, FloatCase{W(u"\uFF11"), 0, false}, FloatCase{N("+NaNx"), 0, false}));

// The result is the value modulo 2^32 read as signed: 4294967297 is 2^32 + 1 and gives 1, and
// 2147483648 lands on the minimum. The twenty-digit case also exceeds 64 bits, so wrapping has to
// hold however long the input is.
TEST(ParseI32WrappingTest, WrapsModuloTwoToTheThirtySecond) {
  EXPECT_EQ(parse_i32_wrapping(N("4294967297"), 10), 1);
  EXPECT_EQ(parse_i32_wrapping(N("-2147483648"), 10), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(parse_i32_wrapping(N("2147483648"), 10), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(parse_i32_wrapping(N("-1"), 10), -1);
  EXPECT_EQ(parse_i32_wrapping(N("+42"), 10), 42);
  EXPECT_EQ(parse_i32_wrapping(N("ff"), 16), 255);
  EXPECT_EQ(parse_i32_wrapping(N("FF"), 16), 255);
  EXPECT_EQ(parse_i32_wrapping(W(u"zz"), 36), 35 * 36 + 35);
  EXPECT_EQ(parse_i32_wrapping(N("99999999999999999999"), 10), 1661992959);
  for (WStr bad : {N("+"), N("-"), N(""), N("12a"), N(" 1"), N("2"), W(u"1\u0661")}) {
    // "2" is a valid digit in radix 10, so it is parsed in radix 2, where it is out of range.
    auto r = parse_i32_wrapping(bad, bad == N("2") ? 2 : 10);
    ASSERT_FALSE(r.has_value()) << bad.debug();
    EXPECT_EQ(r.error().message(), "failed to parse integer");
  }
}

TEST(ParseUnsignedTest, DetectsOverflow) {
  EXPECT_EQ(parse_u32_radix(N("4294967295"), 10), 4294967295u);
  // One above the 32-bit maximum is an error here, where parse_i32_wrapping would return 0.
  EXPECT_FALSE(parse_u32_radix(N("4294967296"), 10).has_value());
  EXPECT_EQ(parse_u32_radix(N("+7"), 10), 7u);
  // A minus sign is refused even for zero, while a plus sign is accepted.
  EXPECT_FALSE(parse_u32_radix(N("-0"), 10).has_value());
  EXPECT_FALSE(parse_u32_radix(N(""), 10).has_value());
  EXPECT_FALSE(parse_u32_radix(N("+"), 10).has_value());
  EXPECT_EQ(parse_u32_radix(N("777"), 8), 511u);
  EXPECT_EQ(parse_usize_radix(N("18446744073709551615"), 10), 18446744073709551615ull);
  EXPECT_FALSE(parse_usize_radix(N("18446744073709551616"), 10).has_value());
  EXPECT_EQ(parse_usize_radix(N("ffffffffffffffff"), 16), 18446744073709551615ull);
  // g would stand for 16, the first digit value that radix 16 does not have.
  EXPECT_FALSE(parse_usize_radix(N("1g"), 16).has_value());
}

TEST(ParseDeathTest, RadixOutsideTwoToThirtySixIsFatal) {
  // 37 lies just above the accepted range and 1 just below it.
  OSTREL_EXPECT_FATAL((void)parse_i32_wrapping(N("1"), 37), "from_str_radix: radix must be between 2 and 36, got 37");
  OSTREL_EXPECT_FATAL((void)parse_u32_radix(N("1"), 1), "from_str_radix: radix must be between 2 and 36, got 1");
  OSTREL_EXPECT_FATAL((void)parse_usize_radix(N("1"), 0), "from_str_radix: radix must be between 2 and 36, got 0");
}

}  // namespace
}  // namespace wstr
