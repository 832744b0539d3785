/*
 * Checks a vector with one in-place slot against plain vectors of ints, on both sides of its move
 * to the heap. The helper of builds a vector through push_back, and values reduces it to
 * comparable numbers, so the tests compare contents and order while separate calls look at
 * capacity and storage.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/avm1/inline_vector.hpp"

namespace kestrune::avm1 {
namespace {

struct Item {
  int value;
  char padding[20];
};
using Items = InlineVector<Item, 1>;

std::vector<int> values(const Items& items) {
  std::vector<int> out;
  for (const Item& item : items) out.push_back(item.value);
  return out;
}

Items of(std::initializer_list<int> list) {
  Items items;
  for (int v : list) items.push_back(Item{v, {}});
  return items;
}

TEST(InlineVector, KeepsItsFirstElementInPlaceAndMovesToTheHeapPastIt) {
  Items items;
  items.push_back(Item{1, {}});
  EXPECT_FALSE(items.allocated());
  EXPECT_EQ(items.capacity(), 1u);
  items.push_back(Item{2, {}});
  items.push_back(Item{3, {}});
  EXPECT_TRUE(items.allocated());
  EXPECT_EQ(values(items), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(items.at(2).value, 3);
  EXPECT_EQ(items.back().value, 3);
  EXPECT_EQ((*items.rbegin()).value, 3);
  // Erasing the first element shifts the rest down; the later erase at begin() + 1 removes the
  // last one, where nothing is left to shift.
  items.erase(items.begin());
  EXPECT_EQ(values(items), (std::vector<int>{2, 3}));
  items.erase(items.begin() + 1);
  EXPECT_EQ(values(items), (std::vector<int>{2}));
}

TEST(InlineVector, CopiesAndMovesInPlaceAndOnTheHeap) {
  // The three lists cover an empty vector, one element that fits in place and three that need the
  // heap.
  for (const std::initializer_list<int> list : {std::initializer_list<int>{}, {7}, {7, 8, 9}}) {
    SCOPED_TRACE(list.size());
    Items source = of(list);
    Items copy(source);
    EXPECT_EQ(values(copy), values(source));
    Items moved(std::move(source));
    EXPECT_EQ(values(moved), std::vector<int>(list));
    EXPECT_TRUE(source.empty());
    source.push_back(Item{4, {}});  // a moved-from vector is usable again
    EXPECT_EQ(values(source), (std::vector<int>{4}));

    // The target starts with four elements on the heap, more than any of the lists, so leftovers
    // would show.
    Items assigned = of({1, 2, 3, 4});
    assigned = moved;
    EXPECT_EQ(values(assigned), std::vector<int>(list));
    Items move_assigned = of({5, 6});
    move_assigned = std::move(moved);
    EXPECT_EQ(values(move_assigned), std::vector<int>(list));
    EXPECT_TRUE(moved.empty());
    // Assigning a vector to itself by move must keep its contents.
    move_assigned = std::move(move_assigned);
    EXPECT_EQ(values(move_assigned), std::vector<int>(list));
  }
}

// push_back of one of its own elements while full: the element is read before
// the storage moves.
TEST(InlineVector, PushingItsOwnElementWhileFull) {
  Items items = of({1});
  // One of one slots is in use here, so this push has to grow while its argument lies in the old
  // storage.
  items.push_back(items[0]);
  items.push_back(items[1]);
  items.push_back(items.back());
  EXPECT_EQ(values(items), (std::vector<int>{1, 1, 1, 1}));
  items.reserve(2);  // below the capacity: nothing moves
  EXPECT_EQ(items.capacity(), 4u);
}

}  // namespace
}  // namespace kestrune::avm1
