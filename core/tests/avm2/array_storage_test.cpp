// The two layouts of array storage and the operations that move between them.
#include "core/avm2/array_storage.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "avm2_fixture.hpp"
#include "core/avm2/globals/load_builtins.hpp"

namespace kestrune::avm2 {
namespace {

// "dense 4 [0:1 1:2]": the layout, the length and the present elements
// (ints as numbers, anything else as "?").
std::string describe(const ArrayStorage& s) {
  std::string out = (s.is_dense() ? "dense " : "sparse ") + std::to_string(s.length()) + " [";
  bool first = true;
  // The loop steps from one present index to the next, so holes cost no round here: length
  // 4000000002 with two elements takes two rounds. It also means the dereferenced get always finds
  // an element.
  for (auto i = s.next_present(0); i; i = s.next_present(*i + 1)) {
    const Value v = *s.get(*i);
    out += (first ? "" : " ") + std::to_string(*i) + ":" + (v.is_integer() ? std::to_string(v.as_integer()) : "?");
    first = false;
  }
  return out + "]";
}

// The length is set before the elements, so the layout rule first meets an empty storage: length
// 100 is sparse before the first element arrives. With length 0 the set calls grow the storage, to
// the greatest index plus one.
ArrayStorage with_values(std::initializer_list<std::pair<std::uint64_t, int>> entries, std::uint64_t length) {
  ArrayStorage s;
  s.set_length(length);
  for (auto [i, v] : entries) s.set(i, Value(v));
  return s;
}

// Values are packed from index 0 and the length comes last, which adds the trailing holes: {1, 2}
// with length 4 gives two values and two holes. A length below the number of values would cut some
// off.
ArrayStorage dense_of(std::initializer_list<int> values, std::uint64_t length) {
  ArrayStorage s;
  std::uint64_t i = 0;
  for (int v : values) s.set(i++, Value(v));
  s.set_length(length);
  return s;
}

// The whole outcome is one string, so a case can show a returned value, a state in between and the
// final state in a single comparison.
struct Case {
  const char* name;
  std::function<std::string()> run;
  const char* expected;
};

// The rule behind the cases: a storage longer than 32 goes sparse when fewer than a quarter of its
// indexes are present, and one longer than kDenseLengthLimit goes sparse too. A sparse storage
// turns dense again here on reaching length 0.
TEST(ArrayStorageTest, OperationsKeepTheLayoutRule) {
  const Case cases[] = {
      {"index 32 of empty goes sparse",
       [] {
         // Index 32 makes the length 33 with one element, under a quarter. Index 31 in the next
         // case makes it 32, where the quarter is not yet asked for.
         return describe(with_values({{32, 1}}, 0));
       },
       "sparse 33 [32:1]"},
      {"index 31 of empty stays dense",
       [] {
         return describe(with_values({{31, 1}}, 0));
       },
       "dense 32 [31:1]"},
      {"past 2^28 goes sparse however full",
       [] {
         ArrayStorage s = dense_of({1, 2}, 2);
         s.set_length(ArrayStorage::kDenseLengthLimit + 1);
         return describe(s);
       },
       "sparse 268435457 [0:1 1:2]"},
      {"pop skips trailing holes",
       [] {
         ArrayStorage s = dense_of({1, 2}, 4);
         // The last present element is 2 at index 1, so pop returns it from behind the holes at 2
         // and 3. The length still drops by one, from 4 to 3.
         const Value v = s.pop();
         return std::to_string(v.as_integer()) + " " + describe(s);
       },
       "2 dense 3 [0:1]"},
      {"pop of sparse takes the greatest index",
       [] {
         ArrayStorage s = with_values({{5, 1}, {10, 2}}, 100);
         const Value v = s.pop();
         return std::to_string(v.as_integer()) + " " + describe(s);
       },
       "2 sparse 99 [5:1]"},
      {"pop of an empty sparse storage to length 0 is dense again",
       [] {
         ArrayStorage s = with_values({}, 40);
         // This element is removed again at once, so the pops below find nothing to return and
         // only shorten the storage.
         s.set(39, Value(1));
         s.remove(39);
         while (s.length() > 0) s.pop();
         return describe(s);
       },
       "dense 0 []"},
      {"set_length 1000 of 100 values goes sparse",
       [] {
         ArrayStorage s;
         for (int i = 0; i < 100; ++i) s.push(Value(i));
         s.set_length(1000);
         return std::string(s.is_dense() ? "dense " : "sparse ") + std::to_string(s.length());
       },
       "sparse 1000"},
      {"set_length 400 of 100 values stays dense",
       [] {
         ArrayStorage s;
         for (int i = 0; i < 100; ++i) s.push(Value(i));
         // 100 of 400 is exactly a quarter, which is not below it; at length 1000 the limit would
         // be 250.
         s.set_length(400);
         return std::string(s.is_dense() ? "dense " : "sparse ") + std::to_string(s.length());
       },
       "dense 400"},
      {"set_length to its own length is tested too",
       [] {
         ArrayStorage s;
         s.set_length(32);     // 32 holes stay dense
         s.unshift(Value(1));  // unshift does not test the rule
         const std::string before = describe(s);
         s.set_length(33);
         return before + " / " + describe(s);
       },
       "dense 33 [0:1] / sparse 33 [0:1]"},
      {"sparse cut to 6 then 0 is dense",
       [] {
         ArrayStorage s = with_values({{5, 1}, {10, 2}}, 100);
         // The cut drops index 10 but keeps the layout: a short length alone does not make a
         // sparse storage dense.
         s.set_length(6);
         const std::string mid = describe(s);
         s.set_length(0);
         return mid + " / " + describe(s);
       },
       "sparse 6 [5:1] / dense 0 []"},
      {"shift of 34 holding 0-7 goes sparse",
       [] {
         ArrayStorage s = dense_of({0, 1, 2, 3, 4, 5, 6, 7}, 34);
         // Seven elements remain at length 33, fewer than a quarter, and each has moved down by
         // one index.
         const auto v = s.shift();
         return std::to_string(v->as_integer()) + " " + describe(s);
       },
       "0 sparse 33 [0:1 1:2 2:3 3:4 4:5 5:6 6:7]"},
      {"shift of sparse with only index 3",
       [] {
         ArrayStorage s = with_values({{3, 9}, {40, 1}}, 41);
         // Drops index 40 and leaves a short sparse storage. Index 0 is then a hole, so shift
         // returns nothing, yet it still shortens the storage and moves index 3 to 2.
         s.set_length(4);
         const auto v = s.shift();
         return std::string(v ? "value " : "none ") + describe(s);
       },
       "none sparse 3 [2:9]"},
      {"remove_at -1, -5 and 3",
       [] {
         ArrayStorage a = dense_of({1, 2, 3}, 3), b = dense_of({1, 2, 3}, 3), c = dense_of({1, 2, 3}, 3);
         // -1 counts from the end and takes the 3; -5 reaches before the start and acts as 0,
         // taking the 1; 3 equals the length and removes nothing.
         const auto ra = a.remove_at(-1), rb = b.remove_at(-5), rc = c.remove_at(3);
         return std::to_string(ra->as_integer()) + describe(a) + " " + std::to_string(rb->as_integer()) + describe(b) +
                " " + (rc ? "value" : "none") + describe(c);
       },
       "3dense 2 [0:1 1:2] 1dense 2 [0:2 1:3] nonedense 3 [0:1 1:2 2:3]"},
      {"unshift on sparse moves every index up",
       [] {
         ArrayStorage s = with_values({{0, 1}, {7, 2}}, 100);
         s.unshift(Value(5));
         return describe(s);
       },
       "sparse 101 [0:5 1:1 8:2]"},
      {"splice 10 at 8 of 10 removes 2",
       [] {
         ArrayStorage s = dense_of({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 10);
         const Value items[] = {Value(42)};
         // Only two elements lie from index 8 on, so the count of 10 is cut to 2 and the length
         // becomes 10 - 2 + 1 = 9.
         const ArrayStorage removed = s.splice(8, 10, items);
         return describe(removed) + " " + describe(s);
       },
       "dense 2 [0:8 1:9] dense 9 [0:0 1:1 2:2 3:3 4:4 5:5 6:6 7:7 8:42]"},
      {"splice without items re-keys a sparse storage downwards",
       [] {
         ArrayStorage s = with_values({{2, 1}, {50, 2}, {60, 3}}, 100);
         // Indexes 1 to 10 leave: 2 becomes index 1 of the removed part, while 50 and 60 become 40
         // and 50. The removed part is sparse although its length is only 10.
         const ArrayStorage removed = s.splice(1, 10, {});
         return describe(removed) + " " + describe(s);
       },
       "sparse 10 [1:1] sparse 90 [40:2 50:3]"},
      {"append keeps holes",
       [] {
         ArrayStorage s = dense_of({1}, 2);
         // Appended indexes are offset by the length, not by the number of elements, so the 4
         // lands at 2 + 0 = 2.
         s.append_storage(dense_of({4}, 2));
         ArrayStorage holes = dense_of({}, 5);
         s.append_storage(holes);
         return describe(s);
       },
       "dense 9 [0:1 2:4]"},
      {"append of a long sparse run of holes stays cheap",
       [] {
         ArrayStorage s = dense_of({1}, 1);
         // The appended index moves up by the length 1. Visiting every index would take four
         // billion steps, so the append has to go by present elements.
         s.append_storage(with_values({{4000000000u, 2}}, 0));
         return describe(s);
       },
       "sparse 4000000002 [0:1 4000000001:2]"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(ArrayStorageTest, DeleteLeavesTheLengthAndGoesSparseBelowAQuarter) {
  ArrayStorage s;
  for (int i = 0; i < 40; ++i) s.push(Value(i));
  for (std::uint64_t i = 0; i < 30; ++i) s.remove(i);
  EXPECT_TRUE(s.is_dense());  // 10 of 40 left: sparse only below 10
  s.remove(30);
  EXPECT_FALSE(s.is_dense());
  EXPECT_EQ(s.length(), 40u);
  EXPECT_EQ(s.element_count(), 9u);
}

// The elements of an array stored in the arena survive a collection.
class ArrayStorageGcTest : public testing::Avm2Test {
protected:
  // Each run makes a new Context, so the domain set here lasts for this call only, while what is
  // loaded into root.avm2 stays for the test.
  void SetUp() override {
    run([](Context& cx, testing::TestRoot& root) {
      cx.domain = root.avm2.builtins_domain;
      globals::load_builtins(cx);
    });
  }
};

// The strings are reachable only through the two arrays, so reading them back after the collection
// shows that tracing goes through both layouts.
TEST_F(ArrayStorageGcTest, ElementsOfBothLayoutsAreTraced) {
  run([](Context& cx, testing::TestRoot& root) {
    ArrayStorage dense;
    dense.push(Value(testing::str(cx, "kept dense")));
    ArrayStorage sparse;
    // One element at index 1000 gives length 1001, which forces the sparse layout.
    sparse.set(1000, Value(testing::str(cx, "kept sparse")));
    root.keep.push_back(Value(Object(ArrayObject::from_storage(cx, std::move(dense)))));
    root.keep.push_back(Value(Object(ArrayObject::from_storage(cx, std::move(sparse)))));
  });
  collect();
  run([](Context&, testing::TestRoot& root) {
    auto dense = ArrayObject::from(root.keep[0]).value()->storage().borrow();
    auto sparse = ArrayObject::from(root.keep[1]).value()->storage().borrow();
    EXPECT_EQ(testing::text(dense->get(0)->as_string()), "kept dense");
    EXPECT_FALSE(sparse->is_dense());
    EXPECT_EQ(testing::text(sparse->get(1000)->as_string()), "kept sparse");
  });
}

TEST_F(ArrayStorageGcTest, NumberElementsRefuseOtherValues) {
  run([](Context& cx, testing::TestRoot&) {
    // Index 2 is a hole and is read as 0, while the set below extends the length to 4.
    ArrayStorage s = dense_of({1, 2}, 3);
    s.set(3, Value(2.5));
    auto numbers = read_number_elements(cx, s, 4);
    ASSERT_TRUE(numbers.has_value());
    EXPECT_EQ(*numbers, (std::vector<double>{1, 2, 0, 2.5}));
    s.set(1, Value(testing::str(cx, "x")));
    auto refused = read_number_elements(cx, s, 4);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(testing::id_of(refused.error()), 2004);
  });
}

}  // namespace
}  // namespace kestrune::avm2
