/*
 * Checks DynamicRoot tokens, which keep an arena object alive from outside the arena's traced
 * fields. A node is stashed in the root's set inside mutate, the token is carried out, and
 * collections then show whether the node lives. Reading it back takes another mutate and a fetch
 * from the same set.
 */
#include <gtest/gtest.h>

#include <optional>

#include "base/testing/fatal.hpp"
#include "gc/arena.hpp"
#include "test_objects.hpp"

namespace gc::testing {
namespace {

TEST(DynamicRoot, KeepsItsObjectAliveWhileATokenExists) {
  int destroyed = 0;
  auto arena = make_node_arena();
  std::optional<DynamicRoot<Node>> token = arena.mutate(
      [&](Mutation& mc, NodeRoot& root) { return root.roots.stash(mc, mc.make<Node>(&destroyed, 9)); });
  arena.collect_all();
  EXPECT_EQ(destroyed, 0);

  std::optional<DynamicRoot<Node>> copy = token;
  token.reset();
  arena.collect_all();
  EXPECT_EQ(destroyed, 0) << "a copy of the token still holds it";
  arena.mutate([&](Mutation& mc, NodeRoot& root) { EXPECT_EQ(root.roots.fetch(mc, *copy)->value, 9); });

  copy.reset();
  // The entry is gone as soon as the last token is, before a collection runs; the node itself is
  // destroyed by the collect_all that follows.
  arena.mutate([&](Mutation&, NodeRoot& root) { EXPECT_EQ(root.roots.size(), 0u); });
  arena.collect_all();
  EXPECT_EQ(destroyed, 1);
}

TEST(DynamicRoot, StashingTheSameObjectTwiceGivesTwoHolds) {
  int destroyed = 0;
  auto arena = make_node_arena();
  auto [a, b] = arena.mutate([&](Mutation& mc, NodeRoot& root) {
    auto node = mc.make<Node>(&destroyed);
    return std::pair(root.roots.stash(mc, node), root.roots.stash(mc, node));
  });
  // Equality is by object, not by entry: a and b come from separate stashes, so dropping a leaves
  // the node held by b.
  EXPECT_TRUE(DynamicRoot<Node>::ptr_eq(a, b));
  { auto drop = std::move(a); }
  arena.collect_all();
  EXPECT_EQ(destroyed, 0);
}

TEST(DynamicRoot, ATokenOutlivingItsArenaIsHarmless) {
  int destroyed = 0;
  std::optional<DynamicRoot<Node>> token;
  {
    auto arena = make_node_arena();
    token = arena.mutate([&](Mutation& mc, NodeRoot& root) { return root.roots.stash(mc, mc.make<Node>(&destroyed)); });
  }
  // The arena's destructor destroys the node even though the token still exists.
  EXPECT_EQ(destroyed, 1);
  token.reset();  // releases its entry without touching the gone set
}

TEST(DynamicRootDeathTest, FetchingFromAnotherSetIsFatal) {
  int destroyed = 0;
  auto first = make_node_arena();
  auto second = make_node_arena();
  auto token = first.mutate(
      [&](Mutation& mc, NodeRoot& root) { return root.roots.stash(mc, mc.make<Node>(&destroyed)); });
  // Both arenas have the same type, so the compiler accepts this token and the mismatch is caught
  // when fetch runs.
  OSTREL_EXPECT_FATAL(second.mutate([&](Mutation& mc, NodeRoot& root) { root.roots.fetch(mc, token); }),
                      "mismatched root set");
}

}  // namespace
}  // namespace gc::testing
