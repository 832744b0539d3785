#pragma once
// Holding arena objects from outside the arena.
//
// A DynamicRootSet lives in the arena's root (or in an object reachable from it)
// and is traced with it. `set.stash(mc, handle)` gives a DynamicRoot<T>, a
// reference-counted token that keeps the object alive, can be stored anywhere
// (a host handle, a pending load task) and outlives mutations. Inside a later
// mutation, `set.fetch(root)` turns the token back into a handle. The object
// stays alive while any copy of the token exists.
//
// Fetching a token from a set other than the one that made it is a broken
// invariant: "mismatched root set". Tokens are not thread-safe: copy and drop
// them on the thread that runs the arena. A token that outlives its set keeps
// nothing alive and cannot be fetched any more.
#include <cstdint>
#include <utility>

#include "base/fatal.hpp"
#include "gc/cell.hpp"
#include "gc/gc.hpp"

namespace gc {

namespace detail {
struct RootEntry {
  const Object* object;
  DynamicRootSet* set;  // nullptr once the set is gone
  RootEntry* prev;
  RootEntry* next;
  std::uint32_t tokens;
};
void release_root_entry(RootEntry* entry);
}  // namespace detail

template <class T>
class DynamicRoot {
public:
  DynamicRoot(const DynamicRoot& other) : entry_(other.entry_) { ++entry_->tokens; }
  DynamicRoot(DynamicRoot&& other) noexcept : entry_(std::exchange(other.entry_, nullptr)) {}
  DynamicRoot& operator=(DynamicRoot other) noexcept {
    std::swap(entry_, other.entry_);
    return *this;
  }
  ~DynamicRoot() {
    if (entry_ && --entry_->tokens == 0) detail::release_root_entry(entry_);
  }

  static bool ptr_eq(const DynamicRoot& a, const DynamicRoot& b) { return a.entry_->object == b.entry_->object; }

private:
  friend class DynamicRootSet;
  explicit DynamicRoot(detail::RootEntry* entry) : entry_(entry) {}
  detail::RootEntry* entry_;
};

class DynamicRootSet {
public:
  DynamicRootSet() = default;
  ~DynamicRootSet();
  DynamicRootSet(const DynamicRootSet&) = delete;
  DynamicRootSet& operator=(const DynamicRootSet&) = delete;

  template <class T>
  DynamicRoot<T> stash(Mutation& mc, Gc<T> handle) {
    mc.heap_.write_barrier(*handle);
    return DynamicRoot<T>(add(handle.get()));
  }
  template <class T>
  DynamicRoot<CellObject<T>> stash(Mutation& mc, GcCell<T> cell) {
    return stash(mc, cell.as_gc());
  }

  // The handle behind a token made by this set. Needs an open mutation: the
  // handle is only safe to use inside one.
  template <class T>
  Gc<T> fetch(const Mutation&, const DynamicRoot<T>& root) const {
    if (root.entry_ == nullptr || root.entry_->set != this) [[unlikely]]
      base::fatal("mismatched root set");
    return Gc<T>(static_cast<T*>(const_cast<Object*>(root.entry_->object)));
  }

  // The number of objects held (one per stash whose tokens are not all gone).
  std::size_t size() const { return size_; }

  void trace(Tracer& tracer) const;

private:
  friend void detail::release_root_entry(detail::RootEntry* entry);
  detail::RootEntry* add(const Object* object);

  detail::RootEntry* head_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace gc
