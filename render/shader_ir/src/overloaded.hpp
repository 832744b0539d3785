#pragma once
// Visitors over the module's variants, one lambda per alternative.

namespace render::shader_ir::detail {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace render::shader_ir::detail
