#include <gtest/gtest.h>

#include <vector>

#include "gc/arena.hpp"
#include "test_objects.hpp"

namespace gc::testing {
namespace {

TEST(GcWeak, UpgradesWhileTheTargetLives) {
  int destroyed = 0;
  auto arena = make_node_arena();
  GcWeak<Node> weak = arena.mutate([&](Mutation& mc, NodeRoot& root) {
    root.node = mc.make<Node>(&destroyed, 5);
    return root.node->downgrade(mc);
  });
  arena.collect_all();
  arena.mutate([&](Mutation& mc, NodeRoot& root) {
    auto strong = weak.upgrade(mc);
    ASSERT_TRUE(strong.has_value());
    EXPECT_EQ(*strong, *root.node);
    EXPECT_EQ((*strong)->value, 5);
  });
}

TEST(GcWeak, ClearsWhenTheTargetIsCollected) {
  int destroyed = 0;
  auto arena = make_node_arena();
  GcWeak<Node> weak = arena.mutate([&](Mutation& mc, NodeRoot&) { return mc.make<Node>(&destroyed).downgrade(mc); });
  GcWeak<Node> copy = weak;
  arena.collect_all();
  EXPECT_EQ(destroyed, 1);
  // Allocate again so that the freed memory is reused by a new object: the weak
  // handle must not mistake it for its target.
  arena.mutate([&](Mutation& mc, NodeRoot& root) {
    root.node = mc.make<Node>(&destroyed);
    EXPECT_FALSE(weak.upgrade(mc).has_value());
    EXPECT_FALSE(copy.upgrade(mc).has_value());
    EXPECT_TRUE(GcWeak<Node>::ptr_eq(weak, copy));
  });
}

TEST(GcWeak, DoesNotKeepItsTargetAlive) {
  // The only reference is a weak handle held by the root itself.
  struct WeakRoot {
    GcWeak<Node> weak;
    void trace(Tracer& tracer) const { tracer.trace(weak); }
  };
  int destroyed = 0;
  Arena<WeakRoot> arena([](Mutation&) { return WeakRoot{}; });
  arena.mutate([&](Mutation& mc, WeakRoot& root) { root.weak = mc.make<Node>(&destroyed).downgrade(mc); });
  arena.collect_all();
  EXPECT_EQ(destroyed, 1);
  arena.mutate([&](Mutation& mc, WeakRoot& root) { EXPECT_FALSE(root.weak.upgrade(mc).has_value()); });
}

TEST(GcWeak, EmptyHandleNeverUpgrades) {
  auto arena = make_node_arena();
  GcWeak<Node> empty;
  arena.mutate([&](Mutation& mc, NodeRoot&) { EXPECT_FALSE(empty.upgrade(mc).has_value()); });
}

TEST(GcWeak, SeveralDowngradesShareOneSlot) {
  int destroyed = 0;
  auto arena = make_node_arena();
  arena.mutate([&](Mutation& mc, NodeRoot& root) {
    root.node = mc.make<Node>(&destroyed);
    GcWeak<Node> a = root.node->downgrade(mc);
    GcWeak<Node> b = root.node->downgrade(mc);
    EXPECT_TRUE(GcWeak<Node>::ptr_eq(a, b));
  });
}

// Holds weak handles to other nodes, and is bigger than the pools' objects.
class WeakHolder final : public Object {
public:
  explicit WeakHolder(int* destroyed) : destroyed_(destroyed) {}
  ~WeakHolder() override { ++*destroyed_; }
  void trace(Tracer&) const override {}
  int* destroyed_;
  std::vector<GcWeak<Node>> weak;
  char padding[Heap::kMaxPooledSize] = {};
};

// The arena's destructor frees every object at once: slots whose last handle
// goes with an object, slots held outside and slots no handle holds any more
// all end without a leak or a use after free. Dropping `outside` after the
// arena must release its slot without touching the arena (ASan and
// LeakSanitizer check both).
TEST(GcWeak, OutlivesTheArena) {
  int destroyed = 0;
  GcWeak<Node> outside;
  {
    auto arena = make_node_arena();
    outside = arena.mutate([&](Mutation& mc, NodeRoot& root) {
      root.node = mc.make<Node>(&destroyed);
      auto holder = mc.make<WeakHolder>(&destroyed);
      for (int i = 0; i < 100; ++i) {
        auto node = mc.make<Node>(&destroyed, i);
        Gc<Node>::write(mc, *root.node).children.push_back(node);
        Gc<WeakHolder>::write(mc, holder).weak.push_back(node.downgrade(mc));
        if (i % 2 == 0) Gc<WeakHolder>::write(mc, holder).weak.push_back(node.downgrade(mc));
        { const GcWeak<Node> dropped = node.downgrade(mc); }  // a slot no handle holds
      }
      return root.node->downgrade(mc);
    });
  }
  EXPECT_EQ(destroyed, 102);
  GcWeak<Node> copy = outside;
  EXPECT_FALSE(copy.is_empty());
  EXPECT_TRUE(GcWeak<Node>::ptr_eq(copy, outside));
}

TEST(GcWeak, ConvertsToAWeakHandleOfTheBase) {
  int destroyed = 0;
  auto arena = make_node_arena();
  arena.mutate([&](Mutation& mc, NodeRoot& root) {
    root.node = mc.make<Node>(&destroyed);
    GcWeak<Object> base = root.node->downgrade(mc);
    auto strong = base.upgrade(mc);
    ASSERT_TRUE(strong.has_value());
    EXPECT_EQ(strong->get(), static_cast<const Object*>(root.node->get()));
  });
}

}  // namespace
}  // namespace gc::testing
