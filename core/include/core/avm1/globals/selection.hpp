#pragma once
// Selection: reading and moving keyboard focus and the selection of the
// focused text field.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::selection {

std::span<const Declaration> declarations();

}  // namespace kestrune::avm1::globals::selection
