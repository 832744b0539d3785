// The memo of a name search that missed in every scope.
#include "core/avm2/scope_miss_memo.hpp"

#include "core/avm2/context.hpp"
#include "core/avm2/object.hpp"
#include "core/avm2/vtable.hpp"

namespace kestrune::avm2 {

namespace {

// 0 (no table's shape) for a value that cannot be a scope.
std::uint64_t shape_of(const Scope& scope, Context& cx) {
  if (scope.value.is_object()) return scope.value.as_object()->vtable()->shape();
  if (scope.value.is_null_or_undefined()) return 0;
  return scope.value.vtable(cx)->shape();
}

}  // namespace

// Valid while VTable::last_shape() is the same as at keep and the scopes still match. Shapes are
// compared from the innermost scope outwards, the order in which keep stored them.
bool ScopeMissMemo::holds(std::span<const Scope> local, const ScopeChain& outer, Context& cx) const {
  if (last_shape != VTable::last_shape() || last_shape == 0 || outer.id() != outer_id || local.size() != local_count)
    return false;
  for (std::size_t i = 0; i < local.size(); ++i) {
    const Scope& scope = local[local.size() - 1 - i];
    if (scope.with || shape_of(scope, cx) != local_shapes[i]) return false;
  }
  return true;
}

void ScopeMissMemo::keep(std::span<const Scope> local, const ScopeChain& outer, Context& cx) {
  // Cleared first, so that an early return below leaves a memo that holds() rejects.
  last_shape = 0;
  if (local.size() > kMaxLocalScopes) return;
  for (const Scope& scope : outer.scopes())
    if (scope.with) return;
  std::array<std::uint64_t, kMaxLocalScopes> shapes{};
  for (std::size_t i = 0; i < local.size(); ++i) {
    const Scope& scope = local[local.size() - 1 - i];
    // Shape 0 marks a value that cannot be a scope; such a miss is not kept, nor is one with a
    // with scope.
    if (scope.with || (shapes[i] = shape_of(scope, cx)) == 0) return;
  }
  // Written after the checks have passed, with last_shape at the end making the memo valid.
  local_shapes = shapes;
  local_count = static_cast<std::uint32_t>(local.size());
  outer_id = outer.id();
  last_shape = VTable::last_shape();
}

}  // namespace kestrune::avm2
