#pragma once
// What the mouse update keeps from one update to the next: the object under
// the mouse, the object each button went down on, and the cursor last shown.
#include <array>
#include <cstdint>
#include <optional>

#include "core/display_object/handles.hpp"
#include "core/runtime/backend/ui.hpp"

namespace kestrune {

// The bit of each button in a set of changed buttons is (1 << code).
enum class MouseButton : std::uint8_t { Left = 1, Right = 2, Middle = 3 };
inline constexpr std::uint8_t mouse_button_bit(MouseButton button) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(button));
}

struct MouseData {
  std::optional<InteractiveObject> hovered;
  // By MouseButton code minus one: Left, Right, Middle.
  std::array<std::optional<InteractiveObject>, 3> pressed;
  // Picking happens only while the mouse is over the stage.
  bool in_stage = true;
  // The shape last sent to the UI backend, and whether it is to be looked at
  // again on a later update.
  MouseCursor cursor = MouseCursor::Arrow;
  bool cursor_needs_check = false;

  std::optional<InteractiveObject>& pressed_by(MouseButton button) {
    return pressed[static_cast<std::size_t>(button) - 1];
  }
  void trace(gc::Tracer& tracer) const {
    if (hovered) hovered->trace(tracer);
    for (const auto& object : pressed)
      if (object) object->trace(tracer);
  }
};

}  // namespace kestrune
