#pragma once
// Camera: the player has no camera; its class-level members report stubs.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::camera {

std::span<const Declaration> constructor_declarations();

}  // namespace kestrune::avm1::globals::camera
