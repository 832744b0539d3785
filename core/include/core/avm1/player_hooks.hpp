#pragma once
// The script machine's steps of a player: the end-of-frame drain of the
// action queue, the built-in movie run when the player is made, script
// timers, frame code queued by the timeline, and the init actions and script
// limits met while preloading.
#include "core/player/engine_hooks.hpp"

namespace kestrune::avm1 {

// Fills every AVM1 step of `hooks` that the host left unset; the preload
// binding is chained after one the host set.
void install_player_hooks(EngineHooks& hooks);

}  // namespace kestrune::avm1
