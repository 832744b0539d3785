#pragma once
// The slot values of one object record: a fixed-length array copied from its
// vtable's default slots when the record is made. Placed in the record's own
// allocation when the record is made with a tail (gc::Mutation::make_with_tail),
// so that making and freeing a small object is one allocation; otherwise in
// storage of its own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "base/fatal.hpp"
#include "core/avm2/value.hpp"
#include "gc/gc.hpp"

namespace kestrune::avm2 {

class SlotStorage {
public:
  explicit SlotStorage(const std::vector<Value>& defaults);
  // In `tail`, which holds tail_bytes(defaults.size()) bytes. (Inline: it
  // is on the path of every small object made.)
  SlotStorage(gc::Tail tail, const std::vector<Value>& defaults)
      : values_(static_cast<Value*>(tail.memory)), count_(checked_count(defaults)), owned_(false) {
    if (tail.bytes < tail_bytes(defaults.size())) [[unlikely]]
      base::fatal("Slot tail too small");
    for (std::uint32_t i = 0; i < count_; ++i) ::new (&values_[i]) Value(defaults[i]);
  }
  ~SlotStorage() {
    if (owned_) delete[] values_;
  }
  SlotStorage(const SlotStorage&) = delete;
  SlotStorage& operator=(const SlotStorage&) = delete;

  static constexpr std::size_t tail_bytes(std::size_t count) { return count * sizeof(Value); }

  std::size_t size() const { return count_; }
  Value& operator[](std::size_t id) { return values_[id]; }
  const Value& operator[](std::size_t id) const { return values_[id]; }
  const Value* begin() const { return values_; }
  const Value* end() const { return values_ + count_; }

private:
  static std::uint32_t checked_count(const std::vector<Value>& defaults) {
    if (defaults.size() > UINT32_MAX) [[unlikely]]
      base::fatal("Too many slots");
    return static_cast<std::uint32_t>(defaults.size());
  }
  // Values in a tail need no destructor: they are trivially destructible.
  static_assert(std::is_trivially_copyable_v<Value>);
  Value* values_;
  std::uint32_t count_;
  bool owned_;  // values_ is an array of its own (else in a tail, or none)
};

}  // namespace kestrune::avm2
