#pragma once
// The script half of AVM1 text fields: their script object and the variable
// a field shows. A field's text and its variable follow each other: binding
// reads the variable into the text (or the text into a variable that does
// not exist yet), typing writes the text out.
#include <optional>
#include <vector>

#include "core/avm1/activation.hpp"
#include "core/display_object/edit_text.hpp"

namespace kestrune::avm1 {

// The field's AVM1 object, made unless it has a script object already; then
// it binds, the fields still waiting for their variable are retried, and the
// object becomes a broadcaster whose first listener is itself.
void make_text_field_object(Context& context, EditText field, std::vector<DisplayObject>& unbound);
// True without a variable or once bound. Paths resolve from the parent, or
// from the clip holding the button the field sits in.
bool try_bind_text_field_variable(Activation& activation, EditText field, bool set_initial_value);
// Writes the text (HTML for HTML fields) to the bound variable.
void propagate_text_binding(Activation& activation, EditText field);
// A new variable path (none unbinds): the text goes back to the character's
// initial text, then the new path binds.
void set_text_field_variable(Activation& activation, EditText field, std::optional<wstr::WStr> name);

}  // namespace kestrune::avm1
