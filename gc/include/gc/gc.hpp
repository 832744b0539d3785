#pragma once
// Handles into a garbage-collected arena and the mutation context.
//
// Mutation: the proof that the arena is open for changes. Arena::mutate lends
// one to its closure; every allocation and every store of a handle takes it.
// Nothing is collected while a mutation runs, so Gc handles in local variables,
// arguments and containers on the C++ stack stay valid until the closure
// returns, with no rooting. A handle must not outlive the mutation unless it is
// reachable from the root (or stashed as a DynamicRoot): the next collection
// frees everything else.
//
// Gc<T>: a pointer-sized, trivially copyable, never-null handle to an object T
// (derived from gc::Object). Reading goes through `->` and `*` (const access);
// changing the object goes through Gc::write (which passes the write barrier) or
// through a GcCell inside it. Handles compare and hash by address: objects never
// move, so the address is the identity.
//
// GcWeak<T>: a handle that does not keep its target alive. `upgrade(mc)` gives
// the target while it lives and nothing once it has been collected. Weak
// handles are reference-counted (copying one is not free), need no tracing, and
// may be held anywhere, even outside the arena or after it is gone.
#include <cstddef>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/fatal.hpp"
#include "gc/heap.hpp"
#include "gc/object.hpp"
#include "gc/tracer.hpp"

namespace gc {

template <class T>
class Gc;
template <class T>
class GcWeak;
template <class T>
class GcCell;
template <class Root>
class Arena;
class DynamicRootSet;

class Mutation {
public:
  Mutation(const Mutation&) = delete;
  Mutation& operator=(const Mutation&) = delete;

  // Allocates a T in the arena, constructed from `args`. The new object is alive
  // at least until the end of the mutation; after that only if reachable.
  template <class T, class... Args>
  Gc<T> make(Args&&... args);
  // The same with `tail_bytes` more in the object's own allocation, laid out
  // just after it (an array whose length is known when the object is made);
  // T is constructed from a Tail describing that memory, then `args`. The
  // tail counts as the object's bytes and is freed with it; T owns what it
  // places there (only trivially destructible contents: no destructor runs
  // over the tail).
  template <class T, class... Args>
  Gc<T> make_with_tail(std::size_t tail_bytes, Args&&... args);

  // Counts memory an object holds outside the arena (a string buffer, pixels)
  // towards the next collection, so that big outside buffers are collected in
  // time, and against the budget.
  void add_external_debt(std::size_t bytes) { heap_.add_external_debt(bytes); }

  // The arena's memory budget (gc/budget.hpp). reserve: may `bytes` more of
  // outside memory be taken? Ask before allocating anything whose size a
  // script or a movie chose; on false allocate nothing and turn the refusal
  // into the script's error or a stop.
  [[nodiscard]] bool reserve(std::size_t bytes) { return heap_.reserve(bytes); }
  // The same question for memory that add_external_debt will count once it
  // is taken (arena strings): nothing is counted here.
  [[nodiscard]] bool fits(std::size_t bytes) { return heap_.fits(bytes); }
  // Uncounts reserved memory that was freed before any collection could see
  // it go (WorkingMemory).
  void give_back(std::size_t bytes) { heap_.give_back(bytes); }
  // Memory a piece of work takes for itself (WorkingMemory): alive until
  // it is given back, whatever a live count finds.
  [[nodiscard]] bool reserve_working(std::size_t bytes) { return heap_.reserve_working(bytes); }
  void give_back_working(std::size_t bytes) { heap_.give_back_working(bytes); }
  // Whether a request was refused, or what lives has passed the budget
  // (loops making many small objects are caught by polling this): garbage
  // made since the last collection does not count until it passes the
  // larger bound of garbage (gc/budget.hpp).
  bool over_budget() const { return heap_.poll_budget(); }
  std::size_t budget() const { return heap_.budget(); }
  // The bytes left under the budget for what may be alive (garbage a long
  // script made does not shrink it); asking this refuses nothing.
  std::size_t budget_room() const { return heap_.budget_room(); }
  // Marks the budget passed when memory ran out without a refusal (the
  // system allocator failed), so the scripts are stopped as at the budget.
  void mark_over_budget() { heap_.mark_over_budget(); }
  // Lends `bytes` of room past the budget for a bounded piece of work that
  // must not fail for want of it; BudgetRoom gives it back.
  Budget::Loan lend_budget(std::size_t bytes) { return heap_.lend_budget(bytes); }
  void repay_budget(const Budget::Loan& loan) { heap_.repay_budget(loan); }

  // Registers an object whose weak references are pruned at each collection
  // (Heap::add_weak_sweeper).
  void add_weak_sweeper(const Object& owner, Heap::WeakSweeper sweeper) { heap_.add_weak_sweeper(owner, sweeper); }

private:
  template <class>
  friend class Arena;
  template <class>
  friend class Gc;
  template <class>
  friend class GcWeak;
  template <class>
  friend class GcCell;
  friend class DynamicRootSet;

  explicit Mutation(Heap& heap) : heap_(heap) {}
  template <class T, class... Args>
  Gc<T> construct_in(void* memory, std::size_t size, Args&&... args);
  Heap& heap_;
};

// The memory after an object made by Mutation::make_with_tail.
struct Tail {
  void* memory;
  std::size_t bytes;
};

// Memory a piece of work takes for itself while it runs and frees when it
// ends (a sort's copy of the elements, a verifier's tables of one method):
// each part is asked of the budget before it is taken, and all of it stops
// counting when the scope ends. Work nested inside other work (a sort
// called from a sort's comparison) counts on top of what the outer work
// holds, so nesting cannot take more than the budget.
class WorkingMemory {
public:
  explicit WorkingMemory(Mutation& mc) : mc_(mc) {}
  ~WorkingMemory() { mc_.give_back_working(taken_); }
  WorkingMemory(const WorkingMemory&) = delete;
  WorkingMemory& operator=(const WorkingMemory&) = delete;

  // Whether `bytes` more may be taken; counted if so, refused (and the
  // budget exceeded) if not.
  [[nodiscard]] bool take(std::size_t bytes) {
    if (!mc_.reserve_working(bytes)) return false;
    taken_ += bytes;
    return true;
  }
  // `count` items of `item_bytes` each, refused when the product overflows.
  [[nodiscard]] bool take(std::size_t count, std::size_t item_bytes) {
    if (item_bytes != 0 && count > Budget::kUnlimited / item_bytes) {
      mc_.mark_over_budget();
      return false;
    }
    return take(count * item_bytes);
  }
  std::size_t taken() const { return taken_; }

private:
  Mutation& mc_;
  std::size_t taken_ = 0;
};

// Room past the budget for the life of the scope (Mutation::lend_budget).
class BudgetRoom {
public:
  BudgetRoom(Mutation& mc, std::size_t bytes) : mc_(mc), loan_(mc.lend_budget(bytes)) {}
  ~BudgetRoom() { mc_.repay_budget(loan_); }
  BudgetRoom(const BudgetRoom&) = delete;
  BudgetRoom& operator=(const BudgetRoom&) = delete;

private:
  Mutation& mc_;
  Budget::Loan loan_;
};

template <class T>
class Gc {
public:
  // Upcasts are implicit: Gc<MovieClip> converts to Gc<DisplayObjectBase>.
  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Gc(Gc<U> other) : ptr_(other.ptr_) {}

  const T* operator->() const noexcept { return ptr_; }
  const T& operator*() const noexcept { return *ptr_; }
  const T* get() const noexcept { return ptr_; }

  // Mutable access to the object, passing the write barrier first. Use it for
  // every change of a field that holds a handle (and for other fields of objects
  // without a GcCell); the reference must not be kept past the mutation.
  static T& write(Mutation& mc, Gc handle) {
    mc.heap_.write_barrier(*handle.ptr_);
    return *handle.ptr_;
  }

  // A weak handle to the same object.
  GcWeak<T> downgrade(Mutation& mc) const;

  // The handle of an object known to live in an arena (typically `this` inside
  // a member function; not inside its constructor, which runs before the arena
  // has adopted the object). A pointer to anything else is fatal.
  static Gc from_raw(const T* object) {
    if (object == nullptr || !Heap::in_arena(*object)) [[unlikely]]
      base::fatal("Gc::from_raw of an object that is not in an arena");
    return Gc(const_cast<T*>(object));
  }

  // Unchecked downcast, for code that has already checked the object's kind tag.
  template <class U>
  Gc<U> cast() const {
    return Gc<U>(static_cast<U*>(ptr_));
  }

  static bool ptr_eq(Gc a, Gc b) { return a.ptr_ == b.ptr_; }
  friend bool operator==(Gc a, Gc b) { return a.ptr_ == b.ptr_; }

private:
  template <class>
  friend class Gc;
  friend class Mutation;
  template <class>
  friend class GcWeak;
  friend class DynamicRootSet;

  // (Checked here rather than on the class: an object may hold handles of its
  // own, still incomplete, type.)
  explicit Gc(T* object) : ptr_(object) {
    static_assert(std::is_base_of_v<Object, T>, "arena objects derive from gc::Object");
  }
  T* ptr_;
};

static_assert(sizeof(Gc<Object>) == sizeof(void*));
static_assert(std::is_trivially_copyable_v<Gc<Object>>);

template <class T>
struct Trace<Gc<T>> {
  static void trace(Tracer& tracer, Gc<T> handle) { tracer.trace_object(*handle); }
};

template <class T>
class GcWeak {
public:
  // An empty weak handle, which never upgrades.
  GcWeak() = default;
  GcWeak(const GcWeak& other) : slot_(other.slot_) {
    if (slot_) ++slot_->handles;
  }
  GcWeak(GcWeak&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)) {}
  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) GcWeak(const GcWeak<U>& other) : slot_(other.slot_) {
    if (slot_) ++slot_->handles;
  }
  GcWeak& operator=(GcWeak other) noexcept {
    std::swap(slot_, other.slot_);
    return *this;
  }
  ~GcWeak() {
    if (slot_) Heap::release_weak_slot(slot_);
  }

  // The target while it lives. Fails once the target has been freed, and for a
  // target that the sweep in progress is about to free.
  std::optional<Gc<T>> upgrade(const Mutation& mc) const {
    if (slot_ == nullptr || slot_->target == nullptr) return std::nullopt;
    if (!mc.heap_.weak_visible(*slot_->target)) return std::nullopt;
    return Gc<T>(static_cast<T*>(const_cast<Object*>(slot_->target)));
  }

  // Whether this is a default-made handle, made from no object at all.
  bool is_empty() const noexcept { return slot_ == nullptr; }

  // Whether both handles were made from the same object (also after its death).
  static bool ptr_eq(const GcWeak& a, const GcWeak& b) { return a.slot_ == b.slot_; }

private:
  template <class>
  friend class Gc;
  template <class>
  friend class GcWeak;
  explicit GcWeak(detail::WeakSlot* slot) : slot_(slot) {}
  detail::WeakSlot* slot_ = nullptr;
};

template <class T>
struct Trace<GcWeak<T>> {
  static void trace(Tracer&, const GcWeak<T>&) {}
};

template <class T>
GcWeak<T> Gc<T>::downgrade(Mutation& mc) const {
  return GcWeak<T>(mc.heap_.weak_slot(*ptr_));
}

template <class T, class... Args>
Gc<T> Mutation::make(Args&&... args) {
  return construct_in<T>(heap_.allocate(sizeof(T), alignof(T)), sizeof(T), std::forward<Args>(args)...);
}

template <class T, class... Args>
Gc<T> Mutation::make_with_tail(std::size_t tail_bytes, Args&&... args) {
  const std::size_t size = sizeof(T) + tail_bytes;
  void* memory = heap_.allocate(size, alignof(T));
  return construct_in<T>(memory, size, Tail{static_cast<std::byte*>(memory) + sizeof(T), tail_bytes},
                         std::forward<Args>(args)...);
}

template <class T, class... Args>
Gc<T> Mutation::construct_in(void* memory, std::size_t size, Args&&... args) {
  static_assert(std::is_base_of_v<Object, T>, "arena objects derive from gc::Object");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "over-aligned arena objects are not supported");
  T* object;
  if constexpr (std::is_nothrow_constructible_v<T, Args&&...>) {
    object = ::new (memory) T(std::forward<Args>(args)...);
  } else {
    try {
      object = ::new (memory) T(std::forward<Args>(args)...);
    } catch (...) {
      heap_.release_unadopted(memory, size, alignof(T));
      throw;
    }
  }
  heap_.adopt(object, size, alignof(T));
  return Gc<T>(object);
}

}  // namespace gc

template <class T>
struct std::hash<gc::Gc<T>> {
  std::size_t operator()(gc::Gc<T> handle) const noexcept { return std::hash<const T*>{}(handle.get()); }
};
