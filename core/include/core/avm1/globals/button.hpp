#pragma once
// Button: the script face of a timeline button. Its members are the display
// properties MovieClip also has (the same rules on the button's own display
// data) and the shared getDepth.
#include <span>

#include "core/avm1/globals/declaration.hpp"

namespace kestrune::avm1::globals::button {

std::span<const Declaration> prototype_declarations();

}  // namespace kestrune::avm1::globals::button
