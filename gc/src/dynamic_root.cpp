/*
 * Keeps a set of extra roots as a doubly linked list, so that an entry is unlinked without a
 * search, and hands each listed object to the tracer.
 */
#include "gc/dynamic_root.hpp"

namespace gc {

namespace detail {
void release_root_entry(RootEntry* entry) {
  // A null set means the set was destroyed first: nothing to unlink.
  if (DynamicRootSet* set = entry->set) {
    if (entry->prev) entry->prev->next = entry->next;
    else set->head_ = entry->next;
    if (entry->next) entry->next->prev = entry->prev;
    --set->size_;
  }
  delete entry;
}
}  // namespace detail

DynamicRootSet::~DynamicRootSet() {
  // Tokens that outlive the set keep their entries (and nothing alive).
  for (detail::RootEntry* entry = head_; entry != nullptr;) {
    // Read before the links are cleared, or the walk would end after one entry.
    detail::RootEntry* next = entry->next;
    entry->set = nullptr;
    entry->prev = entry->next = nullptr;
    entry = next;
  }
}

detail::RootEntry* DynamicRootSet::add(const Object* object) {
  auto* entry = new detail::RootEntry{object, this, nullptr, head_, 1};
  if (head_) head_->prev = entry;
  head_ = entry;
  ++size_;
  return entry;
}

void DynamicRootSet::trace(Tracer& tracer) const {
  for (const detail::RootEntry* entry = head_; entry != nullptr; entry = entry->next) {
    tracer.trace_object(*entry->object);
  }
}

}  // namespace gc
