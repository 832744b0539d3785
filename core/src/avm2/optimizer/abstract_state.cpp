// The abstract stacks and the merge of two paths' states.
#include "core/avm2/optimizer/abstract_state.hpp"

#include "verify_error.hpp"

namespace kestrune::avm2::optimizer {

Error AbstractStack::overflow(Context& cx) { return verify_error(cx, ErrorId::StackOverflow); }

Error AbstractStack::underflow(Context& cx) { return verify_error(cx, ErrorId::StackUnderflow); }

// The limit is tested before the push, so a refused push leaves the stack as it was: with a
// scope_limit of 2, the third push fails.
Result<void> AbstractState::push_scope(Context& cx, OptValue v, bool with) {
  if (scopes.size() >= scope_limit) [[unlikely]]
    return std::unexpected(verify_error(cx, ErrorId::ScopeStackOverflow));
  scopes.push_back(ScopeEntry{v, with});
  return {};
}

Result<void> AbstractState::pop_scope(Context& cx) {
  if (scopes.empty()) [[unlikely]]
    return std::unexpected(verify_error(cx, ErrorId::ScopeStackUnderflow));
  scopes.pop_back();
  return {};
}

// Folds `incoming` into this state slot by slot and returns whether any slot here changed. The
// shape checks all come before the first write, so a verify error leaves this state untouched.
Result<bool> AbstractState::merge(Context& cx, const AbstractState& incoming, const KnownClasses& k) {
  // A differing register count ends in a fatal error, not a verify error the caller could handle.
  if (incoming.registers.size() != registers.size()) base::fatal("Register counts of merged states differ");
  // Incoming depth is reported first: 3 values arriving where 2 are held gives (3, 2). Equal
  // depths also let the loops below index both sides with one counter.
  if (incoming.stack.size() != stack.size())
    return std::unexpected(
        verify_error(cx, ErrorId::StackDepthUnbalanced,
                     {static_cast<std::int64_t>(incoming.stack.size()), static_cast<std::int64_t>(stack.size())}));
  if (incoming.scopes.size() != scopes.size())
    return std::unexpected(
        verify_error(cx, ErrorId::ScopeDepthUnbalanced,
                     {static_cast<std::int64_t>(incoming.scopes.size()), static_cast<std::int64_t>(scopes.size())}));
  // The `with` flags must match exactly, since only the entries' values are merged below.
  for (std::size_t i = 0; i < scopes.size(); ++i)
    if (incoming.scopes[i].with != scopes[i].with)
      return std::unexpected(verify_error(cx, ErrorId::CannotReconcile, {std::string_view(), std::string_view()}));
  bool changed = false;
  // One differing slot in any of the three loops sets `changed`, and nothing resets it.
  const auto merge_into = [&](OptValue& existing, const OptValue& in) {
    const OptValue merged = OptValue::merge(in, existing, k);
    if (merged != existing) {
      existing = merged;
      changed = true;
    }
  };
  for (std::size_t i = 0; i < registers.size(); ++i) merge_into(registers[i], incoming.registers[i]);
  for (std::size_t i = 0; i < stack.size(); ++i) merge_into(stack.values()[i], incoming.stack.values()[i]);
  for (std::size_t i = 0; i < scopes.size(); ++i) merge_into(scopes[i].value, incoming.scopes[i].value);
  return changed;
}

}  // namespace kestrune::avm2::optimizer
