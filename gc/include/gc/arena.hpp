#pragma once
// A tracing garbage-collected arena: the home of every engine object of one
// player. Include this header to get the whole collector API.
//
//   struct PlayerRoot {
//     gc::Gc<Stage> stage;
//     gc::DynamicRootSet roots;
//     void trace(gc::Tracer& t) const { t.trace(stage); t.trace(roots); }
//   };
//   gc::Arena<PlayerRoot> arena([](gc::Mutation& mc) { return PlayerRoot{mc.make<Stage>()}; });
//   arena.mutate([](gc::Mutation& mc, PlayerRoot& root) { ... });
//   arena.collect_debt();
//
// Rules:
//   - Arena::mutate is the only way in. Inside, handles are plain pointers that
//     are copied freely; nothing is collected until the closure returns. A
//     mutate inside a mutate is the fatal "arena already borrowed".
//   - Collections run only between mutations: collect_debt() after each one
//     (cheap unless enough has been allocated since the last collection: as much
//     as was alive after it, and at least 1 MiB), collect_all() when a full
//     collection is wanted now (tests, memory pressure).
//   - The roots are the arena's root value and every DynamicRootSet reachable
//     from it; an object survives a collection when it is reachable from them.
//   - Unreachable objects are destroyed exactly once, in no particular order;
//     the arena's destructor destroys the root and then every object.
//   - An Arena does not move (dynamic roots and the root live inside it); hold
//     it by value in its owner or behind a unique_ptr.
//   - An arena, its handles and its tokens belong to one thread (the player's);
//     nothing in here takes a lock.
#include <type_traits>
#include <utility>

#include "base/fatal.hpp"
#include "gc/cell.hpp"
#include "gc/dynamic_root.hpp"
#include "gc/gc.hpp"
#include "gc/heap.hpp"
#include "gc/object.hpp"
#include "gc/tracer.hpp"

namespace gc {

template <class Root>
class Arena {
public:
  // `make_root(Mutation&)` builds the root value inside the first mutation.
  template <class MakeRoot>
  requires std::is_same_v<std::invoke_result_t<MakeRoot&, Mutation&>, Root>
  explicit Arena(MakeRoot&& make_root) {
    Mutation mc(heap_);
    MutationScope scope(heap_);
    // Built in place, so the root may be a type that cannot move.
    ::new (static_cast<void*>(&root_)) Root(make_root(mc));
    heap_.set_census_roots(
        [](const void* root, Tracer& tracer) { tracer.trace(*static_cast<const Root*>(root)); }, &root_);
  }
  // The root goes first, then the heap's destructor destroys every object.
  ~Arena() {
    heap_.set_census_roots(nullptr, nullptr);
    root_.~Root();
  }
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Runs `f(Mutation&, Root&)` and returns its result. The result must not hold
  // handles unless they are reachable from the root.
  template <class F>
  requires std::is_invocable_v<F&, Mutation&, Root&>
  decltype(auto) mutate(F&& f) {
    if (heap_.mutating()) [[unlikely]]
      base::fatal("arena already borrowed");
    MutationScope scope(heap_);
    Mutation mc(heap_);
    return f(mc, root_);
  }

  // Collects when enough has been allocated since the last collection.
  void collect_debt() {
    check_idle();
    heap_.collect_debt(RootTracer{root_});
  }
  // A full collection now.
  void collect_all() {
    check_idle();
    heap_.collect(RootTracer{root_});
  }

  // Counts what the arena holds now as its starting set (Heap::settle_debt):
  // an owner that has just built its long-lived objects calls this, so the
  // first collection does not come before anything could be garbage.
  void settle_debt() {
    check_idle();
    heap_.settle_debt();
  }

  Metrics metrics() const { return heap_.metrics(); }

  // The memory budget (gc/budget.hpp): unlimited until set.
  void set_budget(std::size_t bytes) { heap_.set_budget(bytes); }
  std::size_t budget() const { return heap_.budget(); }
  bool over_budget() const { return heap_.over_budget(); }
  // Forgets a refused request, once the owner has stopped what made it.
  void clear_over_budget() { heap_.clear_over_budget(); }

private:
  struct MutationScope {
    explicit MutationScope(Heap& heap) : heap(heap) { heap.set_mutating(true); }
    ~MutationScope() { heap.set_mutating(false); }
    Heap& heap;
  };
  struct RootTracer {
    const Root& root;
    void operator()(Tracer& tracer) const { tracer.trace(root); }
  };
  void check_idle() const {
    if (heap_.mutating()) [[unlikely]]
      base::fatal("collection requested during a mutation");
  }

  Heap heap_;  // declared first: destroyed after the root
  union {
    Root root_;  // constructed and destroyed by hand, in the order above
  };
};

}  // namespace gc
