#pragma once
// Stage: how the movie is fitted into the window (scale mode, alignment,
// display state, context-menu flag) and the stage size, on the player's one
// stage whichever clip runs the script.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::stage {

std::span<const Declaration> declarations();

}  // namespace kestrune::avm1::globals::stage
