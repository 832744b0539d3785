#pragma once
// A table whose entries are named by a slot index and a version. Removing an
// entry bumps its slot's version, so handles to it go stale instead of naming
// whatever takes the slot next. Slot 0 is reserved at creation: a live handle
// always has index 1 or more, leaving index 0 free for "no entry" in records
// that store raw indices.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/fatal.hpp"

namespace kestrune {

struct SlotKey {
  std::uint32_t index = 0;
  std::uint32_t version = 0;  // odd while the slot is live
  friend bool operator==(const SlotKey&, const SlotKey&) = default;
};

template <class T>
class SlotMap {
public:
  // Slots a table may ever hold; inserting past it is a broken invariant.
  static constexpr std::uint32_t kMaxSlots = 4294967295u;

  SlotMap() { slots_.push_back(Slot{}); }  // the reserved slot 0, never live

  SlotKey insert(T value) {
    if (free_head_ != 0) {
      const std::uint32_t index = free_head_;
      Slot& slot = slots_[index];
      free_head_ = slot.next_free;
      slot.value.emplace(std::move(value));
      slot.version += 1;  // even (free) to odd (live)
      ++live_;
      return SlotKey{index, slot.version};
    }
    if (slots_.size() >= max_slots_) [[unlikely]]
      base::fatal("SlotMap is full");
    Slot slot;
    slot.value.emplace(std::move(value));
    slot.version = 1;
    slots_.push_back(std::move(slot));
    ++live_;
    return SlotKey{static_cast<std::uint32_t>(slots_.size() - 1), 1};
  }

  T* get(SlotKey key) {
    if (key.index == 0 || key.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[key.index];
    return slot.version == key.version && slot.value ? &*slot.value : nullptr;
  }
  const T* get(SlotKey key) const { return const_cast<SlotMap*>(this)->get(key); }

  std::optional<T> remove(SlotKey key) {
    T* value = get(key);
    if (value == nullptr) return std::nullopt;
    Slot& slot = slots_[key.index];
    std::optional<T> out(std::move(*value));
    slot.value.reset();
    slot.version += 1;  // odd to even: every handle to it is now stale
    slot.next_free = free_head_;
    free_head_ = key.index;
    --live_;
    return out;
  }

  // Removes every entry (their handles go stale).
  template <class F>
  void drain(F&& on_entry) {
    for (std::uint32_t i = 1; i < slots_.size(); ++i) {
      if (slots_[i].value) remove_and_call(i, on_entry);
    }
  }

  // Calls `f` with the key of every live entry, in ascending slot order.
  template <class F>
  void for_each_key(F&& f) const {
    for (std::uint32_t i = 1; i < slots_.size(); ++i) {
      if (slots_[i].value) f(SlotKey{i, slots_[i].version});
    }
  }

  std::size_t size() const { return live_; }
  bool empty() const { return live_ == 0; }

  // Lowers the capacity limit, so that tests can reach "SlotMap is full".
  void set_max_slots_for_tests(std::size_t max) { max_slots_ = max; }

private:
  struct Slot {
    std::optional<T> value;
    std::uint32_t version = 0;
    std::uint32_t next_free = 0;
  };
  template <class F>
  void remove_and_call(std::uint32_t index, F& on_entry) {
    auto value = remove(SlotKey{index, slots_[index].version});
    on_entry(std::move(*value));
  }

  std::vector<Slot> slots_;
  std::uint32_t free_head_ = 0;
  std::size_t live_ = 0;
  std::size_t max_slots_ = kMaxSlots;
};

}  // namespace kestrune
