#pragma once
// A text field under the mouse: the clip events it answers (a press with its
// click count, a move while the button is held, the wheel), the range a click
// of each count selects, and the selection a press and a drag make.
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "core/display_object/edit_text.hpp"

namespace kestrune {

// A press: 0 clicks for a single click, 1 for a double click, 2 and more
// for the further clicks of a sequence.
struct TextFieldPress {
  std::uint8_t clicks = 0;
};
// The mouse moved with the button held; `pressed` is the interactive
// object the button went down on.
struct TextFieldMoveWhilePressed {
  std::optional<DisplayObject> pressed;
};
struct TextFieldWheel {
  double delta = 0.0;  // positive toward the top of the text
  bool in_pixels = false;
};
// The clip events a text field reacts to; anything else is not handled.
using TextFieldEvent = std::variant<std::monostate, TextFieldPress, TextFieldMoveWhilePressed, TextFieldWheel>;

// What an AS3 pick finds at a point.
enum class Avm2MousePick : std::uint8_t { Hit, PropagateToParent, Miss };

}  // namespace kestrune

namespace kestrune::edit_text_mouse {

// What a click selects: a caret for a single click, the word for a double
// click, the LF-delimited line for more. Indices past the text count as its end.
std::pair<std::uint32_t, std::uint32_t> click_range(EditText field, std::uint32_t index, std::uint8_t clicks);

// A press's selection: at the character's click range in a selectable field
// (remembered for dragging), a caret at the end of the text when the press
// found no character. `epoch` restarts the caret's blink.
void press_select(gc::Mutation& mc, EditText field, std::optional<std::uint32_t> index, std::uint8_t clicks,
                  std::chrono::system_clock::time_point epoch);

// Dragging from the remembered click to the character now under the mouse:
// forward, backward (from past to) or the union of both ranges.
void drag_select(gc::Mutation& mc, EditText field, std::uint32_t index, std::chrono::system_clock::time_point epoch);

}  // namespace kestrune::edit_text_mouse
