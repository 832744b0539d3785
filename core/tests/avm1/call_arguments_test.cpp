// CallArguments keeps up to eight values inline and the rest in a block of
// its own: values must survive every move between the two, and copies must
// not share the block.
#include <gtest/gtest.h>

#include <vector>

#include "core/avm1/activation.hpp"

namespace kestrune::avm1 {
namespace {

void fill(CallArguments& args, std::size_t n, double first) {
  args.resize(n);
  for (std::size_t i = 0; i < n; ++i) args[i] = Value(first + static_cast<double>(i));
}

// The numbers held, undefined ones as -1.
std::vector<double> numbers(const CallArguments& args) {
  std::vector<double> out;
  for (const Value& v : args) out.push_back(v.is_number() ? v.as_number_unchecked() : -1);
  return out;
}

TEST(CallArguments, ResizingKeepsTheValuesWhereverTheyAreKept) {
  struct Case {
    std::size_t from;
    std::size_t to;
  };
  // Inline to inline, inline to the block, within the block (growing past
  // its room and not), the block back to inline, and to nothing.
  for (const Case c : {Case{3, 5}, Case{5, 3}, Case{6, 12}, Case{12, 10}, Case{10, 20}, Case{20, 11}, Case{12, 4},
                       Case{9, 0}, Case{0, 9}}) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
    CallArguments args;
    fill(args, c.from, 100);
    args.resize(c.to);
    std::vector<double> expected;
    for (std::size_t i = 0; i < c.to; ++i) expected.push_back(i < c.from ? 100 + static_cast<double>(i) : -1);
    EXPECT_EQ(numbers(args), expected);
  }
}

TEST(CallArguments, ABlockUsedBeforeAndLeftKeepsNoStaleValues) {
  // Grown past the inline room, shrunk back and written, then grown again
  // within the block's room: the block holds the values written since, and
  // the slots past them are undefined, not what the block held before.
  CallArguments args;
  fill(args, 12, 1);
  args.resize(2);
  args[0] = Value(30.0);
  args[1] = Value(31.0);
  args.resize(10);
  EXPECT_EQ(numbers(args), (std::vector<double>{30, 31, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST(CallArguments, CopiesOwnTheirValues) {
  for (const std::size_t n : {std::size_t{4}, std::size_t{15}}) {
    SCOPED_TRACE(n);
    CallArguments args;
    fill(args, n, 0);
    CallArguments copy(args);
    CallArguments assigned;
    fill(assigned, 20, 50);
    assigned = args;
    args[0] = Value(-7.0);
    for (const CallArguments* other : {&copy, &assigned}) {
      ASSERT_EQ(other->size(), n);
      EXPECT_EQ((*other)[0].as_number_unchecked(), 0);
      EXPECT_EQ((*other)[n - 1].as_number_unchecked(), static_cast<double>(n - 1));
    }
  }
}

}  // namespace
}  // namespace kestrune::avm1
