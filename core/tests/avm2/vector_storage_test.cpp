// The element list of a Vector and the index arithmetic of its natives.
#include "core/avm2/vector_storage.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace kestrune::avm2 {
namespace vector_storage_test {

// "3 [1 2 0]": the length and the elements (ints; null as "n").
std::string describe(const VectorStorage& s) {
  // The length comes from length() and the list from elements(), so a storage whose two views
  // disagree shows up in the text.
  std::string out = std::to_string(s.length()) + " [";
  for (std::size_t i = 0; i < s.elements().size(); ++i) {
    const Value& v = s.elements()[i];
    out += (i ? " " : "") + (v.is_integer() ? std::to_string(v.as_integer()) : v.is_null() ? "n" : "?");
  }
  return out + "]";
}

// The storage has no element type, and push adds the values as they are. The default element
// matters only once a test grows the list.
VectorStorage ints(std::initializer_list<int> values, Value default_element = Value(std::int32_t{0})) {
  VectorStorage s(std::nullopt, default_element);
  for (int v : values) s.push(Value(v));
  return s;
}

// The whole outcome of a case goes into one string, so a single comparison covers return values
// and final state, and a failure prints both.
struct Case {
  const char* name;
  std::function<std::string()> run;
  const char* expected;
};

TEST(Avm2VectorStorageTest, OperationsKeepEveryIndexFilled) {
  const Case cases[] = {
      {"grow fills with the default",
       [] {
         // Growing from 1 to 3 adds two copies of the default element 0.
         VectorStorage s = ints({1});
         s.resize(3);
         return describe(s);
       },
       "3 [1 0 0]"},
      {"grow of a vector of objects fills with null",
       [] {
         VectorStorage s = ints({}, Value::null());
         s.resize(2);
         return describe(s);
       },
       "2 [n n]"},
      {"cut",
       [] {
         VectorStorage s = ints({1, 2, 3});
         s.resize(1);
         return describe(s);
       },
       "1 [1]"},
      {"set below the length only",
       [] {
         VectorStorage s = ints({1, 2});
         const bool inside = s.set(1, Value(5));
         // Index 2 equals the length here. set refuses it with false and does not append; push and
         // insert are the ways to grow by one.
         const bool at_length = s.set(2, Value(6));
         return describe(s) + (inside ? " in" : "") + (at_length ? " at" : "");
       },
       "2 [1 5] in"},
      {"pop and shift of an empty list give none",
       [] {
         // Both calls return an empty optional, so neither word is added and the list stays empty.
         VectorStorage s = ints({});
         return std::string(s.pop() ? "pop" : "") + (s.shift() ? "shift" : "") + describe(s);
       },
       "0 []"},
      {"shift moves the rest down",
       [] {
         VectorStorage s = ints({1, 2, 3});
         // The shift gets a statement of its own because the operands of + may be evaluated in
         // either order, and describe must see the list after the change.
         const Value first = *s.shift();
         return std::to_string(first.as_integer()) + " " + describe(s);
       },
       "1 2 [2 3]"},
      {"insert at the length appends",
       [] {
         VectorStorage s = ints({1, 2});
         // The length is a valid position for insert, one more than set accepts. The insert at 0
         // then moves the three elements up by one.
         s.insert(2, Value(3));
         s.insert(0, Value(0));
         return describe(s);
       },
       "4 [0 1 2 3]"},
      {"remove",
       [] {
         VectorStorage s = ints({1, 2, 3});
         const Value removed = s.remove(1);
         return std::to_string(removed.as_integer()) + " " + describe(s);
       },
       "2 2 [1 3]"},
      {"splice removes the range and inserts",
       [] {
         VectorStorage s = ints({1, 2, 3, 4});
         const Value items[] = {Value(8), Value(9), Value(10)};
         // The two numbers are a start and an end that is not included, not a start and a count:
         // indices 1 and 2 go, three items come in, and 4 - 2 + 3 gives 5.
         const auto removed = s.splice(1, 3, items);
         return std::to_string(removed.size()) + " " + describe(s);
       },
       "2 5 [1 8 9 10 4]"},
      {"splice past the end is cut to it",
       [] {
         VectorStorage s = ints({1, 2});
         const Value items[] = {Value(7)};
         // Both bounds are cut to the length 2, so nothing is removed and the item lands at the
         // end.
         const auto removed = s.splice(5, 9, items);
         return std::to_string(removed.size()) + " " + describe(s);
       },
       "0 3 [1 2 7]"},
      {"slice with end before start is empty",
       [] {
         // The end 9 is cut to the length 3, which leaves indices 1 and 2.
         return std::to_string(ints({1, 2, 3}).slice(2, 1).size()) + " " +
                std::to_string(ints({1, 2, 3}).slice(1, 9).size());
       },
       "0 2"},
      {"reverse",
       [] {
         VectorStorage s = ints({1, 2, 3});
         s.reverse();
         return describe(s);
       },
       "3 [3 2 1]"},
      {"growth stops at the cap",
       [] {
         // can_grow takes the number of elements to add, not the new length. With one element
         // present, kMaxLength - 1 more reaches the cap exactly and kMaxLength more is one too
         // many.
         VectorStorage s = ints({1});
         return std::string(s.can_grow(VectorStorage::kMaxLength - 1) ? "fits " : "") +
                (s.can_grow(VectorStorage::kMaxLength) ? "over" : "");
       },
       "fits "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(Avm2VectorIndexTest, ArgumentsReduceTo32BitsAndResolveAgainstTheLength) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The fraction is dropped toward zero, the rest is taken modulo 2^32 and read as signed:
  // 4294967295 becomes -1 and 2^32 + 3 becomes 3. NaN and the infinities give 0. The lowest int is
  // written as a difference because 2147483648 does not fit an int literal.
  const struct {
    double x;
    std::int32_t expected;
  } reductions[] = {{1.5, 1}, {-1.5, -1}, {4294967295.0, -1}, {4294967296.0 + 3, 3}, {2147483648.0, -2147483647 - 1},
                    {nan, 0}, {inf, 0},   {-inf, 0}};
  for (const auto& r : reductions) EXPECT_EQ(vector_index::to_i32(r.x), r.expected) << r.x;

  // A negative index counts from the end, so -1 with length 3 is 2. What is still negative, as -10
  // + 3, becomes 0, and what lies past the end becomes the length.
  const struct {
    std::int32_t index;
    std::uint64_t length;
    std::uint64_t expected;
  } resolved[] = {{-1, 3, 2}, {-10, 3, 0}, {5, 3, 3}, {2, 3, 2}, {-3, 3, 0}, {0, 0, 0}};
  for (const auto& r : resolved) EXPECT_EQ(vector_index::resolve(r.index, r.length), r.expected) << r.index;

  // Unlike to_i32, the start is clamped and does not wrap: 1e12 and infinity both give 4294967295.
  // It is not cut to the length either, so a caller may get a start past the last element.
  const struct {
    double from;
    std::uint64_t length;
    std::uint64_t expected;
  } starts[] = {{-1, 4, 3},    {-10, 4, 0},          {1.9, 4, 1}, {nan, 4, 0}, {1e12, 4, 4294967295u},
                {-1e12, 4, 0}, {inf, 4, 4294967295u}};
  for (const auto& s : starts) EXPECT_EQ(vector_index::search_start(s.from, s.length), s.expected) << s.from;
}

}  // namespace
}  // namespace kestrune::avm2
