#pragma once
// The AVM2 machine's steps of a player: start-up, which loads the built-in
// class library when the player is made.
#include "core/player/engine_hooks.hpp"

namespace kestrune::avm2 {

// Fills the AVM2 steps of `hooks` that the host left unset.
void install_player_hooks(EngineHooks& hooks);

}  // namespace kestrune::avm2
