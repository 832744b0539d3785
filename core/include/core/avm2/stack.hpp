#pragma once
// The two stacks every AVM2 call on the player's thread shares: the operand
// stack, from which each bytecode call takes a window for its registers and
// operands, and the scope stack of PushScope and PushWith. Both are given
// back in the reverse order of their taking, on errors too. The call depth
// and the script time limit, shared the same way, live beside them.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <span>
#include <string>
#include <vector>

#include "base/clock.hpp"
#include "base/fatal.hpp"
#include "core/avm2/scope.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

class Avm2Stack {
public:
  static constexpr std::size_t kSlots = 200'000;

  // The slots are not written at start (3 MB on every player's start, even
  // for movies that never run AVM2 code): zeroed memory from the system, whose
  // pages are mapped only when a call first reaches them. A taker sets each
  // slot before reading it.
  Avm2Stack() : slots_(static_cast<Value*>(std::calloc(kSlots, sizeof(Value)))) {
    if (!slots_) base::fatal("out of memory for the AVM2 operand stack");
  }

  std::size_t used() const { return used_; }
  // A window of `length` slots, or null when the stack cannot hold it (the
  // caller raises the stack overflow). The slots keep what earlier calls
  // left there; the taker sets each before reading it. Those values are
  // never traced: collections run only between mutations, when no call
  // holds a window.
  Value* take(std::uint64_t length) {
    if (length > kSlots - used_) return nullptr;
    Value* window = slots_.get() + used_;
    used_ += length;
    return window;
  }
  void give_back(std::size_t length) { used_ -= length; }

  void trace(gc::Tracer& tracer) const {
    for (std::size_t i = 0; i < used_; ++i) slots_[i].trace(tracer);
  }

private:
  struct FreeSlots {
    void operator()(Value* slots) const { std::free(slots); }
  };
  // (Values are trivially copyable, so storing one into the memory makes it.)
  std::unique_ptr<Value[], FreeSlots> slots_;
  std::size_t used_ = 0;
};

class ScopeStack {
public:
  ScopeStack() : scopes_(std::make_unique<Scope[]>(kInitialCapacity)), capacity_(kInitialCapacity) {}
  std::size_t size() const { return size_; }
  void push(Value value, bool with) {
    if (size_ == capacity_) [[unlikely]]
      grow();
    scopes_[size_++] = Scope{value, with};
  }
  void pop() {
    if (size_ > 0) --size_;
  }
  void truncate(std::size_t length) {
    if (length < size_) size_ = length;
  }
  const Scope& at(std::size_t i) const { return scopes_[i]; }
  std::span<const Scope> entries() const { return {scopes_.get(), size_}; }
  // Entries above the size are left as they were, like the operand stack's.
  void trace(gc::Tracer& tracer) const {
    for (std::size_t i = 0; i < size_; ++i) scopes_[i].trace(tracer);
  }

private:
  static constexpr std::size_t kInitialCapacity = 64;
  void grow() {
    auto larger = std::make_unique<Scope[]>(capacity_ * 2);
    std::copy(scopes_.get(), scopes_.get() + size_, larger.get());
    scopes_ = std::move(larger);
    capacity_ *= 2;
  }

  std::unique_ptr<Scope[]> scopes_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

// The uncatchable error of a script that ran past the time limit.
inline constexpr std::string_view kScriptTimeoutMessage =
    "A script in this movie has taken too long to execute and has been terminated.";
// The same error when the host ended the script before the limit was
// reached (a host that must stop, say because its window is closing).
inline constexpr std::string_view kScriptInterruptMessage = "A script in this movie was stopped at the host's request.";

// The script time limit: a counter of checks, the instant the current update
// began and the longest a script may run in one update. The clock is read at
// most once per kChecksPerClockRead checks; the arena's memory budget is
// looked at then too, so a loop that makes objects without end stops.
struct ScriptTimeLimit {
  static constexpr std::uint32_t kChecksPerClockRead = 10'000;
  // Why the last expiry ended the script.
  enum class Stop : std::uint8_t { TimeLimit, Interrupt, MemoryBudget };
  std::uint32_t checks = 0;
  const base::Clock* clock = &base::SystemClock::instance();
  base::Clock::Monotonic update_start = base::SystemClock::instance().now();
  std::chrono::nanoseconds max_duration = std::chrono::seconds(15);
  // The host's say in a long script (the player's engine hook), asked at each
  // clock read with how long the update has run: true ends the script as the
  // limit does, so a host that must stop need not wait for the limit.
  const std::function<bool(std::chrono::nanoseconds running)>* interrupt = nullptr;
  Stop stop = Stop::TimeLimit;

  void begin_update() {
    update_start = clock->now();
    checks = 0;
  }
  // Counts one check; true when the script has run too long, the host wants
  // it ended or the arena has passed its budget.
  // The count is inline, so that a loop's branch pays an add and a compare;
  // the clock read is out of line.
  [[gnu::always_inline]] bool expired(const gc::Mutation& mc) {
    if (!count_check()) [[likely]]
      return false;
    return read_clock(mc);
  }
  // The first half of expired(), for a caller that finds the arena only once
  // the clock is to be read: counts a check, true when the clock is due.
  bool count_check() { return ++checks >= kChecksPerClockRead; }
  // The check that reads the clock (out of line, so that a check inlines
  // no more than its count): the budget, the clock and the host.
  bool read_clock(const gc::Mutation& mc);
  // The message of the error that ends a script after expired() said so.
  std::string stop_message(const gc::Mutation& mc) const;
};

// Nested calls, natives included, are refused beyond this depth, or once
// they take more than kMaxNativeStackBytes of the thread's stack below the
// outermost call, with a catchable stack overflow: hostile recursion
// (through calls, getters or toString) never exhausts the thread's 8 MiB
// stack, in any build (instrumented builds have far larger frames).
inline constexpr std::uint32_t kMaxCallDepth = 2'000;
inline constexpr std::uintptr_t kMaxNativeStackBytes = 3u << 20;

}  // namespace kestrune::avm2
