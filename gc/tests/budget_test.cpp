#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "gc/arena.hpp"

namespace gc::testing {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// An object owning an outside buffer, which it reports when traced.
class Buffer final : public Object {
public:
  explicit Buffer(std::size_t size) : bytes(size) {}
  void trace(Tracer& tracer) const override { tracer.count_external(bytes.capacity()); }
  std::vector<char> bytes;
};

struct BufferRoot {
  std::vector<Gc<Buffer>> buffers;
  void trace(Tracer& tracer) const { tracer.trace(buffers); }
};

std::unique_ptr<Arena<BufferRoot>> make_buffer_arena(std::size_t budget) {
  auto arena = std::make_unique<Arena<BufferRoot>>([](Mutation&) { return BufferRoot{}; });
  arena->set_budget(budget);
  return arena;
}

// Takes a buffer the way engine code does: asks first, allocates only on yes.
std::optional<Gc<Buffer>> take(Mutation& mc, std::size_t size) {
  if (!mc.reserve(size)) return std::nullopt;
  return mc.make<Buffer>(size);
}

TEST(Budget, AnArenaIsUnlimitedUntilABudgetIsSet) {
  Arena<BufferRoot> arena([](Mutation&) { return BufferRoot{}; });
  EXPECT_EQ(arena.budget(), Budget::kUnlimited);
  arena.mutate([](Mutation& mc, BufferRoot&) {
    EXPECT_TRUE(mc.reserve(std::size_t{1} << 40));
    EXPECT_FALSE(mc.over_budget());
  });
}

TEST(Budget, RequestsThatFitAreCountedAndOneThatWouldPassIsRefused) {
  auto arena = make_buffer_arena(10 * kMiB);
  arena->mutate([](Mutation& mc, BufferRoot& root) {
    root.buffers.push_back(*take(mc, 4 * kMiB));
    root.buffers.push_back(*take(mc, 4 * kMiB));
    EXPECT_FALSE(mc.over_budget());
    EXPECT_EQ(take(mc, 4 * kMiB), std::nullopt);
    EXPECT_TRUE(mc.over_budget());
  });
  // The refusal took nothing: only the two buffers count.
  const Metrics metrics = arena->metrics();
  EXPECT_EQ(metrics.external_bytes, 8 * kMiB);
  EXPECT_EQ(metrics.budget_bytes, 10 * kMiB);
  // It stays exceeded until the owner clears it, then smaller requests fit.
  EXPECT_TRUE(arena->over_budget());
  arena->clear_over_budget();
  EXPECT_FALSE(arena->over_budget());
  arena->mutate([](Mutation& mc, BufferRoot&) { EXPECT_TRUE(mc.reserve(kMiB)); });
}

TEST(Budget, FitsAsksWithoutCountingAndARefusalStillExceeds) {
  auto arena = make_buffer_arena(10 * kMiB);
  arena->mutate([](Mutation& mc, BufferRoot&) {
    EXPECT_TRUE(mc.fits(9 * kMiB));
    EXPECT_TRUE(mc.fits(9 * kMiB));  // the first answer took nothing
    EXPECT_FALSE(mc.over_budget());
    EXPECT_FALSE(mc.fits(11 * kMiB));
    EXPECT_TRUE(mc.over_budget());
  });
  EXPECT_EQ(arena->metrics().external_bytes, 0u);
}

TEST(Budget, RequestsNearTheLargestSizeDoNotWrapAround) {
  auto arena = make_buffer_arena(10 * kMiB);
  arena->mutate([](Mutation& mc, BufferRoot&) {
    EXPECT_TRUE(mc.reserve(kMiB));
    EXPECT_FALSE(mc.reserve(std::numeric_limits<std::size_t>::max()));
    EXPECT_FALSE(mc.reserve(std::numeric_limits<std::size_t>::max() - kMiB + 1));
  });
  EXPECT_EQ(arena->metrics().external_bytes, kMiB);
}

TEST(Budget, ObjectsAlonePassingTheBudgetExceedIt) {
  struct Small final : Object {
    void trace(Tracer&) const override {}
  };
  auto arena = make_buffer_arena(kMiB);
  arena->mutate([](Mutation& mc, BufferRoot&) {
    std::size_t made = 0;
    while (!mc.over_budget() && made < 10 * kMiB) made += (mc.make<Small>(), sizeof(Small));
    EXPECT_TRUE(mc.over_budget());
    EXPECT_LT(made, 2 * kMiB);
    // No outside memory fits in an arena that is already past its budget.
    EXPECT_FALSE(mc.reserve(1));
  });
  // Once the garbage is collected the arena is back under its budget.
  arena->clear_over_budget();
  arena->collect_all();
  EXPECT_FALSE(arena->over_budget());
}

TEST(Budget, ACollectionCountsOnlyTheBuffersOfSurvivors) {
  auto arena = make_buffer_arena(100 * kMiB);
  arena->mutate([](Mutation& mc, BufferRoot& root) {
    root.buffers.push_back(*take(mc, 3 * kMiB));
    (void)take(mc, 5 * kMiB);           // garbage
    EXPECT_TRUE(mc.reserve(7 * kMiB));  // taken by nothing that reports it
  });
  EXPECT_EQ(arena->metrics().external_bytes, 15 * kMiB);
  arena->collect_all();
  EXPECT_EQ(arena->metrics().external_bytes, 3 * kMiB);
  arena->mutate([](Mutation&, BufferRoot& root) { root.buffers.clear(); });
  arena->collect_all();
  EXPECT_EQ(arena->metrics().external_bytes, 0u);
}

TEST(Budget, OutsideMemoryTakenWithoutAskingCountsAllTheSame) {
  auto arena = make_buffer_arena(2 * kMiB);
  arena->mutate([](Mutation& mc, BufferRoot&) {
    mc.add_external_debt(3 * kMiB);
    EXPECT_TRUE(mc.over_budget());
  });
  arena->clear_over_budget();
  arena->collect_all();  // nobody reported it: gone with its (missing) owner
  EXPECT_FALSE(arena->over_budget());
}

TEST(Budget, GarbageIsCollectedBeforeItCanExhaustTheBudget) {
  // Each mutation leaves 8 MiB of garbage; the pacing alone would wait for
  // 1 MiB of live data to double, the budget makes it collect well before
  // the garbage reaches 64 MiB.
  auto arena = make_buffer_arena(64 * kMiB);
  for (int i = 0; i < 40; ++i) {
    arena->mutate([](Mutation& mc, BufferRoot&) { ASSERT_TRUE(take(mc, 8 * kMiB).has_value()); });
    EXPECT_FALSE(arena->over_budget()) << "mutation " << i;
    arena->collect_debt();
  }
  EXPECT_GT(arena->metrics().collections, 4u);
}

// Room lent past a passed budget lets a small request through, not a large
// one, and the refusal that passed it stands once the room is given back.
TEST(Budget, RoomLentPastThePassedBudgetIsBoundedAndGivenBack) {
  auto arena = make_buffer_arena(10 * kMiB);
  arena->mutate([](Mutation& mc, BufferRoot& root) {
    root.buffers.push_back(*take(mc, 9 * kMiB));
    EXPECT_EQ(take(mc, 2 * kMiB), std::nullopt);
    {
      BudgetRoom room(mc, kMiB);
      EXPECT_FALSE(mc.over_budget());
      EXPECT_TRUE(mc.reserve(kMiB / 2));
      EXPECT_FALSE(mc.reserve(kMiB));
    }
    EXPECT_TRUE(mc.over_budget());
    EXPECT_EQ(mc.budget(), 10 * kMiB);
    EXPECT_FALSE(mc.fits(kMiB));
  });
}

// Small buffers cost the allocator's smallest block and its size word, which a
// count of the requested bytes alone misses several times over for short strings.
TEST(Budget, WorkingMemoryCountsWhileItsWorkRunsAndNestedWorkAddsToIt) {
  auto arena = make_buffer_arena(10 * kMiB);
  arena->mutate([](Mutation& mc, BufferRoot&) {
    {
      WorkingMemory outer(mc);
      ASSERT_TRUE(outer.take(4 * kMiB));
      WorkingMemory inner(mc);
      ASSERT_TRUE(inner.take(2, 2 * kMiB));
      // A third level of the same size no longer fits beside the two.
      WorkingMemory third(mc);
      EXPECT_FALSE(third.take(4 * kMiB));
      EXPECT_EQ(third.taken(), 0u);
      EXPECT_TRUE(mc.over_budget());
      // A count whose bytes overflow is refused, not wrapped to a small size.
      EXPECT_FALSE(third.take(std::numeric_limits<std::size_t>::max() / 2, 4));
    }
    // Every level has ended: none of it counts, and the next work may take
    // the whole budget again, a thousand times over in one mutation.
    EXPECT_EQ(mc.budget_room(), 10 * kMiB);
    for (int i = 0; i < 1000; ++i) {
      WorkingMemory again(mc);
      ASSERT_TRUE(again.take(8 * kMiB)) << i;
    }
  });
  EXPECT_EQ(arena->metrics().external_bytes, 0u);
}

TEST(AllocatorSize, CountsTheAllocatorsBlockNotTheRequest) {
  struct Case {
    std::size_t request, taken;
  };
  for (const Case c : {Case{0, 0}, Case{1, 32}, Case{24, 32}, Case{25, 48}, Case{288, 304}, Case{4096, 4112}})
    EXPECT_EQ(allocator_size(c.request), c.taken) << c.request;
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  EXPECT_EQ(allocator_size(kMax), kMax);
}

// An object too large for the pools takes a block of the system allocator,
// and counts that block (and its entry in the array of objects): a 300-byte
// object takes 320 bytes, not 300.
TEST(AllocatorSize, AnObjectPastThePoolsCountsItsAllocatorBlock) {
  struct Large final : Object {
    char payload[300] = {};
    void trace(Tracer&) const override {}
  };
  Arena<BufferRoot> arena([](Mutation&) { return BufferRoot{}; });
  const std::size_t before = arena.metrics().live_bytes;
  arena.mutate([](Mutation& mc, BufferRoot&) { (void)mc.make<Large>(); });
  EXPECT_EQ(arena.metrics().live_bytes - before, allocator_size(sizeof(Large)) + Heap::kEntryBytes);
  EXPECT_GT(allocator_size(sizeof(Large)), sizeof(Large));
}

// A tail is part of its object's allocation: it counts with the object (its
// pool's slot, or the system allocator's block past the pools) and goes with it.
TEST(AllocatorSize, ATailCountsWithItsObject) {
  struct Row final : Object {
    Row(Tail tail, std::size_t n) : values(static_cast<std::uint64_t*>(tail.memory)), count(n) {
      for (std::size_t i = 0; i < n; ++i) values[i] = i * 3;
    }
    void trace(Tracer&) const override {}
    std::uint64_t* values;
    std::size_t count;
  };
  // A whole number of pool steps, so that a pool slot is exactly the size.
  constexpr std::size_t row = sizeof(Row);
  static_assert(row % 8 == 0);
  struct Case {
    std::size_t values;
    std::size_t taken;
  };
#if defined(OSTREL_GC_PLAIN_ALLOCATION)
  const Case cases[] = {{0, allocator_size(row)}, {2, allocator_size(row + 16)}, {40, allocator_size(row + 320)}};
#else
  const Case cases[] = {{0, row}, {2, row + 16}, {40, allocator_size(row + 320)}};
#endif
  for (const Case c : cases) {
    Arena<BufferRoot> arena([](Mutation&) { return BufferRoot{}; });
    const std::size_t before = arena.metrics().live_bytes;
    arena.mutate([&](Mutation& mc, BufferRoot&) {
      const Gc<Row> row = mc.make_with_tail<Row>(c.values * sizeof(std::uint64_t), c.values);
      EXPECT_EQ(static_cast<const void*>(row->values), reinterpret_cast<const std::byte*>(row.get()) + sizeof(Row));
      for (std::size_t i = 0; i < c.values; ++i) EXPECT_EQ(row->values[i], i * 3);
    });
    EXPECT_EQ(arena.metrics().live_bytes - before, c.taken + Heap::kEntryBytes) << c.values;
    arena.collect_all();
    EXPECT_EQ(arena.metrics().live_bytes, before) << c.values;
  }
}

}  // namespace
}  // namespace gc::testing
