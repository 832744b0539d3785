#pragma once
// How the TextField natives reach their field: the receiver's EditText, and
// the layout context of the player behind it for changes that lay out.
#include <optional>

#include "core/avm2/context.hpp"
#include "core/display_object/edit_text.hpp"

namespace kestrune::avm2::text_natives {

// The field behind a TextField's script object; none for other receivers.
std::optional<EditText> field_of(const Value& receiver);

// The player's text context; none outside a player.
std::optional<PlayerText> player_text_of(Context& cx);

// Runs f(field) for a field receiver; undefined for others.
template <class F>
Result<Value> on_field(const Value& receiver, F&& f) {
  const auto field = field_of(receiver);
  if (!field) return Value();
  return f(*field);
}

// Runs f(field, layout) for a field receiver inside a player; undefined
// otherwise.
template <class F>
Result<Value> on_laid_out_field(Context& cx, const Value& receiver, F&& f) {
  const auto field = field_of(receiver);
  if (!field) return Value();
  auto text = player_text_of(cx);
  if (!text) return Value();
  return f(*field, text->layout);
}

}  // namespace kestrune::avm2::text_natives
