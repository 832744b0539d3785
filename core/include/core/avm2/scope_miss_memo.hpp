#pragma once
// The memo of one name search site (FindProperty, FindPropStrict and the
// first half of GetLex) whose last search missed in every scope. Used for a
// global class or function named inside a method of a class: neither the
// instance nor the class's saved chain (its class objects from Object down)
// holds the name, and a search would look it up in each of them every time.
// The search looks through the activation's own scopes and the saved chain;
// the memo keeps
// - the shapes of the vtables of the activation's own scopes, innermost
//   first (their values change from call to call);
// - the identity of the saved chain (its scopes never change), and the last
//   shape given to any vtable when the miss was kept: while no vtable has
//   been made or has changed its names since, the chain's tables cannot hold
//   the name either.
// A search over scopes that match all three goes straight to the domain's
// definitions. A `with` scope may gain the name as a dynamic property at any
// time: a search that meets one is not kept.
#include <array>
#include <cstdint>
#include <span>

#include "core/avm2/scope.hpp"

namespace kestrune::avm2 {

struct Context;

struct ScopeMissMemo {
  static constexpr std::size_t kMaxLocalScopes = 8;

  // Whether a search over these scopes misses as the kept one did.
  bool holds(std::span<const Scope> local, const ScopeChain& outer, Context& cx) const;
  // Keeps a miss over these scopes; nothing when a `with` scope is among
  // them or the local ones are too many.
  void keep(std::span<const Scope> local, const ScopeChain& outer, Context& cx);

  std::uint64_t last_shape = 0;  // 0: nothing kept
  std::uint64_t outer_id = 0;
  std::uint32_t local_count = 0;
  std::array<std::uint64_t, kMaxLocalScopes> local_shapes{};
};

}  // namespace kestrune::avm2
