#pragma once
// The display list's seam for buttons: an AVM1 button's answer to clip
// events. The sounds a button starts go through the timeline's sound hook.
namespace kestrune {

struct EngineHooks;

namespace player {

void install_button_hooks(EngineHooks& hooks);

}  // namespace player
}  // namespace kestrune
