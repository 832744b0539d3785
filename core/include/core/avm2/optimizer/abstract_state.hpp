#pragma once
// What the analysis knows at one point of a method: a value per register,
// the operand stack and the scope stack, each stack bounded by the body's
// limits. Overflow, underflow and the merge of two paths fail with the
// VerifyErrors scripts see.
#include <cstddef>
#include <span>
#include <vector>

#include "core/avm2/error.hpp"
#include "core/avm2/optimizer/opt_value.hpp"

namespace kestrune::avm2::optimizer {

struct ScopeEntry {
  OptValue value;
  bool with = false;
  bool operator==(const ScopeEntry&) const = default;
};

class AbstractStack {
public:
  AbstractStack() = default;
  explicit AbstractStack(std::size_t limit) : limit_(limit) {}

  // #1023 "Stack overflow occurred." when the stack is as deep as its limit.
  Result<void> push(Context& cx, OptValue v) {
    if (values_.size() >= limit_) [[unlikely]]
      return std::unexpected(overflow(cx));
    values_.push_back(v);
    return {};
  }
  // The top `count` values, bottom first; #1024 "Stack underflow
  // occurred." when fewer are there.
  Result<std::span<const OptValue>> top(Context& cx, std::size_t count) const {
    if (count > values_.size()) [[unlikely]]
      return std::unexpected(underflow(cx));
    return std::span<const OptValue>(values_).last(count);
  }
  // Drops the top `count` values (as many as `top` gave).
  void drop(std::size_t count) { values_.resize(values_.size() - count); }

  std::size_t size() const { return values_.size(); }
  std::size_t limit() const { return limit_; }
  const std::vector<OptValue>& values() const { return values_; }
  std::vector<OptValue>& values() { return values_; }
  void clear() { values_.clear(); }

private:
  [[gnu::cold]] static Error overflow(Context& cx);
  [[gnu::cold]] static Error underflow(Context& cx);
  std::vector<OptValue> values_;
  std::size_t limit_ = 0;
};

struct AbstractState {
  std::vector<OptValue> registers;
  AbstractStack stack;
  std::vector<ScopeEntry> scopes;
  std::size_t scope_limit = 0;

  // #1017 "Scope stack overflow occurred." past the limit.
  Result<void> push_scope(Context& cx, OptValue v, bool with);
  // #1018 "Scope stack underflow occurred." on an empty scope stack.
  Result<void> pop_scope(Context& cx);

  // Merges `incoming` into this state; true when anything changed. Depths
  // that differ fail with #1030 or #1031 (incoming depth first), with-flags
  // that differ with #1068.
  Result<bool> merge(Context& cx, const AbstractState& incoming, const KnownClasses& k);
};

}  // namespace kestrune::avm2::optimizer
