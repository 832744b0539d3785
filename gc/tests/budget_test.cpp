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

// Small objects are not asked for; polling the budget catches a loop that
// makes them. What the roots keep stops the loop near the budget; garbage
// made in the same mutation (nothing is collected during one) stops it only
// at the bound of four budgets, and is gone at the next collection.
TEST(Budget, ObjectsKeptPastTheBudgetExceedItAndGarbageOnlyPastItsOwnBound) {
  struct Small final : Object {
    void trace(Tracer&) const override {}
  };
  struct SmallRoot {
    std::vector<Gc<Small>> kept;
    void trace(Tracer& tracer) const { tracer.trace(kept); }
  };
  constexpr std::size_t kBudget = kMiB;
  for (const bool keep : {true, false}) {
    Arena<SmallRoot> arena([](Mutation&) { return SmallRoot{}; });
    arena.mutate([](Mutation& mc, SmallRoot& root) {
      root.kept.reserve(kBudget);
      root.kept.push_back(mc.make<Small>());
    });
    const std::size_t before = arena.metrics().live_bytes;
    arena.mutate([](Mutation& mc, SmallRoot& root) { root.kept.push_back(mc.make<Small>()); });
    const std::size_t kTaken = arena.metrics().live_bytes - before;
    arena.collect_all();
    arena.set_budget(kBudget + arena.metrics().live_bytes);
    arena.mutate([&](Mutation& mc, SmallRoot& root) {
      std::size_t made = 0;
      while (!mc.over_budget() && made < 10 * kBudget) {
        const Gc<Small> small = mc.make<Small>();
        if (keep) root.kept.push_back(small);
        made += kTaken;
      }
      EXPECT_TRUE(mc.over_budget()) << keep;
      if (keep) {
        // Counted live within a sixteenth of the budget past it.
        EXPECT_GT(made, kBudget) << keep;
        EXPECT_LE(made, kBudget + kBudget / 16 + kTaken) << keep;
      } else {
        EXPECT_GT(made, 3 * kBudget) << keep;
        EXPECT_LE(made, 4 * mc.budget() + kTaken) << keep;
      }
      // No outside memory fits in an arena that is past its budget.
      EXPECT_FALSE(mc.reserve(1)) << keep;
    });
    arena.clear_over_budget();
    arena.mutate([](Mutation&, SmallRoot& root) { root.kept.clear(); });
    // Once the objects are collected the arena is back under its budget.
    arena.collect_all();
    EXPECT_FALSE(arena.over_budget()) << keep;
  }
}

// Buffers asked for and dropped inside one long mutation: the dropped ones
// do not count against the budget, only against the bound of garbage; kept
// ones still meet the budget, and no single request passes it.
TEST(Budget, GarbageOfALongMutationDoesNotCountAsUse) {
  auto arena = make_buffer_arena(10 * kMiB);
  arena->mutate([](Mutation& mc, BufferRoot&) {
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(take(mc, kMiB).has_value()) << i;
    EXPECT_FALSE(mc.over_budget());
    // Past four budgets of garbage, requests are refused all the same.
    int taken = 30;
    while (take(mc, kMiB).has_value() && taken < 100) ++taken;
    EXPECT_GE(taken, 38);
    EXPECT_LT(taken, 40);
    EXPECT_TRUE(mc.over_budget());
  });
  arena->clear_over_budget();
  arena->collect_all();
  EXPECT_FALSE(arena->over_budget());
  arena->mutate([](Mutation& mc, BufferRoot&) { EXPECT_FALSE(mc.reserve(11 * kMiB)); });
  arena->clear_over_budget();
  arena->mutate([](Mutation& mc, BufferRoot& root) {
    int kept = 0;
    while (kept < 100) {
      const std::optional<Gc<Buffer>> buffer = take(mc, kMiB);
      if (!buffer) break;
      root.buffers.push_back(*buffer);
      ++kept;
    }
    EXPECT_GE(kept, 9);
    EXPECT_LE(kept, 10);
    EXPECT_TRUE(mc.over_budget());
  });
}

// A census marks what the roots reach in the middle of a mutation and
// clears its marks again: an object added below one it marked is still
// traced by the next collection, and what it found dead is not freed.
TEST(Budget, ALiveCountDuringAMutationLeavesNoMarkAndFreesNothing) {
  struct Link final : Object {
    explicit Link(std::size_t size) : bytes(size) {}
    void trace(Tracer& tracer) const override {
      tracer.count_external(bytes.capacity());
      tracer.trace(next);
    }
    std::vector<char> bytes;
    std::optional<Gc<Link>> next;
  };
  struct LinkRoot {
    std::optional<Gc<Link>> first;
    void trace(Tracer& tracer) const { tracer.trace(first); }
  };
  Arena<LinkRoot> arena([](Mutation&) { return LinkRoot{}; });
  arena.set_budget(8 * kMiB);
  arena.mutate([](Mutation& mc, LinkRoot& root) {
    const Gc<Link> first = mc.make<Link>(16);
    root.first = first;
    const Gc<Link> second = mc.make<Link>(16);
    Gc<Link>::write(mc, first).next = second;
    const Gc<Link> garbage = mc.make<Link>(64);
    // Dropped buffers past the budget make the count stale; the poll counts
    // the two links anew and finds the arena well under its budget.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(mc.reserve(kMiB));
    EXPECT_FALSE(mc.over_budget());
    EXPECT_EQ(garbage->bytes.size(), 64u);  // not freed by the count
    Gc<Link>::write(mc, second).next = mc.make<Link>(32);
  });
  arena.collect_all();
  arena.mutate([](Mutation&, LinkRoot& root) {
    const Gc<Link> second = *(*root.first)->next;
    ASSERT_TRUE(second->next.has_value());
    EXPECT_EQ((*second->next)->bytes.size(), 32u);
  });
  EXPECT_EQ(arena.metrics().live_objects, 3u);
  EXPECT_GE(arena.metrics().censuses, 1u);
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
  // An owner that reports it keeps it counted as alive.
  arena->mutate([](Mutation& mc, BufferRoot& root) {
    root.buffers.push_back(mc.make<Buffer>(3 * kMiB));
    mc.add_external_debt(3 * kMiB);
    EXPECT_TRUE(mc.over_budget());
    root.buffers.clear();
  });
  arena->clear_over_budget();
  arena->collect_all();
  EXPECT_FALSE(arena->over_budget());
  // With no owner it is garbage, which stops nothing below its own bound,
  // and counts past that bound.
  arena->mutate([](Mutation& mc, BufferRoot&) {
    mc.add_external_debt(3 * kMiB);
    EXPECT_FALSE(mc.over_budget());
    mc.add_external_debt(6 * kMiB);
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

// Memory that is left out rather than refused is judged by what may be
// alive: a long mutation's garbage leaves its room, what lives and what was
// made since the last count take it, and garbage near its own bound leaves
// only what is left under that bound.
TEST(Budget, RoomLeftIsJudgedByWhatMayBeAlive) {
  constexpr std::size_t kSlack = 64 * 1024;  // the buffers' own objects
  auto arena = make_buffer_arena(10 * kMiB);
  arena->mutate([](Mutation& mc, BufferRoot& root) {
    root.buffers.push_back(*take(mc, 4 * kMiB));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(take(mc, kMiB).has_value()) << i;  // dropped at once
    EXPECT_LE(mc.budget_room(), 6 * kMiB);
    EXPECT_GT(mc.budget_room(), 6 * kMiB - kSlack);
    // Kept after the last count: it counts at once.
    root.buffers.push_back(*take(mc, 2 * kMiB));
    EXPECT_LE(mc.budget_room(), 4 * kMiB);
    EXPECT_GT(mc.budget_room(), 4 * kMiB - kSlack);
    // Garbage up to a mebibyte short of four budgets.
    for (int i = 0; i < 13; ++i) ASSERT_TRUE(take(mc, kMiB).has_value()) << i;
    EXPECT_LE(mc.budget_room(), kMiB);
    EXPECT_FALSE(mc.over_budget());
  });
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
