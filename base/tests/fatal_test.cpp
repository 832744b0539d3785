/*
 * Death tests: each statement must end its process with a given message, matched as literal text.
 */
#include "base/fatal.hpp"

#include "base/testing/fatal.hpp"

namespace {

TEST(FatalDeathTest, EndsTheProcessWithTheMessage) {
  OSTREL_EXPECT_FATAL(base::fatal("arena already borrowed"), "arena already borrowed");
}

TEST(FatalDeathTest, UnreachableHasItsOwnMessage) {
  OSTREL_EXPECT_FATAL(OSTREL_UNREACHABLE(), "internal error: entered unreachable code");
}

TEST(FatalDeathTest, HelperMatchesTheMessageLiterally) {
  // Regex metacharacters in a message must not change what is matched.
  OSTREL_EXPECT_FATAL(base::fatal("Transform stack underflow (x+y)"), "Transform stack underflow (x+y)");
  // Unescaped, a.b(c) would match "axbc" but not its own text, since the parentheses would form a
  // group.
  EXPECT_EQ(base::testing::literal_regex("a.b(c)"), "a\\.b\\(c\\)");
}

}  // namespace
