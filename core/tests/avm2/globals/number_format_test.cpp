// Number formatting and the Math computations, as pure functions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/avm2/globals/math.hpp"
#include "core/avm2/globals/number.hpp"

namespace kestrune::avm2 {
namespace {

using number_format::Mode;

// Checks number formatting and the Math computations by calling them directly, without a running
// virtual machine. The first tests cover which digit counts a mode accepts, the text each mode
// yields and the conversion to a radix; the last covers rounding, powers, ordering and random
// scaling. The tests share no state and need no order. Digit counts are unsigned, so a count of -1
// arrives as 4294967295 and has to be refused by the upper bound.
TEST(NumberFormat, DigitRangesPerMode) {
  EXPECT_TRUE(number_format::digits_in_range(20, Mode::Fixed));
  EXPECT_FALSE(number_format::digits_in_range(21, Mode::Fixed));
  EXPECT_TRUE(number_format::digits_in_range(0, Mode::Exponential));
  EXPECT_FALSE(number_format::digits_in_range(21, Mode::Exponential));
  EXPECT_FALSE(number_format::digits_in_range(0, Mode::Precision));
  EXPECT_TRUE(number_format::digits_in_range(21, Mode::Precision));
  EXPECT_FALSE(number_format::digits_in_range(22, Mode::Precision));
  EXPECT_FALSE(number_format::digits_in_range(static_cast<std::uint32_t>(-1), Mode::Fixed));
}

TEST(NumberFormat, ExactDigitsInEachMode) {
  struct Case {
    double value;
    std::uint32_t digits;
    Mode mode;
    std::string text;
  };
  // Fixed mode works from the double that is stored, not the decimal typed here: 1.005 is held
  // slightly below 1.005, so two digits give 1.00. Precision mode cuts towards minus infinity,
  // which is why 123.456 at four digits gives 123.4 but -123.456 gives -123.5.
  const Case cases[] = {
      {0, 0, Mode::Exponential, "1e-15"},
      {-0.0, 3, Mode::Exponential, "0.000e-16"},
      {1.5, 1, Mode::Exponential, "1.5"},
      {12345, 2, Mode::Exponential, "1.23e+4"},
      {0.00015, 1, Mode::Exponential, "1.5e-4"},
      {1e100, 0, Mode::Exponential, "1e+100"},
      {-0.0, 2, Mode::Fixed, "0.00"},
      {1e21, 2, Mode::Fixed, "1000000000000000000000.00"},
      {1.005, 2, Mode::Fixed, "1.00"},
      {0.1, 20, Mode::Fixed, "0.10000000000000000555"},
      {123.456, 4, Mode::Precision, "123.4"},
      {-123.456, 4, Mode::Precision, "-123.5"},
      {123.456, 2, Mode::Precision, "1.2e+2"},
      {0, 1, Mode::Precision, "0e+1"},
      {0, 2, Mode::Precision, "0"},
      {1.5, 5, Mode::Precision, "1.5"},
      {1e-7, 3, Mode::Precision, "0.0000001"},
      // The cut keeps the number's own digits: scaled in floating point they
      // came out blurred (3.2999999999999994e+6) or a unit low (1.1e+25).
      {3300000, 2, Mode::Precision, "3.3e+6"},
      {12000000, 3, Mode::Precision, "1.2e+7"},
      {-1.5e16, 2, Mode::Precision, "-1.5e+16"},
      {1.2e25, 2, Mode::Precision, "1.2e+25"},
      {-99.5, 2, Mode::Precision, "-100"},
      // Where 10^(p - e - 1) is not a finite double the cut is made on the
      // exact digits instead of giving "NaN".
      {5e-324, 2, Mode::Precision, "0." + std::string(323, '0') + "5"},
      {1e-300, 21, Mode::Precision, "0." + std::string(299, '0') + "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(number_format::format(c.value, c.digits, c.mode), c.text) << c.value << " " << c.digits;
}

TEST(NumberFormat, RadixTextKeepsTheIntegerPart) {
  EXPECT_EQ(number_format::radix_text(255, 16), "ff");
  EXPECT_EQ(number_format::radix_text(-255, 16), "-ff");
  EXPECT_EQ(number_format::radix_text(10.5, 2), "1010");
  EXPECT_EQ(number_format::radix_text(0.75, 2), "0");
  EXPECT_EQ(number_format::radix_text(-0.0, 2), "-0");
  // The sign survives even when the integer part is zero, so a small negative fraction gives "-0"
  // and not "0".
  EXPECT_EQ(number_format::radix_text(-0.25, 36), "-0");
  EXPECT_EQ(number_format::radix_text(35, 36), "z");
}

TEST(MathComputations, RoundPowAndTheTotalOrder) {
  // These results match floor(x + 0.5): -0.5 gives a positive zero and -1.5 gives -1. For
  // 0.49999999999999994 the sum itself rounds up to 1.0 as a double, hence 1.
  EXPECT_FALSE(std::signbit(globals::math::round(-0.5)));
  EXPECT_EQ(globals::math::round(-1.5), -1);
  EXPECT_EQ(globals::math::round(0.49999999999999994), 1);
  const double inf = std::numeric_limits<double>::infinity();
  // ECMAScript differs from C here: std::pow returns 1 for both of these calls.
  EXPECT_TRUE(std::isnan(globals::math::pow(1, inf)));
  EXPECT_TRUE(std::isnan(globals::math::pow(-1, -inf)));
  EXPECT_EQ(globals::math::pow(std::nan(""), 0), 1);
  for (double y : {-2.0, -2.5, -1.0, -3.0}) {
    const double r = globals::math::pow(-inf, y);
    EXPECT_EQ(r, 0) << y;
    // Negative zero compares equal to 0, so the sign needs its own check. C's pow would give
    // positive zero for -2.0 and -2.5.
    EXPECT_TRUE(std::signbit(r)) << y;
  }
  EXPECT_FALSE(std::signbit(globals::math::pow(-inf, -0.5)));
  EXPECT_TRUE(globals::math::total_less(-0.0, 0.0));
  EXPECT_FALSE(globals::math::total_less(0.0, -0.0));
  EXPECT_TRUE(globals::math::total_less(-inf, -1e308));
  EXPECT_TRUE(globals::math::total_less(-2, -1));
  EXPECT_EQ(globals::math::random_from(0), 0);
  EXPECT_LT(globals::math::random_from(0x7FFF'FFFF), 1);
}

}  // namespace
}  // namespace kestrune::avm2
