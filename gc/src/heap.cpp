#include "gc/heap.hpp"

#include <absl/container/flat_hash_map.h>

#include <algorithm>

namespace gc {

struct Heap::WeakTable {
  absl::flat_hash_map<const Object*, detail::WeakSlot*> slots;
};

Heap::Heap() : weak_(new WeakTable) {}

Heap::~Heap() {
  // Everything is unreachable now. The whole heap goes at once: weak slots
  // still held outside learn in one pass over the table that their targets
  // are gone (the rest go with it), and no object is given back to a pool,
  // since the chunks themselves are freed, nor looked up in the table.
  phase_ = Phase::Sweeping;
  for (const auto& [object, slot] : weak_->slots) {
    slot->target = nullptr;
    if (slot->handles == 0) delete slot;
  }
  weak_->slots.clear();
  const std::size_t count = objects_.size();
  Object** const all = objects_.data();
  for (std::size_t i = 0; i < count; ++i) {
    prefetch_ahead(all, i, count);
    Object* object = all[i];
    const bool is_pooled = (object->gc_flags_ & kFlagPooled) != 0;
    object->~Object();
    if (!is_pooled) ::operator delete(static_cast<void*>(object));
  }
  objects_.clear();
  for (void* chunk : chunks_) ::operator delete(chunk);
  delete weak_;
}

void Heap::release_unadopted(void* memory, std::size_t size, std::size_t align) {
  if (pooled(size, align)) {
    auto* slot = static_cast<FreeSlot*>(memory);
    const std::size_t cls = size_class(size);
    slot->next = free_[cls];
    free_[cls] = slot;
  } else {
    ::operator delete(memory);
  }
}

void Heap::grow_objects() { objects_.reserve(std::max<std::size_t>(1024, objects_.capacity() * 2)); }

void* Heap::allocate_pooled_slow(std::size_t cls) {
  const std::size_t size = (cls + 1) * kPoolAlign;
  if (static_cast<std::size_t>(bump_end_ - bump_) < size) {
    // The tail of the old chunk (less than one object) is left unused.
    auto* chunk = static_cast<std::byte*>(::operator new(kChunkSize));
    chunks_.push_back(chunk);
    bump_ = chunk;
    bump_end_ = chunk + kChunkSize;
  }
  void* memory = bump_;
  bump_ += size;
  return memory;
}

detail::WeakSlot* Heap::weak_slot(const Object& object) {
  if (object.gc_flags_ & kFlagHasWeakSlot) {
    detail::WeakSlot* slot = weak_->slots.find(&object)->second;
    ++slot->handles;
    return slot;
  }
  auto* slot = new detail::WeakSlot{&object, 1};
  weak_->slots.emplace(&object, slot);
  const_cast<Object&>(object).gc_flags_ |= kFlagHasWeakSlot;
  return slot;
}

void Heap::release_weak_slot(detail::WeakSlot* slot) {
  if (--slot->handles == 0 && slot->target == nullptr) delete slot;
}

void Heap::collect_with(void (*trace_roots)(const void*, Tracer&), const void* context) {
  phase_ = Phase::Marking;
  std::size_t external = 0;
  Tracer tracer(gray_, external);
  trace_roots(context, tracer);
  while (!gray_.empty()) {
    const Object* object = gray_.back();
    gray_.pop_back();
    object->trace(tracer);
  }
  budget_.recount_external(external);
  std::erase_if(weak_sweepers_, [](const auto& entry) {
    if (!is_marked(*entry.first)) return true;
    entry.second(*entry.first);
    return false;
  });
  phase_ = Phase::Sweeping;
  sweep();
  phase_ = Phase::Idle;
  ++collections_;
  settle_debt();
}

void Heap::settle_debt() {
  // The next collection comes after as much has been allocated as is alive now,
  // so the collector's work stays proportional to the allocation.
  debt_ = 0;
  threshold_ = std::max(kMinThreshold, live_bytes_);
  budget_.count_live(used_bytes(), live_bytes_);
}

void Heap::take_census() {
  if (census_roots_ == nullptr || phase_ != Phase::Idle) return;
  // Marks as a collection does, but keeps a list of what it marked, so the
  // marks can be cleared without a walk over every object (most of what a
  // census meets is garbage, which it never touches). Objects still being
  // built are not in the array of objects; the list reaches them all the
  // same, so no mark is left behind to hide an object from the next
  // collection's marking.
  phase_ = Phase::Marking;
  std::size_t external = 0;
  std::size_t reached = 0;
  Tracer tracer(gray_, external);
  census_roots_(census_context_, tracer);
  while (!gray_.empty()) {
    const Object* object = gray_.back();
    gray_.pop_back();
    census_marked_.push_back(object);
    reached += object->gc_size_ + kEntryBytes;
    object->trace(tracer);
  }
  for (const Object* object : census_marked_) object->gc_marked_ = 0;
  // The list goes with the census: it is as long as what lives.
  std::vector<const Object*>().swap(census_marked_);
  phase_ = Phase::Idle;
  ++censuses_;
  budget_.count_live(reached + external, live_bytes_);
}

void Heap::prefetch_ahead(Object* const* all, std::size_t i, std::size_t count) {
  // The objects a few places ahead are fetched while this one is handled:
  // their marks, and for a dead one what its destructor reads.
  constexpr std::size_t kAhead = 8;
  constexpr std::size_t kFetchedBytes = 256;
  if (i + kAhead >= count) return;
  const char* ahead = reinterpret_cast<const char*>(all[i + kAhead]);
  for (std::size_t offset = 0; offset < kFetchedBytes; offset += 64) __builtin_prefetch(ahead + offset);
}

void Heap::sweep() {
  const std::size_t count = objects_.size();
  Object** const all = objects_.data();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    prefetch_ahead(all, i, count);
    Object* object = all[i];
    if (object->gc_marked_) {
      object->gc_marked_ = 0;
      all[kept++] = object;
    } else {
      destroy(object);
    }
  }
  // The array keeps its room, as the pools keep the slots of freed objects.
  objects_.resize(kept);
}

void Heap::destroy(Object* object) {
  const std::uint32_t size = object->gc_size_;
  const std::uint8_t flags = object->gc_flags_;
  if (flags & kFlagHasWeakSlot) {
    auto it = weak_->slots.find(object);
    detail::WeakSlot* slot = it->second;
    weak_->slots.erase(it);
    slot->target = nullptr;
    if (slot->handles == 0) delete slot;
  }
  object->~Object();
  if (flags & kFlagPooled) {
    auto* slot = reinterpret_cast<FreeSlot*>(object);
    const std::size_t cls = size_class(size);
    slot->next = free_[cls];
    free_[cls] = slot;
  } else {
    ::operator delete(static_cast<void*>(object));
  }
  live_bytes_ -= size + kEntryBytes;
  --live_objects_;
  ++freed_objects_;
}

Metrics Heap::metrics() const {
  return Metrics{
      .live_bytes = live_bytes_,
      .live_objects = live_objects_,
      .debt_bytes = debt_,
      .external_bytes = budget_.external_bytes(),
      .budget_bytes = budget_.limit(),
      .threshold_bytes = threshold_,
      .collections = collections_,
      .censuses = censuses_,
      .freed_objects = freed_objects_,
  };
}

}  // namespace gc
