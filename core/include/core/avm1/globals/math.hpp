#pragma once
// Math: eight constants and one shared native for the eighteen functions,
// told apart by their dispatch index (also ASnative category 200).
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::math {

Result<Value> native(Activation& activation, Object this_object, std::span<const Value> args, std::uint16_t index);
std::span<const Declaration> declarations();

}  // namespace kestrune::avm1::globals::math
