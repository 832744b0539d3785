/*
 * Installs the display list's set_focus hook unless one is present. With an update at hand the
 * change goes through the player's FocusTracker; without one it goes straight to the interactive
 * layer.
 */
#include "core/player/wiring/focus_hooks.hpp"

#include "core/display_object/interactive.hpp"
#include "core/player/engine_hooks.hpp"
#include "core/player/focus_tracker.hpp"

namespace kestrune::player {

void install_focus_hooks(EngineHooks& hooks) {
  if (hooks.display.set_focus) return;
  hooks.display.set_focus = [](DisplayContext& display, std::optional<DisplayObject> focus) {
    const auto target = focus ? InteractiveObject::from(*focus) : std::nullopt;
    if (display.update) {
      FocusTracker(*display.update).set_focus(target, false);
      return;
    }
    interactive::set_focus(display, focus);
  };
}

}  // namespace kestrune::player
