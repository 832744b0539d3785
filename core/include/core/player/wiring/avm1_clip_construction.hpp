#pragma once
// The script machine's half of an AVM1 clip's set-up and clip events, as the
// display hooks the player installs.
#include "core/display_object/display_object.hpp"

namespace kestrune::avm1 {

// Fills the clip set-up and clip-event hooks of `hooks` that are unset.
void install_clip_hooks(DisplayHooks& hooks);

}  // namespace kestrune::avm1
