// Saved scope chains and the scope search of early binding.
#include "core/avm2/scope.hpp"

#include <atomic>

#include "core/avm2/context.hpp"
#include "core/avm2/object.hpp"

namespace kestrune::avm2 {

ScopeChain::ScopeChain(std::vector<Scope> scopes) : scopes_(std::move(scopes)) {
  static std::atomic<std::uint64_t> made{0};
  // Ids start at 1, and a non-empty chain built here gets a new one even if its scopes equal
  // another chain's.
  if (!scopes_.empty()) id_ = made.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::optional<Object> ScopeChain::global() const {
  if (scopes_.empty()) return std::nullopt;
  return scopes_.front().value.object();
}

std::optional<TraitScope> ScopeChain::find_trait_scope(const Multiname& name, Context& cx) const {
  // Goes from the innermost scope outwards and leaves out index 0, the global scope: with three
  // scopes it visits 2, then 1. A with scope ends the search without a class.
  for (std::size_t i = scopes_.size(); i-- > 1;) {
    const Scope& scope = scopes_[i];
    if (scope.with) return TraitScope{i, std::nullopt};
    if (scope.value.has_trait(name, cx)) return TraitScope{i, scope.value.instance_class(cx)};
  }
  return std::nullopt;
}

}  // namespace kestrune::avm2
