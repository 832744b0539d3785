#pragma once
// The player's sound steps: the timeline's sound starts and stops, the
// frame's sweep of finished sounds with their completion events, and the
// drift of timeline stream sounds that the frame clock corrects.
namespace kestrune {
struct EngineHooks;  // core/player/engine_hooks.hpp
}

namespace kestrune::audio {

// Fills every sound step of `hooks` that the host left unset.
void install_player_hooks(EngineHooks& hooks);

}  // namespace kestrune::audio
