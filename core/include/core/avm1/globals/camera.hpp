#pragma once
// Camera: the player has no camera; every member reports a stub and answers
// a neutral value, so that movies probing for one go on running.
#include <cstdint>
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::camera {

// The shared native of the class (ASnative category 2102).
Result<Value> method(Activation& activation, Object this_object, std::span<const Value> args, std::uint16_t index);
std::span<const Declaration> prototype_declarations();
std::span<const Declaration> constructor_declarations();

}  // namespace kestrune::avm1::globals::camera
