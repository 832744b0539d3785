/*
 * Installs a handler that hands a clip event to whichever kind of button the object turns out to
 * be, trying AVM1 first and AVM2 second. An object that is neither reports the event as unhandled,
 * and a handler already set stays.
 */
#include "core/player/wiring/button_hooks.hpp"

#include "core/display_object/avm1_button.hpp"
#include "core/display_object/avm2_button.hpp"
#include "core/player/engine_hooks.hpp"

namespace kestrune::player {

void install_button_hooks(EngineHooks& hooks) {
  if (!hooks.display.handle_button_clip_event) {
    hooks.display.handle_button_clip_event = [](DisplayContext& display, InteractiveObject button,
                                                const ClipEvent& event) {
      if (const auto avm1 = Avm1Button::from(button.as_display_object()))
        return avm1->handle_clip_event(display, event);
      const auto avm2 = Avm2Button::from(button.as_display_object());
      return avm2 && avm2->handle_clip_event(display, event);
    };
  }
}

}  // namespace kestrune::player
