#pragma once
// The script machine's steps of a player: the end-of-frame drain of the
// action queue, the built-in movie run when the player is made, script
// timers, frame code queued by the timeline, and the init actions and script
// limits met while preloading.
#include <string_view>

#include "core/avm1/value.hpp"
#include "core/player/engine_hooks.hpp"

namespace kestrune::avm1 {

// Fills every AVM1 step of `hooks` that the host left unset; the preload
// binding is chained after one the host set.
void install_player_hooks(EngineHooks& hooks);

// Writes one property of the object's AVM1 object (the display list stores
// an AVM1 clip's tab settings there), as a script on the object's root
// would; nothing for an object without one, and a failed write is dropped.
void set_avm1_property(DisplayContext& display, DisplayObject object, std::string_view name, Value value);

}  // namespace kestrune::avm1
