#pragma once
// avm1::Scope: one link of a scope chain. The chain always ends in the global
// scope of one of the two environments.
#include <cstdint>
#include <optional>

#include "core/avm1/object.hpp"
#include "gc/arena.hpp"

namespace kestrune::avm1 {

enum class ScopeClass : std::uint8_t { Global = 0, Target = 1, Local = 2, With = 3 };

class Scope final : public gc::Object {
public:
  Scope(avm1::Object values, std::optional<gc::Gc<Scope>> parent, ScopeClass scope_class)
      : values(values), parent(parent), scope_class(scope_class) {}
  void trace(gc::Tracer& tracer) const override {
    tracer.trace(values);
    tracer.trace(parent);
  }

  avm1::Object values;
  std::optional<gc::Gc<Scope>> parent;
  ScopeClass scope_class;
};

}  // namespace kestrune::avm1
