/*
 * Checks that the try macro unwraps a successful result and returns a failed one from the
 * enclosing function with its error intact.
 */
#include "base/result.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ParseError {
  std::string message;
};

base::Result<int, ParseError> digit(char c) {
  if (c < '0' || c > '9') return std::unexpected(ParseError{std::string("not a digit: ") + c});
  return c - '0';
}

base::Result<int, ParseError> two_digits(const char* text) {
  int high = OSTREL_TRY(digit(text[0]));
  // For "4x", high is 4, then this line returns the error for x before the sum.
  int low = OSTREL_TRY(digit(text[1]));
  return high * 10 + low;
}

TEST(Result, TryUnwrapsValuesAndPassesErrorsOn) {
  EXPECT_EQ(two_digits("42").value(), 42);
  auto failed = two_digits("4x");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "not a digit: x");
}

}  // namespace
