/*
 * Checks the arena's collector from outside: objects are made and linked inside mutate,
 * collections run between mutations, and the outcome is read from the metrics and from a counter
 * that goes up as nodes are destroyed. What the root reaches has to survive and the rest has to go
 * once, cycles and very long lists included. Further tests cover when a debt-driven collection
 * runs, how a root is built, which misuses are fatal, and handles made from raw pointers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "base/testing/fatal.hpp"
#include "gc/arena.hpp"
#include "test_objects.hpp"

namespace gc::testing {
namespace {

TEST(Arena, ObjectsReachableFromTheRootSurvive) {
  // Declared before the arena so that it outlives it: nodes still alive at the end of the test are
  // destroyed with the arena and write to this counter.
  int destroyed = 0;
  auto arena = make_node_arena();
  arena.mutate([&](Mutation& mc, NodeRoot& root) {
    auto a = mc.make<Node>(&destroyed, 1);
    auto b = mc.make<Node>(&destroyed, 2);
    Gc<Node>::write(mc, a).next = b;
    // The third node hangs on a vector of handles and the second on a single one, so tracing has
    // to follow both kinds of link.
    Gc<Node>::write(mc, b).children.push_back(mc.make<Node>(&destroyed, 3));
    root.node = a;
  });
  arena.collect_all();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(arena.metrics().live_objects, 3u);
  arena.mutate([&](Mutation&, NodeRoot& root) {
    const Node& a = **root.node;
    EXPECT_EQ(a.value, 1);
    EXPECT_EQ((*a.next)->value, 2);
    EXPECT_EQ((*a.next)->children.at(0)->value, 3);
  });
}

TEST(Arena, UnreachableObjectsAreDestroyedExactlyOnce) {
  int destroyed = 0;
  auto arena = make_node_arena();
  arena.mutate([&](Mutation& mc, NodeRoot& root) {
    for (int i = 0; i < 100; ++i) mc.make<Node>(&destroyed, i);
    root.node = mc.make<Node>(&destroyed, -1);
  });
  arena.collect_all();
  EXPECT_EQ(destroyed, 100);
  // Nothing new has died, so a count above 100 here would mean that an object was destroyed twice.
  arena.collect_all();
  EXPECT_EQ(destroyed, 100);
  // Resetting the handle destroys nothing by itself; the last node goes with the next collection,
  // which makes 101.
  arena.mutate([&](Mutation&, NodeRoot& root) { root.node.reset(); });
  arena.collect_all();
  EXPECT_EQ(destroyed, 101);
  const Metrics metrics = arena.metrics();
  EXPECT_EQ(metrics.live_objects, 0u);
  EXPECT_EQ(metrics.live_bytes, 0u);
  EXPECT_EQ(metrics.freed_objects, 101u);
}

// Survivors interleaved with the dead, over collections that each free a
// different share: every survivor stays whole, each dead object goes once,
// and what is made after a sweep is swept in turn.
TEST(Arena, SurvivorsAmongTheDeadStayWholeOverManyCollections) {
  int destroyed = 0;
  auto arena = make_node_arena();
  arena.mutate([&](Mutation& mc, NodeRoot& root) {
    auto holder = mc.make<Node>(&destroyed, -1);
    for (int i = 0; i < 3000; ++i) {
      auto node = mc.make<Node>(&destroyed, i);
      // Keeps 0, 3, 6 and so on: 1000 of the 3000 nodes, which with the holder makes 1001
      // survivors and 2000 dead.
      if (i % 3 == 0) Gc<Node>::write(mc, holder).children.push_back(node);
    }
    root.node = holder;
  });
  arena.collect_all();
  EXPECT_EQ(destroyed, 2000);
  EXPECT_EQ(arena.metrics().live_objects, 1001u);
  // Every second survivor let go, and new garbage made after the sweep.
  arena.mutate([&](Mutation& mc, NodeRoot& root) {
    auto& children = Gc<Node>::write(mc, *root.node).children;
    std::vector<Gc<Node>> kept;
    // Even positions only: of the values 0, 3, 6, 9, 12 this keeps 0, 6, 12, which is why position
    // i holds i * 6 below.
    for (std::size_t i = 0; i < children.size(); i += 2) kept.push_back(children[i]);
    children = kept;
    for (int i = 0; i < 500; ++i) mc.make<Node>(&destroyed, -2);
  });
  arena.collect_all();
  // The first sweep's 2000, the 500 survivors just let go, and the 500 new nodes that were never
  // linked.
  EXPECT_EQ(destroyed, 2000 + 500 + 500);
  EXPECT_EQ(arena.metrics().live_objects, 501u);
  arena.mutate([&](Mutation&, NodeRoot& root) {
    const auto& children = (*root.node)->children;
    ASSERT_EQ(children.size(), 500u);
    for (std::size_t i = 0; i < children.size(); ++i) EXPECT_EQ(children[i]->value, static_cast<int>(i * 6));
  });
  arena.collect_all();
  EXPECT_EQ(destroyed, 3000);
}

TEST(Arena, CyclesAreCollected) {
  int destroyed = 0;
  auto arena = make_node_arena();
  arena.mutate([&](Mutation& mc, NodeRoot& root) {
    auto a = mc.make<Node>(&destroyed);
    auto b = mc.make<Node>(&destroyed);
    Gc<Node>::write(mc, a).next = b;
    Gc<Node>::write(mc, b).next = a;
    // Marking has to end although it meets the same nodes again, and both must survive while the
    // root holds one of them.
    Gc<Node>::write(mc, a).children.push_back(a);  // a self-loop as well
    root.node = a;
  });
  arena.collect_all();
  EXPECT_EQ(destroyed, 0);
  // The two nodes still refer to each other, so only reachability from the root can show that they
  // are dead.
  arena.mutate([&](Mutation&, NodeRoot& root) { root.node.reset(); });
  arena.collect_all();
  EXPECT_EQ(destroyed, 2);
}

TEST(Arena, DestroyingTheArenaDestroysEveryObject) {
  int destroyed = 0;
  {
    auto arena = make_node_arena();
    arena.mutate([&](Mutation& mc, NodeRoot& root) {
      root.node = mc.make<Node>(&destroyed);
      // One node is rooted and one is garbage; no collection runs, so both are left for the
      // arena's destruction.
      mc.make<Node>(&destroyed);
    });
  }
  EXPECT_EQ(destroyed, 2);
}

TEST(Arena, AVeryLongListIsMarkedWithoutDeepRecursion) {
  // A recursive marker would overflow the stack long before a million links.
  constexpr int kLength = 1'000'000;
  int destroyed = 0;
  auto arena = make_node_arena();
  arena.mutate([&](Mutation& mc, NodeRoot& root) {
    auto head = mc.make<Node>(&destroyed, 0);
    root.node = head;
    for (int i = 1; i < kLength; ++i) {
      auto next = mc.make<Node>(&destroyed, i);
      Gc<Node>::write(mc, head).next = next;
      // The root keeps the first node while this handle moves on to the newest, so each link is
      // added at the tail.
      head = next;
    }
  });
  arena.collect_all();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(arena.metrics().live_objects, static_cast<std::size_t>(kLength));
  arena.mutate([&](Mutation&, NodeRoot& root) { root.node.reset(); });
  // The whole list dies at once. The sweep goes over the heap's array of objects and not along the
  // links, so its depth does not grow with the length.
  arena.collect_all();
  EXPECT_EQ(destroyed, kLength);
}

TEST(Arena, CollectDebtWaitsForEnoughAllocation) {
  int destroyed = 0;
  auto arena = make_node_arena();
  arena.mutate([&](Mutation& mc, NodeRoot&) { mc.make<Node>(&destroyed); });
  arena.collect_debt();
  EXPECT_EQ(arena.metrics().collections, 0u) << "far below the minimum threshold";
  EXPECT_EQ(destroyed, 0);

  // Allocate garbage in many small mutations, as frames do; collections happen
  // along the way and keep the live size bounded.
  std::size_t peak = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    arena.mutate([&](Mutation& mc, NodeRoot&) {
      for (int i = 0; i < 100; ++i) mc.make<Node>(&destroyed);
    });
    arena.collect_debt();
    // Sampled after the chance to collect. With nothing rooted the threshold stays at its minimum,
    // so the garbage left by the frames can pass it only by about one frame.
    peak = std::max(peak, arena.metrics().live_bytes);
  }
  const Metrics metrics = arena.metrics();
  EXPECT_GT(metrics.collections, 0u);
  // One node from the start and 2000 * 100 from the frames: each is either destroyed or still
  // counted as live.
  EXPECT_EQ(static_cast<std::size_t>(destroyed) + metrics.live_objects, 200'001u);
  EXPECT_LE(peak, 2 * Heap::kMinThreshold);
}

TEST(Arena, SettledDebtWaitsForAsMuchAgainAsIsAlive) {
  int destroyed = 0;
  auto arena = make_node_arena();
  // Past the minimum threshold, all of it alive (as a player's globals are).
  arena.mutate([&](Mutation& mc, NodeRoot& root) {
    root.node = mc.make<Node>(&destroyed);
    for (int i = 0; i < 40'000; ++i) Gc<Node>::write(mc, *root.node).children.push_back(mc.make<Node>(&destroyed));
  });
  // The live size must pass the minimum, or settling would choose the minimum as the threshold and
  // the equality below would fail.
  ASSERT_GT(arena.metrics().debt_bytes, Heap::kMinThreshold);
  arena.settle_debt();
  const Metrics settled = arena.metrics();
  EXPECT_EQ(settled.debt_bytes, 0u);
  EXPECT_EQ(settled.threshold_bytes, settled.live_bytes);
  arena.collect_debt();
  EXPECT_EQ(arena.metrics().collections, 0u);

  // Garbage up to the live size brings the first collection.
  while (arena.metrics().debt_bytes < settled.live_bytes) {
    arena.mutate([&](Mutation& mc, NodeRoot&) {
      for (int i = 0; i < 1000; ++i) mc.make<Node>(&destroyed);
    });
    // Skipped once the debt reaches the target, so that the collection expected is the one made
    // after the loop.
    if (arena.metrics().debt_bytes < settled.live_bytes) {
      arena.collect_debt();
      ASSERT_EQ(arena.metrics().collections, 0u);
    }
  }
  arena.collect_debt();
  EXPECT_EQ(arena.metrics().collections, 1u);
  EXPECT_EQ(arena.metrics().live_objects, settled.live_objects);
}

TEST(Arena, ExternalDebtBringsTheCollectionForward) {
  int destroyed = 0;
  auto arena = make_node_arena();
  arena.mutate([&](Mutation& mc, NodeRoot&) {
    mc.make<Node>(&destroyed);
    // A single node is far too little debt by itself; the outside bytes alone bring it to the
    // threshold.
    mc.add_external_debt(Heap::kMinThreshold);  // a big outside buffer
  });
  arena.collect_debt();
  EXPECT_EQ(arena.metrics().collections, 1u);
  EXPECT_EQ(destroyed, 1);
}

TEST(Arena, MutateReturnsTheClosuresResult) {
  auto arena = make_node_arena();
  int value = arena.mutate([](Mutation&, NodeRoot&) { return 42; });
  EXPECT_EQ(value, 42);
}

TEST(Arena, ARootThatCannotMoveIsBuiltInPlace) {
  // NodeRoot holds a DynamicRootSet, which cannot be copied or moved.
  static_assert(!std::is_move_constructible_v<NodeRoot>);
  int destroyed = 0;
  // The closure returns a prvalue, which can initialise the root directly without a move.
  Arena<NodeRoot> arena([&](Mutation& mc) { return NodeRoot{mc.make<Node>(&destroyed, 7), {}}; });
  arena.collect_all();
  arena.mutate([](Mutation&, NodeRoot& root) { EXPECT_EQ((*root.node)->value, 7); });
}

TEST(ArenaDeathTest, NestedMutationIsFatal) {
  auto arena = make_node_arena();
  OSTREL_EXPECT_FATAL(arena.mutate([&](Mutation&, NodeRoot&) { arena.mutate([](Mutation&, NodeRoot&) {}); }),
                      "arena already borrowed");
}

TEST(ArenaDeathTest, CollectingInsideAMutationIsFatal) {
  auto arena = make_node_arena();
  // Handles held in a mutation's local variables are not roots, so collecting here could free
  // objects the closure still uses.
  OSTREL_EXPECT_FATAL(arena.mutate([&](Mutation&, NodeRoot&) { arena.collect_all(); }),
                      "collection requested during a mutation");
}

TEST(ArenaDeathTest, FromRawOfAnObjectOutsideTheArenaIsFatal) {
  auto arena = make_node_arena();
  int destroyed = 0;
  Node* outside = nullptr;
  // Only the arena may make nodes; one made by hand is not in it.
  auto stray = std::unique_ptr<Node>(new Node(&destroyed));
  outside = stray.get();
  OSTREL_EXPECT_FATAL(Gc<Node>::from_raw(outside), "Gc::from_raw of an object that is not in an arena");
}

TEST(Arena, FromRawGivesTheSameHandle) {
  int destroyed = 0;
  auto arena = make_node_arena();
  arena.mutate([&](Mutation& mc, NodeRoot&) {
    auto node = mc.make<Node>(&destroyed);
    EXPECT_EQ(Gc<Node>::from_raw(node.get()), node);
    // Equal handles must hash alike to serve as keys, and the hash is that of the object's
    // address.
    EXPECT_EQ(std::hash<Gc<Node>>{}(node), std::hash<const Node*>{}(node.get()));
  });
}

}  // namespace
}  // namespace gc::testing
