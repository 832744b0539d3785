#pragma once
// avm1::OperandStack: the values the actions push and pop. Every action goes
// through it, so a push into the room the stack has is a store and a count,
// and only growing is a call. Slots past the top hold stale values that are
// never read or traced.
#include <algorithm>
#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

#include "core/avm1/value.hpp"
#include "gc/tracer.hpp"

namespace kestrune::avm1 {

class OperandStack {
public:
  static_assert(std::is_trivially_copyable_v<Value> && std::is_trivially_destructible_v<Value>);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  [[gnu::always_inline]] void push(Value value) {
    if (size_ == slots_.size()) [[unlikely]]
      grow();
    slots_[size_++] = value;
  }
  // The caller checks that the stack is not empty.
  [[gnu::always_inline]] Value pop_unchecked() { return slots_[--size_]; }
  // The top `n` values, oldest first; the caller checks that there are `n`.
  Value* top(std::size_t n) { return slots_.data() + (size_ - n); }
  void drop(std::size_t n) { size_ -= n; }
  void truncate(std::size_t len) {
    if (size_ > len) size_ = len;
  }
  // Removes the `n` oldest values.
  void drop_oldest(std::size_t n) {
    std::copy(slots_.begin() + static_cast<std::ptrdiff_t>(n), slots_.begin() + static_cast<std::ptrdiff_t>(size_),
              slots_.begin());
    size_ -= n;
  }
  std::span<const Value> values() const { return {slots_.data(), size_}; }

  void trace(gc::Tracer& tracer) const {
    for (std::size_t i = 0; i < size_; ++i) tracer.trace(slots_[i]);
  }

private:
  void grow() { slots_.resize(slots_.empty() ? 64 : slots_.size() * 2); }

  std::vector<Value> slots_;
  std::size_t size_ = 0;
};

}  // namespace kestrune::avm1
