// The arena's costs against plain new/delete, and the marking rate.
//   bench_gc --benchmark_filter=Alloc   allocation and reclamation of 10 million small objects
//   bench_gc --benchmark_filter=Mark    full collections of a live graph of 1 million objects
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "gc/arena.hpp"

namespace {

constexpr int kBatch = 1000;      // objects per mutation (per "frame")
constexpr int kBatches = 10'000;  // 10 million objects in all
constexpr int kLiveGraph = 1'000'000;

// A small engine object: two handles and a number.
class Small final : public gc::Object {
public:
  explicit Small(std::int64_t value) : value(value) {}
  void trace(gc::Tracer& tracer) const override {
    tracer.trace(next);
    tracer.trace(other);
  }
  std::int64_t value;
  std::optional<gc::Gc<Small>> next;
  std::optional<gc::Gc<Small>> other;
};

// The same payload as a plain heap object.
struct Plain {
  virtual ~Plain() = default;
  std::int64_t value;
  Plain* next = nullptr;
  Plain* other = nullptr;
  explicit Plain(std::int64_t value) : value(value) {}
};

struct Root {
  std::optional<gc::Gc<Small>> head;
  void trace(gc::Tracer& tracer) const { tracer.trace(head); }
};

// Allocate a batch of garbage per mutation, collect_debt after each, as the
// player does per frame. Includes the sweeps that reclaim everything.
void BM_AllocArenaCollect(benchmark::State& state) {
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  for (auto _ : state) {
    arena.mutate([](gc::Mutation& mc, Root&) {
      for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(mc.make<Small>(i));
    });
    arena.collect_debt();
  }
  arena.collect_all();
  state.SetItemsProcessed(state.iterations() * kBatch);
  state.counters["collections"] = static_cast<double>(arena.metrics().collections);
}
BENCHMARK(BM_AllocArenaCollect)->Iterations(kBatches)->Unit(benchmark::kMicrosecond);

// new/delete with the same lifetime shape: a batch lives, then all of it goes.
void BM_AllocNewDeleteBatch(benchmark::State& state) {
  std::vector<Plain*> batch;
  batch.reserve(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) batch.push_back(new Plain(i));
    benchmark::DoNotOptimize(batch.data());
    for (Plain* p : batch) delete p;
    batch.clear();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_AllocNewDeleteBatch)->Iterations(kBatches)->Unit(benchmark::kMicrosecond);

// new immediately followed by delete: the allocator's best case.
void BM_AllocNewDeleteImmediate(benchmark::State& state) {
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      Plain* p = new Plain(i);
      benchmark::DoNotOptimize(p);
      delete p;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_AllocNewDeleteImmediate)->Iterations(kBatches)->Unit(benchmark::kMicrosecond);

// A full collection of a graph in which everything is alive: a list of one
// million objects, each also pointing at a random earlier one. Each collection
// marks every object and then sweeps them (clearing marks).
void BM_MarkLiveGraph(benchmark::State& state) {
  gc::Arena<Root> arena([](gc::Mutation&) { return Root{}; });
  arena.mutate([](gc::Mutation& mc, Root& root) {
    std::mt19937 random(42);
    std::vector<gc::Gc<Small>> all;
    all.reserve(kLiveGraph);
    all.push_back(mc.make<Small>(0));
    for (int i = 1; i < kLiveGraph; ++i) {
      auto object = mc.make<Small>(i);
      gc::Gc<Small>::write(mc, object).next = all.back();
      gc::Gc<Small>::write(mc, object).other = all[random() % all.size()];
      all.push_back(object);
    }
    root.head = all.back();
  });
  arena.collect_all();
  for (auto _ : state) arena.collect_all();
  if (arena.metrics().live_objects != static_cast<std::size_t>(kLiveGraph)) state.SkipWithError("graph not alive");
  state.SetItemsProcessed(state.iterations() * kLiveGraph);
}
BENCHMARK(BM_MarkLiveGraph)->Unit(benchmark::kMillisecond);

}  // namespace
