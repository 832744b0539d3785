#pragma once
// Mouse: showing and hiding the pointer; the trailer members are stubs.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::mouse {

std::span<const Declaration> declarations();

}  // namespace kestrune::avm1::globals::mouse
