#pragma once
// avm1::OperandStack: the values the actions push and pop. Every action goes
// through it, so a push into the room the stack has is a store and a count,
// and only growing is a call. Slots past the top hold stale values that are
// never read or traced.
#include <algorithm>
#include <cstddef>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/avm1/value.hpp"
#include "gc/tracer.hpp"

namespace kestrune::avm1 {

class OperandStack {
public:
  static_assert(std::is_trivially_copyable_v<Value> && std::is_trivially_destructible_v<Value>);

  OperandStack() = default;
  OperandStack(const OperandStack&) = delete;
  OperandStack& operator=(const OperandStack&) = delete;
  OperandStack(OperandStack&& other) noexcept { *this = std::move(other); }
  OperandStack& operator=(OperandStack&& other) noexcept {
    const std::size_t n = other.size();
    slots_ = std::move(other.slots_);
    top_ = slots_.data() + n;
    limit_ = slots_.data() + slots_.size();
    other.slots_.clear();
    other.top_ = other.limit_ = nullptr;
    return *this;
  }

  std::size_t size() const { return static_cast<std::size_t>(top_ - slots_.data()); }
  bool empty() const { return top_ == slots_.data(); }
  [[gnu::always_inline]] void push(Value value) {
    if (top_ == limit_) [[unlikely]]
      grow();
    *top_++ = value;
  }
  // Room for `n` more values: the first free slot, from which the caller
  // writes up to `n` values and then gives the new top to commit_to. Nothing
  // written there is traced before the commit, so the caller commits before
  // any call that could collect or use the stack.
  [[gnu::always_inline]] Value* room_for(std::size_t n) {
    if (static_cast<std::size_t>(limit_ - top_) < n) [[unlikely]]
      grow_for(n);
    return top_;
  }
  [[gnu::always_inline]] void commit_to(Value* top) { top_ = top; }
  // The caller checks that the stack is not empty.
  [[gnu::always_inline]] Value pop_unchecked() { return *--top_; }
  // The top `n` values, oldest first; the caller checks that there are `n`.
  Value* top(std::size_t n) { return top_ - n; }
  void drop(std::size_t n) { top_ -= n; }
  void truncate(std::size_t len) {
    if (size() > len) top_ = slots_.data() + len;
  }
  // Removes the `n` oldest values.
  void drop_oldest(std::size_t n) {
    std::copy(slots_.data() + n, top_, slots_.data());
    top_ -= n;
  }
  std::span<const Value> values() const { return {slots_.data(), size()}; }

  void trace(gc::Tracer& tracer) const {
    for (const Value* v = slots_.data(); v != top_; ++v) tracer.trace(*v);
  }

private:
  void grow() { grow_for(1); }
  void grow_for(std::size_t more) {
    const std::size_t n = size();
    std::size_t capacity = slots_.empty() ? 64 : slots_.size() * 2;
    while (capacity - n < more) capacity *= 2;
    slots_.resize(capacity);
    top_ = slots_.data() + n;
    limit_ = slots_.data() + slots_.size();
  }

  std::vector<Value> slots_;
  Value* top_ = nullptr;
  Value* limit_ = nullptr;
};

}  // namespace kestrune::avm1
