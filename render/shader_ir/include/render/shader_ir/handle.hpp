#pragma once
// Typed indices into the arenas of a module. A handle is a plain number: it
// says nothing about whether the arena holds that many items, which the
// validator checks (modules are built from movie bytecode).
#include <compare>
#include <cstdint>

namespace render::shader_ir {

template <class Tag>
struct Handle {
  std::uint32_t index = 0;
  constexpr bool operator==(const Handle&) const = default;
  constexpr auto operator<=>(const Handle&) const = default;
};

using TypeHandle = Handle<struct TypeTag>;
using ExprHandle = Handle<struct ExprTag>;
using GlobalHandle = Handle<struct GlobalTag>;
using FunctionHandle = Handle<struct FunctionTag>;
using LocalHandle = Handle<struct LocalTag>;

}  // namespace render::shader_ir
