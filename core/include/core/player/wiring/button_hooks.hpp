#pragma once
// The display list's seams for buttons and focus: an AVM1 button's answer
// to clip events, focus moves through the focus tracker, and the sounds a
// timeline or a button starts by character id.
namespace kestrune {

struct EngineHooks;

namespace player {

void install_button_hooks(EngineHooks& hooks);

}  // namespace player
}  // namespace kestrune
