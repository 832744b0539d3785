#pragma once
// A saved chain of scopes (the outer scopes of a method): scope 0 is the
// global object of the script. The interpreter's scope stack grows around it.
#include <optional>
#include <utility>
#include <vector>

#include "core/avm2/multiname.hpp"
#include "core/avm2/value.hpp"

namespace kestrune::avm2 {

class Class;
struct Context;

struct Scope {
  Value value;
  bool with = false;
  void trace(gc::Tracer& tracer) const { value.trace(tracer); }
};

struct TraitScope {
  std::size_t index;
  std::optional<gc::Gc<Class>> cls;  // none for a `with` scope
};

class ScopeChain {
public:
  ScopeChain() = default;
  explicit ScopeChain(std::vector<Scope> scopes);
  ScopeChain(const ScopeChain&) = default;
  ScopeChain& operator=(const ScopeChain&) = default;
  // A chain moved from is left empty, with the empty chain's identity.
  ScopeChain(ScopeChain&& other) noexcept
      : scopes_(std::exchange(other.scopes_, {})), id_(std::exchange(other.id_, 0)) {}
  ScopeChain& operator=(ScopeChain&& other) noexcept {
    scopes_ = std::exchange(other.scopes_, {});
    id_ = std::exchange(other.id_, 0);
    return *this;
  }

  const std::vector<Scope>& scopes() const { return scopes_; }
  // A chain's scopes never change, so copies share the identity of the
  // chain they were made from; a chain made anew gets one no other chain had
  // in this process (0: the empty chain).
  std::uint64_t id() const { return id_; }
  // The global object: the object of scope 0, if there is one.
  std::optional<Object> global() const;

  // For early binding: from the innermost scope down to scope 1, the first
  // `with` scope (no class) or the first scope whose vtable declares the name.
  std::optional<TraitScope> find_trait_scope(const Multiname& name, Context& cx) const;

  void trace(gc::Tracer& tracer) const { tracer.trace(scopes_); }

private:
  std::vector<Scope> scopes_;
  std::uint64_t id_ = 0;
};

}  // namespace kestrune::avm2
