#pragma once
// Key: key-code constants and four queries over the player's keyboard state.
// Key presses reach Key's listeners through the system-listener broadcast.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::key {

std::span<const Declaration> declarations();

}  // namespace kestrune::avm1::globals::key
