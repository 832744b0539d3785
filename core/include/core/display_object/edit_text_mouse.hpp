#pragma once
// A text field under the mouse: the character at a stage point, the range a
// click of each count selects, and the selection a press and a drag make.
#include <cstdint>
#include <optional>
#include <utility>

#include "core/display_object/edit_text.hpp"

namespace kestrune::edit_text_mouse {

// The character whose advance holds the point: the line by y (the first
// above the text, the last below it), the last text box starting at or left
// of x (the first when x lies left of all). None without lines, without text
// boxes in the line, or when the point cannot be mapped.
std::optional<std::uint32_t> screen_position_to_index(EditText field, swf::Point stage_point);

// What a click selects: a caret for a single click, the word for a double
// click, the LF-delimited line for more. Indices past the text count as its end.
std::pair<std::uint32_t, std::uint32_t> click_range(EditText field, std::uint32_t index, std::uint8_t clicks);

// A press's selection: at the character's click range in a selectable field
// (remembered for dragging), a caret at the end of the text when the press
// found no character.
void press_select(gc::Mutation& mc, EditText field, std::optional<std::uint32_t> index, std::uint8_t clicks);

// Dragging from the remembered click to the character now under the mouse:
// forward, backward (from past to) or the union of both ranges.
void drag_select(gc::Mutation& mc, EditText field, std::uint32_t index);

}  // namespace kestrune::edit_text_mouse
