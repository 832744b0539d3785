#pragma once
// avm1::Scope: one link of a scope chain. The chain always ends in the global
// scope of one of the two environments.
#include <cstdint>
#include <optional>

#include <expected>

#include "core/avm1/object.hpp"
#include "core/avm1/value.hpp"
#include "gc/arena.hpp"

namespace kestrune::avm1 {

// The answer of a variable look-up: the value, and the object it was read
// from when it was read from one (CallFunction calls with it as `this`).
struct CallableValue {
  Value value;
  std::optional<avm1::Object> holder;
};

enum class ScopeClass : std::uint8_t { Global = 0, Target = 1, Local = 2, With = 3 };

class Scope final : public gc::Object {
public:
  Scope(avm1::Object values, std::optional<gc::Gc<Scope>> parent, ScopeClass scope_class)
      : values(values), parent(parent), scope_class(scope_class) {}
  void trace(gc::Tracer& tracer) const override {
    tracer.trace(values);
    tracer.trace(parent);
  }

  // The walks of a chain starting at `scope`. resolve: the first link whose
  // object has the name; set: the first target link or link holding the
  // name (removed clips skipped), else the global one; define_local: the
  // first link that is not a with block lacking the name as its own.
  static Result<CallableValue> resolve(Activation& activation, gc::Gc<Scope> scope, AvmString name);
  static Result<void> set(Activation& activation, gc::Gc<Scope> scope, AvmString name, Value value);
  static Result<void> define_local(Activation& activation, gc::Gc<Scope> scope, AvmString name, Value value);
  // The chain with its innermost target link's object replaced (SetTarget):
  // links inside it are copied, links outside it shared.
  static gc::Gc<Scope> new_target_scope(gc::Mutation& mc, gc::Gc<Scope> scope, avm1::Object target);

  avm1::Object values;
  std::optional<gc::Gc<Scope>> parent;
  ScopeClass scope_class;
};

}  // namespace kestrune::avm1
