/*
 * Checks GcCell, a collected value reached through runtime-checked borrow guards. Cells are made
 * inside arena.mutate, and the tests that store one in CellRoot::list run collect_all between
 * mutate calls to see what survives. The others keep the cell local and test the borrow rule: many
 * readers or one writer, with each borrow ending when its guard is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/fatal.hpp"
#include "gc/arena.hpp"
#include "test_objects.hpp"

namespace gc::testing {
namespace {

// A plain value, not an Object: the handles in items are found through this trace, while name
// holds none and is left out.
struct ListData {
  std::vector<Gc<Node>> items;
  std::string name;
  void trace(Tracer& tracer) const { tracer.trace(items); }
};

struct CellRoot {
  std::optional<GcCell<ListData>> list;
  void trace(Tracer& tracer) const { tracer.trace(list); }
};

TEST(GcCell, KeepsWhatItsValueHolds) {
  int destroyed = 0;
  Arena<CellRoot> arena([](Mutation&) { return CellRoot{}; });
  arena.mutate([&](Mutation& mc, CellRoot& root) {
    auto list = GcCell<ListData>::make(mc);
    root.list = list;
    // This guard lasts to the end of the lambda, so all three pushes share one mutable borrow that
    // is released before the collection.
    auto items = list.borrow_mut(mc);
    items->name = "list";
    for (int i = 0; i < 3; ++i) items->items.push_back(mc.make<Node>(&destroyed, i));
  });
  arena.collect_all();
  EXPECT_EQ(destroyed, 0);
  arena.mutate([&](Mutation& mc, CellRoot& root) {
    auto list = root.list->borrow();
    EXPECT_EQ(list->name, "list");
    ASSERT_EQ(list->items.size(), 3u);
    EXPECT_EQ(list->items[2]->value, 2);
  });
  // Drops the last of the nodes 0, 1 and 2, so the next collection raises destroyed from 0 to 1.
  // The temporary guard ends with the statement.
  arena.mutate([&](Mutation& mc, CellRoot& root) { root.list->borrow_mut(mc)->items.pop_back(); });
  arena.collect_all();
  EXPECT_EQ(destroyed, 1);
}

TEST(GcCell, SharedBorrowsMayOverlap) {
  Arena<CellRoot> arena([](Mutation&) { return CellRoot{}; });
  arena.mutate([&](Mutation& mc, CellRoot&) {
    auto list = GcCell<ListData>::make(mc);
    auto a = list.borrow();
    auto b = list.borrow();
    EXPECT_EQ(&*a, &*b);
  });
}

TEST(GcCell, ABorrowEndsWithItsGuard) {
  Arena<CellRoot> arena([](Mutation&) { return CellRoot{}; });
  arena.mutate([&](Mutation& mc, CellRoot&) {
    auto list = GcCell<ListData>::make(mc);
    { auto read = list.borrow(); }
    {
      // Fatal if the read guard above were still alive, hence the separate blocks.
      auto write = list.borrow_mut(mc);
      write->name = "a";
    }
    {
      auto write = list.borrow_mut(mc);
      write->name += "b";
    }
    EXPECT_EQ(list.borrow()->name, "ab");
  });
}

TEST(GcCellDeathTest, BorrowMutWhileBorrowedIsFatal) {
  Arena<CellRoot> arena([](Mutation&) { return CellRoot{}; });
  OSTREL_EXPECT_FATAL(arena.mutate([&](Mutation& mc, CellRoot&) {
    auto list = GcCell<ListData>::make(mc);
    // The guard needs a name: a temporary would end with its statement and the next borrow would
    // succeed.
    auto read = list.borrow();
    auto write = list.borrow_mut(mc);
  }),
                      "already borrowed");
}

TEST(GcCellDeathTest, BorrowMutWhileMutablyBorrowedIsFatal) {
  Arena<CellRoot> arena([](Mutation&) { return CellRoot{}; });
  OSTREL_EXPECT_FATAL(arena.mutate([&](Mutation& mc, CellRoot&) {
    auto list = GcCell<ListData>::make(mc);
    auto first = list.borrow_mut(mc);
    auto second = list.borrow_mut(mc);
  }),
                      "already borrowed");
}

TEST(GcCellDeathTest, BorrowWhileMutablyBorrowedIsFatal) {
  Arena<CellRoot> arena([](Mutation&) { return CellRoot{}; });
  OSTREL_EXPECT_FATAL(arena.mutate([&](Mutation& mc, CellRoot&) {
    auto list = GcCell<ListData>::make(mc);
    // A writer refusing a reader gives its own message; a refused borrow_mut says "already
    // borrowed" whether a reader or a writer holds the cell.
    auto write = list.borrow_mut(mc);
    auto read = list.borrow();
  }),
                      "already mutably borrowed");
}

TEST(GcCell, WeakHandleAndRootOfACell) {
  Arena<CellRoot> arena([](Mutation&) { return CellRoot{}; });
  GcWeakCell<ListData> weak = arena.mutate([&](Mutation& mc, CellRoot& root) {
    root.list = GcCell<ListData>::make(mc);
    root.list->borrow_mut(mc)->name = "kept";
    return root.list->downgrade(mc);
  });
  arena.collect_all();
  arena.mutate([&](Mutation& mc, CellRoot& root) {
    auto strong = weak.upgrade(mc);
    ASSERT_TRUE(strong.has_value());
    GcCell<ListData> cell = *strong;
    EXPECT_EQ(cell, *root.list);
    EXPECT_EQ(cell.borrow()->name, "kept");
    // Removes the rooted handle; strong and cell end with the lambda, so the next collection frees
    // the cell and upgrade returns nothing.
    root.list.reset();
  });
  arena.collect_all();
  arena.mutate([&](Mutation& mc, CellRoot&) { EXPECT_FALSE(weak.upgrade(mc).has_value()); });
}

}  // namespace
}  // namespace gc::testing
