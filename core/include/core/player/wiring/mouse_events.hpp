#pragma once
// Clip events as AS3 mouse events: each event's row of AS3 events
// ("mouseOut" and "rollOut" up to the common ancestor, "doubleClick" or
// "click", the click check after an unheard press, the wheel delta),
// dispatched through the display hierarchy to the target's AS3 object.
#include "core/display_object/clip_event.hpp"

namespace kestrune {

struct UpdateContext;

namespace player {

// Whether some object on a path had listeners for one of the row's events.
// False for objects of AVM1 movies, AVM1 buttons and objects without an AS3
// object.
bool event_dispatch_to_avm2(UpdateContext& context, InteractiveObject target, const ClipEvent& event);

}  // namespace player
}  // namespace kestrune
