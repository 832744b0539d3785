#pragma once
// The player's drag update: the dragged object follows the mouse (with its
// offset kept, or its origin on the mouse with lock centre), stays inside
// its constraint, and a dragged clip learns what it would be dropped on. A
// dragged object of AVM1 content that was removed ends the drag.
namespace kestrune {

struct EngineHooks;
struct UpdateContext;

namespace player {

void update_drag(UpdateContext& context);
// Installs the update as the player's update_drag step.
void install_drag_hooks(EngineHooks& hooks);

}  // namespace player
}  // namespace kestrune
