#pragma once
// The mouse state update the player runs after every frame and every
// update: the object under the mouse picked again, roll (or drag) events for
// a change of it, press and release events for changed buttons, each event
// delivered to the AVM1 side and then to the AS3 side, focus moved on a left
// press, the queued actions run, and the cursor sent when it changed.
#include <cstdint>
#include <optional>

#include "core/display_object/handles.hpp"

namespace kestrune {

struct UpdateContext;
struct EngineHooks;

namespace player {

// What changed since the last update. The player has no input entry point,
// so its own updates pass nothing; tests and a future host pass more.
struct MouseChange {
  std::uint8_t buttons = 0;  // mouse_button_bit of each changed button
  bool moved = false;
};

// Whether a redraw is needed; `handled` is set when a clip-event handler
// handled a delivered event or an AS3 listener heard one.
bool update_mouse_state(UpdateContext& context, MouseChange change, bool& handled);

// The object under the context's mouse position, over the stage's levels.
std::optional<InteractiveObject> mouse_pick(UpdateContext& context, bool require_button_mode);

// Installs the update as the player's update_mouse_state step.
void install_mouse_hooks(EngineHooks& hooks);

}  // namespace player
}  // namespace kestrune
