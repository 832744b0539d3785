#pragma once
// AS3 focus events ("focusIn", "focusOut", "keyFocusChange",
// "mouseFocusChange") from the focus tracker.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/display_object/display_object.hpp"

namespace kestrune {

struct UpdateContext;

namespace player {

// A bubbling focus event dispatched to the target's AS3 object, or without
// a target to the stage's when the related object belongs to an AS3 movie.
// Whether a listener cancelled it; false when nothing was dispatched.
bool dispatch_focus_event(UpdateContext& context, std::string_view type, std::optional<DisplayObject> target,
                          std::optional<DisplayObject> related, std::optional<std::uint8_t> key_code,
                          bool cancelable = true);

}  // namespace player

}  // namespace kestrune
