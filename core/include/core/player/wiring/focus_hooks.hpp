#pragma once
// The display list's seam for the keyboard focus: a focused object that is
// unloaded, hidden or taken from its parent gives the focus up through the
// player's focus tracker.
namespace kestrune {

struct EngineHooks;

namespace player {

void install_focus_hooks(EngineHooks& hooks);

}  // namespace player
}  // namespace kestrune
