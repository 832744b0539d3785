/*
 * Gives a register type its name and its per-stage prefix by using the enum value as an index into
 * a table generated from the register list.
 */
#include "render/agal/types.hpp"

#include <array>

namespace render::agal {
namespace {

struct RegisterRow {
  std::string_view name, vertex, fragment;
};
constexpr std::array kRegisters = {
#define OSTREL_AGAL_REGISTER_ROW(name, vertex, fragment) RegisterRow{#name, vertex, fragment},
    OSTREL_AGAL_REGISTER_TYPES(OSTREL_AGAL_REGISTER_ROW)
#undef OSTREL_AGAL_REGISTER_ROW
};
// Catches a register count that no longer matches the generated rows.
static_assert(kRegisters.size() == kRegisterTypeCount);

}  // namespace

std::string_view register_type_name(RegisterType type) {
  const auto i = static_cast<std::size_t>(type);
  // A value outside the table yields a placeholder instead of an out-of-bounds read.
  return i < kRegisters.size() ? kRegisters[i].name : "?";
}

std::string_view register_prefix(RegisterType type, ShaderType shader) {
  const auto i = static_cast<std::size_t>(type);
  if (i >= kRegisters.size()) return "?";
  return shader == ShaderType::Vertex ? kRegisters[i].vertex : kRegisters[i].fragment;
}

}  // namespace render::agal
