/*
 * Checks clock expressions by three routes: evaluated from structures built by hand, evaluated
 * from formula text, and produced from text by Expression::parse. The times come from the helper
 * at, and evaluate gives a float in which an unreadable part falls back to a fixed value instead
 * of failing. The later tests take the number conversions, the float reader and the white space
 * helpers on their own.
 */
#include "morvath/metadata/expression.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "morvath/metadata/text_values.hpp"

namespace morvath::metadata {
namespace {

// Splits a 24-hour time into an hour from 0 to 11 and a flag for the second half of the day. 14
// gives hour 2 with flag 1. Noon and midnight both give hour 0 and differ only in the flag.
ClockTime at(std::uint32_t hour24, std::uint32_t minute, std::uint32_t second = 0) {
  return ClockTime{hour24 % 12, minute, second, hour24 >= 12 ? 1u : 0u};
}

Expression field(const char* name) { return TimeField{name}; }

TEST(TimeFieldTest, ReadsTheClockTime) {
  struct Case {
    ClockTime time;
    float hour, minute, second, ampm;
  };
  for (const Case& c :
       {Case{at(14, 7, 9), 2, 7, 9, 1}, Case{at(0, 0, 0), 0, 0, 0, 0}, Case{at(12, 0, 0), 0, 0, 0, 1}}) {
    EXPECT_EQ(field("hour").evaluate(c.time), c.hour);
    EXPECT_EQ(field("minute").evaluate(c.time), c.minute);
    EXPECT_EQ(field("second").evaluate(c.time), c.second);
    EXPECT_EQ(field("ampm").evaluate(c.time), c.ampm);
  }
  // A field name can be unknown without an error: it is found out only on evaluation, where it
  // counts as 0.
  EXPECT_EQ(field("day").evaluate(at(14, 7, 9)), 0.0f);
}

TEST(ExpressionTest, StructuredForms) {
  EXPECT_EQ(Expression(Multiply{ExpressionBox(field("minute")), 6.0f}).evaluate(at(0, 45)), 270.0f);
  EXPECT_EQ(Expression(Modulo{ExpressionBox(field("minute")), 10}).evaluate(at(0, 47)), 7.0f);
  // The quotient stays whole: 47 / 10 gives 4, not 4.7.
  EXPECT_EQ(Expression(Divide{ExpressionBox(field("minute")), 10}).evaluate(at(0, 47)), 4.0f);
  EXPECT_EQ(Expression(Add{ExpressionBox(field("hour")), ExpressionBox(field("minute"))}).evaluate(at(3, 15)), 18.0f);
  // A negative operand converts to 0 before the whole-number division.
  Expression negative = Multiply{ExpressionBox(field("minute")), -1.0f};
  EXPECT_EQ(Expression(Divide{ExpressionBox(negative), 2}).evaluate(at(0, 30)), 0.0f);
  EXPECT_EQ(Expression(Modulo{ExpressionBox(negative), 7}).evaluate(at(0, 30)), 0.0f);
  // The formula gives 3 * 30 + 15 = 105, and halving that as a whole number drops the .5 of 52.5.
  EXPECT_EQ(Expression(Divide{ExpressionBox(Formula{"hour * 30 + minute"}), 2}).evaluate(at(3, 15)), 52.0f);
}

TEST(ExpressionTest, DivisionByZeroGivesZero) {
  EXPECT_EQ(Expression(Divide{ExpressionBox(field("minute")), 0}).evaluate(at(0, 47)), 0.0f);
  EXPECT_EQ(Expression(Modulo{ExpressionBox(field("minute")), 0}).evaluate(at(0, 47)), 0.0f);
  EXPECT_EQ(Expression(Formula{"minute / 0"}).evaluate(at(0, 47)), 0.0f);
  EXPECT_EQ(Expression(Formula{"minute % 0.5"}).evaluate(at(0, 47)), 0.0f);  // 0.5 truncates to 0
}

TEST(FormulaTest, WorkedValues) {
  struct Case {
    const char* formula;
    ClockTime time;
    float expected;
  };
  // Field names are replaced by their values before the text is read, which is why "hours" turns
  // into "3s". Products and sums keep fractions, as in 90 + 7.5 = 97.5, while division works on
  // whole numbers, so 7 / 2 gives 3. Spaces around the operator are not needed here.
  const Case cases[] = {
      {"hour * 30 + minute * 0.5", at(3, 15), 97.5f},
      {"hour * 30 + 15", at(3, 0), 105.0f},
      {"minute + 1", at(3, 0), 0.0f},  // a sum without a product reads as one number
      {"second*6", at(0, 0, 10), 60.0f},
      {"minute/2", at(0, 7), 3.0f},
      {"minute / x", at(0, 7), 7.0f},    // an unreadable divisor counts as 1
      {"x / 2", at(0, 7), 0.0f},         // an unreadable dividend counts as 0
      {"hour * 2 * 3", at(3, 0), 0.0f},  // three factors: read as one number
      {"minute % 10", at(0, 47), 7.0f},
      {"hours", at(3, 0), 0.0f},  // "3s"
      {" 42 ", at(3, 0), 42.0f},
      {"minute * x", at(0, 7), 7.0f},  // an unreadable second factor counts as 1
      {"x * 2 + 4", at(0, 7), 4.0f},
      {"hour * 2 * 3 + 1", at(3, 0), 1.0f},  // a term of three factors adds nothing
      {"a / b / c", at(0, 0), 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Expression(Formula{c.formula}).evaluate(c.time), c.expected) << c.formula;
  }
}

TEST(ExpressionParseTest, Forms) {
  struct Case {
    const char* text;
    Expression expected;
  };
  // An operator becomes a structure only with spaces around it and a readable number on its right;
  // other text is kept whole as a Formula. A trailing division takes everything to its left, so
  // "hour * 30 + minute / 2" at 3:15 is 105 / 2 = 52, not 90 plus half of 15. Divisors must fit 32
  // unsigned bits, which rules out -2 and 4294967296 but lets 0 through.
  const Case cases[] = {
      {"  minute ", field("minute")},
      {"minute * 6", Multiply{ExpressionBox(field("minute")), 6.0f}},
      {"minute*6", Formula{"minute*6"}},
      {"hour * 30 + minute * 0.5", Formula{"hour * 30 + minute * 0.5"}},
      {"hour * 30 + minute / 2", Divide{ExpressionBox(Formula{"hour * 30 + minute"}), 2}},
      {"minute / 0", Divide{ExpressionBox(field("minute")), 0}},
      {"minute / -2", Formula{"minute / -2"}},
      {"minute / +2", Divide{ExpressionBox(field("minute")), 2}},
      {"minute / 4294967296", Formula{"minute / 4294967296"}},
      {"second % 10", Modulo{ExpressionBox(field("second")), 10}},
      {"minute * 2 / 3 % 4",
       Modulo{ExpressionBox(Divide{ExpressionBox(Multiply{ExpressionBox(field("minute")), 2.0f}), 3}), 4}},
      {"minute / 2 / 3", Formula{"minute / 2 / 3"}},
      {"minute * x", Formula{"minute * x"}},
      {"minute * 1e1", Multiply{ExpressionBox(field("minute")), 10.0f}},
  };
  for (const Case& c : cases) {
    // The comparison is by structure, not by value: "minute*6" and "minute * 6" evaluate alike but
    // must parse to different forms.
    EXPECT_EQ(Expression::parse(c.text), c.expected) << c.text << " gave " << Expression::parse(c.text).debug_text();
  }
}

TEST(ExpressionTest, CopiesAreDeep) {
  Expression original = Divide{ExpressionBox(Multiply{ExpressionBox(field("minute")), 6.0f}), 2};
  Expression copy = original;
  // Replacing the original must leave the nested operands of the copy alone, which would fail if
  // the boxes shared them.
  original = field("hour");
  EXPECT_EQ(copy.debug_text(), "Divide(Multiply(TimeField(\"minute\"), 6.0), 2)");
  EXPECT_EQ(copy.evaluate(at(0, 10)), 30.0f);
}

TEST(SaturatingTest, Conversions) {
  struct Case {
    float value;
    std::uint32_t expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // 4294967040 is the largest float below 2 to the power 32. The next float is that power itself,
  // which no longer fits and is held at 4294967295. C++ leaves such out-of-range casts undefined,
  // as it does for NaN, so these inputs need results of their own.
  for (const Case& c : {Case{3.7f, 3}, Case{-0.5f, 0}, Case{-100.0f, 0}, Case{nan, 0}, Case{4294967040.0f, 4294967040u},
                        Case{4294967296.0f, 4294967295u}, Case{inf, 4294967295u}, Case{-inf, 0}, Case{0.999f, 0}}) {
    EXPECT_EQ(saturating_u32(c.value), c.expected) << c.value;
  }
  EXPECT_EQ(saturating_i32(nan), 0);
  EXPECT_EQ(saturating_i32(-2.7f), -2);
  EXPECT_EQ(saturating_i32(3e9f), 2147483647);
  // The lowest int is written as a subtraction because 2147483648 alone does not fit an int.
  EXPECT_EQ(saturating_i32(-3e9f), -2147483647 - 1);
}

TEST(ReadFloatTest, Syntax) {
  EXPECT_EQ(read_float("6"), 6.0f);
  EXPECT_EQ(read_float("+1.5"), 1.5f);
  EXPECT_EQ(read_float("-.5"), -0.5f);
  EXPECT_EQ(read_float("1."), 1.0f);
  EXPECT_EQ(read_float("2e3"), 2000.0f);
  EXPECT_EQ(read_float("-Infinity"), -std::numeric_limits<float>::infinity());
  // A number too large for a float reads as infinity and is not refused.
  EXPECT_EQ(read_float("1e50"), std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(*read_float("NaN")));
  // The whole text has to be the number. Spaces are not skipped, so a caller that allows them must
  // trim first.
  for (const char* bad : {"", " 1", "1 ", "1e", "0x10", ".", "+-1", "1,5", "nan(1)", "e5"}) {
    EXPECT_FALSE(read_float(bad).has_value()) << bad;
  }
}

TEST(TrimTest, UnicodeWhiteSpace) {
  EXPECT_EQ(trim("\t a b \n"), "a b");
  EXPECT_EQ(trim("\xC2\xA0x\xE3\x80\x80"), "x");  // no-break space, ideographic space
  EXPECT_EQ(trim("\xC3\xA9"), "\xC3\xA9");        // é is not a space
  // The views point into the literal, which outlives them. Runs of mixed white space, here
  // including a three-byte em space, make one gap and no empty parts.
  EXPECT_EQ(split_whitespace(" a\tb \xE2\x80\x83 c "), (std::vector<std::string_view>{"a", "b", "c"}));
}

}  // namespace
}  // namespace morvath::metadata
