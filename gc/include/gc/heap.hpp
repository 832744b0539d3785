#pragma once
// The collector behind an Arena: the allocator, the list of every object, the
// mark-and-sweep cycle, the pacing of collections and the weak-handle slots.
// Engine code never uses Heap directly; it goes through Arena, Mutation and the
// handles.
//
// Allocation: objects up to kMaxPooledSize bytes come from per-size-class free
// lists carved out of 64 KiB chunks, so an allocation is a list pop and a free a
// list push. Under AddressSanitizer every object is a plain operator new instead,
// so that ASan sees each object's lifetime and reports a use after free.
//
// Collection is a full, non-incremental mark and sweep run only between
// mutations. During a mutation the heap may take a live census instead: a
// mark from the roots that frees nothing and only counts what it reached,
// so the budget can tell a long script's garbage from what it keeps
// (gc/budget.hpp). It reaches less than a collection would (handles held
// only by native code are not seen), so it only ever lowers the count. Marking uses an explicit gray stack (no recursion); sweeping walks
// the array of every object, destroys the unmarked objects and clears the
// marks. An array rather than a list threaded through the objects: the sweep
// knows the objects ahead of the one it is at and fetches them early, where a
// list would wait for each object's memory to learn the next one.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "gc/budget.hpp"
#include "gc/object.hpp"
#include "gc/tracer.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define OSTREL_GC_PLAIN_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTREL_GC_PLAIN_ALLOCATION 1
#endif
#endif

namespace gc {

namespace detail {
// The shared slot behind every weak handle to one object. It outlives the object
// while weak handles remain, so a weak handle can always tell that its target is
// gone, even after the object's memory has been reused.
struct WeakSlot {
  const Object* target;   // nullptr once the target has been freed
  std::uint32_t handles;  // weak handles pointing here
};
}  // namespace detail

// Counters for pacing, tests and benchmarks.
struct Metrics {
  std::size_t live_bytes = 0;  // bytes held by live objects (allocator sizes and entries of the object array)
  std::size_t live_objects = 0;
  std::size_t debt_bytes = 0;      // allocated since the last collection (with external bytes)
  std::size_t external_bytes = 0;  // outside memory counted against the budget
  std::size_t budget_bytes = Budget::kUnlimited;
  std::size_t threshold_bytes = 0;  // debt at which collect_debt collects
  std::size_t collections = 0;
  std::size_t censuses = 0;       // live counts taken during mutations
  std::size_t freed_objects = 0;  // in total, over every collection
};

class Heap {
public:
  enum class Phase : std::uint8_t { Idle, Marking, Sweeping };

  // No collection happens before this much has been allocated, so small arenas
  // are not collected over and over.
  static constexpr std::size_t kMinThreshold = 1 << 20;
  static constexpr std::size_t kMaxPooledSize = 256;
  // What each object's entry in the heap's array of objects takes; it
  // counts with the object.
  static constexpr std::size_t kEntryBytes = sizeof(Object*);

  Heap();
  ~Heap();  // destroys every object
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // Raw memory for an object of `size` bytes (alignment at most that of plain
  // operator new); the object is constructed in it and then handed to adopt().
  // release_unadopted() gives it back if construction fails.
  void* allocate(std::size_t size, std::size_t align) {
    // The object's place in the array of objects is taken first, so that a
    // refusal comes before anything is constructed. (Only an object made
    // inside another's constructor can still grow the array in adopt.)
    if (objects_.size() == objects_.capacity()) [[unlikely]]
      grow_objects();
#if !defined(OSTREL_GC_PLAIN_ALLOCATION)
    if (size <= kMaxPooledSize && align <= kPoolAlign) [[likely]] {
      const std::size_t cls = size_class(size);
      if (FreeSlot* slot = free_[cls]) [[likely]] {
        free_[cls] = slot->next;
        prefetch_slot(slot->next, cls);
        return slot;
      }
      return allocate_pooled_slow(cls);
    }
#endif
    return ::operator new(size);
  }
  void adopt(Object* object, std::size_t size, std::size_t align) {
    objects_.push_back(object);
    const std::uint32_t taken = static_cast<std::uint32_t>(allocation_size(size, align));
    object->gc_size_ = taken;
    object->gc_flags_ = pooled(size, align) ? kFlagPooled : 0;
    live_bytes_ += taken + kEntryBytes;
    debt_ += taken + kEntryBytes;
    ++live_objects_;
  }
  void release_unadopted(void* memory, std::size_t size, std::size_t align);

  // Memory an object holds outside the arena (string buffers and the like)
  // counts towards the next collection and against the budget.
  void add_external_debt(std::size_t bytes) {
    debt_ += bytes;
    budget_.add_external(bytes);
  }

  // ----- the memory budget (gc/budget.hpp) -----
  void set_budget(std::size_t bytes) { budget_.set_limit(bytes); }
  std::size_t budget() const { return budget_.limit(); }
  std::size_t used_bytes() const { return budget_.used(live_bytes_); }
  // Whether `bytes` more of outside memory may be taken; counted if so.
  bool reserve(std::size_t bytes) {
    recount_if_stale(bytes);
    if (!budget_.reserve(live_bytes_, bytes)) return false;
    debt_ += bytes;
    return true;
  }
  bool fits(std::size_t bytes) {
    recount_if_stale(bytes);
    return budget_.fits(live_bytes_, bytes);
  }
  void give_back(std::size_t bytes) { budget_.give_back(bytes); }
  // Working memory (gc::WorkingMemory): reserved, and counted alive until
  // given back.
  bool reserve_working(std::size_t bytes) {
    recount_if_stale(bytes);
    if (!budget_.reserve_working(live_bytes_, bytes)) return false;
    debt_ += bytes;
    return true;
  }
  void give_back_working(std::size_t bytes) { budget_.give_back_working(bytes); }
  // Judged by what may be alive, a stale count taken anew first as a poll does.
  std::size_t budget_room() {
    recount_if_stale(0);
    return budget_.room(live_bytes_);
  }
  // The budget's judgement as it stands, taking no new count (between
  // mutations, where a collection is the better count).
  bool over_budget() const { return budget_.exceeded(live_bytes_); }
  // The same question from inside a mutation: a stale live count is taken
  // anew first, so garbage made since the last collection stops nothing.
  bool poll_budget() {
    recount_if_stale(0);
    return budget_.exceeded(live_bytes_);
  }
  void clear_over_budget() { budget_.clear_refusal(); }
  void mark_over_budget() { budget_.refuse(); }
  Budget::Loan lend_budget(std::size_t bytes) { return budget_.lend(live_bytes_, bytes); }
  void repay_budget(const Budget::Loan& loan) { budget_.repay(loan); }

  // Runs a collection when the debt has reached the threshold, or sooner when
  // the arena is close to its budget, so garbage is not what exhausts it.
  template <class TraceRoots>
  void collect_debt(const TraceRoots& trace_roots) {
    if (debt_ >= threshold_ || near_budget()) collect(trace_roots);
  }
  template <class TraceRoots>
  void collect(const TraceRoots& trace_roots) {
    collect_with([](const void* context, Tracer& tracer) { (*static_cast<const TraceRoots*>(context))(tracer); },
                 &trace_roots);
  }

  // Takes everything allocated so far as the starting set, as a collection
  // would that found it all alive: the next collection comes once as much
  // again has been allocated. For an owner that has just built what lives
  // as long as it does, which a collection now would only trace.
  void settle_debt();

  // The roots a live census marks from: set by the arena once its root is
  // built, and traced only while it lives.
  using RootTracerFn = void (*)(const void*, Tracer&);
  void set_census_roots(RootTracerFn trace_roots, const void* context) {
    census_roots_ = trace_roots;
    census_context_ = context;
  }
  // Counts what the roots reach now, freeing nothing, and makes that the
  // budget's live count. Safe at any point of a mutation where the objects
  // are whole; a no-op before the roots are set or during a collection.
  void take_census();

  Phase phase() const { return phase_; }
  // Whether the object was made by Mutation::make (and its constructor finished).
  static bool in_arena(const Object& object) { return object.gc_size_ != 0; }
  static bool is_marked(const Object& object) { return object.gc_marked_ != 0; }
  // Whether the object is alive as far as a weak handle may see: during a sweep
  // an unmarked object is already dead even if not yet freed.
  bool weak_visible(const Object& object) const { return phase_ != Phase::Sweeping || is_marked(object); }

  // The weak slot of an object, made on first use, with one more handle counted.
  detail::WeakSlot* weak_slot(const Object& object);
  // Drops one handle; the slot goes when neither handles nor its target remain.
  static void release_weak_slot(detail::WeakSlot* slot);

  // The hook every store of a handle into an object passes through. The current
  // collector never runs during a mutation, so there is nothing to do; an
  // incremental collector re-grays a black object here.
  void write_barrier(const Object& object) { (void)object; }

  // An object that drops its references to unmarked objects after marking and
  // before the sweep (a table with weak keys). Called once per collection while
  // the owner is marked; forgotten once the owner itself is unmarked. The
  // callback must not allocate.
  using WeakSweeper = void (*)(const Object& owner);
  void add_weak_sweeper(const Object& owner, WeakSweeper sweeper) { weak_sweepers_.push_back({&owner, sweeper}); }

  // Whether a Mutation is open (a collection then would free live locals).
  bool mutating() const { return mutating_; }
  void set_mutating(bool on) { mutating_ = on; }

  Metrics metrics() const;

private:
  static constexpr std::uint8_t kFlagPooled = 1;
  static constexpr std::uint8_t kFlagHasWeakSlot = 2;
  static constexpr std::size_t kPoolAlign = 8;
  static constexpr std::size_t kClassCount = kMaxPooledSize / kPoolAlign;
  static constexpr std::size_t kChunkSize = 64 * 1024;

  struct FreeSlot {
    FreeSlot* next;
  };

  static constexpr std::size_t size_class(std::size_t size) { return (size + kPoolAlign - 1) / kPoolAlign - 1; }
  // The next free slot of a class is fetched when the one before it is
  // taken: freed slots have left the cache by the time they are reused, and
  // the next allocation would otherwise wait for the slot's link, and the
  // constructor for each line it writes.
  static void prefetch_slot(const FreeSlot* slot, std::size_t cls) {
    if (slot == nullptr) return;
    const char* start = reinterpret_cast<const char*>(slot);
    const std::size_t bytes = (cls + 1) * kPoolAlign;
    for (std::size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(start + offset, 1);
  }
  static constexpr bool pooled([[maybe_unused]] std::size_t size, [[maybe_unused]] std::size_t align) {
#if defined(OSTREL_GC_PLAIN_ALLOCATION)
    return false;
#else
    return size <= kMaxPooledSize && align <= kPoolAlign;
#endif
  }
  // What the object takes: its slot of a pool, or the system allocator's
  // block (its size word and rounding) for one too large for the pools.
  static constexpr std::size_t allocation_size(std::size_t size, std::size_t align) {
    return pooled(size, align) ? (size_class(size) + 1) * kPoolAlign : allocator_size(size);
  }

  bool near_budget() const {
    const std::size_t limit = budget_.limit();
    return limit != Budget::kUnlimited && used_bytes() > limit - limit / 4 && debt_ >= limit / 16;
  }
  void recount_if_stale(std::size_t bytes) {
    if (budget_.stale(live_bytes_, bytes)) [[unlikely]]
      take_census();
  }
  void* allocate_pooled_slow(std::size_t cls);
  void grow_objects();
  void collect_with(void (*trace_roots)(const void*, Tracer&), const void* context);
  void sweep();
  static void prefetch_ahead(Object* const* all, std::size_t i, std::size_t count);
  void destroy(Object* object);

  std::vector<Object*> objects_;  // every object of the heap
  FreeSlot* free_[kClassCount] = {};
  std::byte* bump_ = nullptr;
  std::byte* bump_end_ = nullptr;
  std::vector<void*> chunks_;
  std::vector<const Object*> gray_;
  std::vector<const Object*> census_marked_;  // what a census marked, to unmark
  RootTracerFn census_roots_ = nullptr;
  const void* census_context_ = nullptr;
  std::vector<std::pair<const Object*, WeakSweeper>> weak_sweepers_;
  struct WeakTable;
  WeakTable* weak_;  // object → its weak slot, for objects that have one

  std::size_t live_bytes_ = 0;
  std::size_t live_objects_ = 0;
  std::size_t debt_ = 0;
  std::size_t threshold_ = kMinThreshold;
  Budget budget_;
  std::size_t collections_ = 0;
  std::size_t censuses_ = 0;
  std::size_t freed_objects_ = 0;
  Phase phase_ = Phase::Idle;
  bool mutating_ = false;
};

}  // namespace gc
