#pragma once
// TextField: the script face of a text field (EditText). An instance is the
// field's own script object, whose payload names the field; every member
// reads or writes the field at each access and stores nothing on the object.
// The class has no construction routine: `new TextField` gives a plain
// object on which every member answers undefined.
#include <optional>
#include <span>

#include "core/avm1/globals/declaration.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/html/layout.hpp"

namespace kestrune::avm1::globals::text_field {

std::span<const Declaration> prototype_declarations();

// What the text natives work on: the field of the receiver (or a scratch
// field) and the means to lay its text out, taken from the player's real
// display list. Code run over another display host has no text fields.
struct TextAccess {
  DisplayContext& display;
  html::LayoutContext layout;
};
std::optional<TextAccess> text_access(Activation& activation);
// The field behind a text field object (none for other receivers).
std::optional<EditText> field_of(Activation& activation, Object object);
// The movie of the running code's base clip.
std::shared_ptr<const SwfMovie> base_movie(Activation& activation);

}  // namespace kestrune::avm1::globals::text_field
