#pragma once
// The engine hooks that the player's own wiring installs. A build with one of
// them unset is a wiring fault (an install routine forgotten or skipped), not
// a player with less to do, so it ends the process naming the hook. The hooks
// left out are the seams of subsystems that may be absent (sound, sockets,
// connections, the host's URL rules and script interrupt); unset, their step
// does nothing.
#include <optional>
#include <string_view>

#include "core/player/engine_hooks.hpp"

namespace kestrune {

// The name of the first required hook that is unset, none when all are set.
std::optional<std::string_view> missing_required_hook(const EngineHooks& hooks);

// Fatal "the player's <name> hook is not installed" for the first unset one.
void require_installed_hooks(const EngineHooks& hooks);

}  // namespace kestrune
