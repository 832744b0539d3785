#pragma once
// Natives shared by the display-object classes (MovieClip, Button, TextField).
#include <span>

#include "core/avm1/error.hpp"
#include "core/avm1/object.hpp"

namespace kestrune::avm1::display_natives {

// getDepth: the display object's depth − 16384, undefined on other objects.
Result<Value> get_depth(Activation& activation, Object this_object, std::span<const Value> args);

}  // namespace kestrune::avm1::display_natives
