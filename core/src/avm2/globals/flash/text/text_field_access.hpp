#pragma once
// How the TextField natives reach their field: the receiver's EditText, and
// the layout context of the player behind it for changes that lay out.
#include <optional>
#include <vector>

#include "core/avm2/context.hpp"
#include "core/display_object/edit_text.hpp"

namespace kestrune::avm2::text_natives {

// The player's text context; none outside a player.
std::optional<PlayerText> player_text_of(Context& cx);

// The field behind a TextField's script object, its text laid out if an
// append left it stale; none for other receivers.
std::optional<EditText> field_of(Context& cx, const Value& receiver);

// The same without laying out first, for changes that defer their layout.
std::optional<EditText> unsettled_field_of(const Value& receiver);

// The fields whose layout waits (appendText); none outside a player.
std::vector<DisplayObject>* stale_layouts(Context& cx);

// Runs f(field) for a field receiver; undefined for others.
template <class F>
Result<Value> on_field(Context& cx, const Value& receiver, F&& f) {
  const auto field = field_of(cx, receiver);
  if (!field) return Value();
  return f(*field);
}

// Runs f(field, layout) for a field receiver inside a player; undefined
// otherwise.
template <class F>
Result<Value> on_laid_out_field(Context& cx, const Value& receiver, F&& f) {
  const auto field = field_of(cx, receiver);
  if (!field) return Value();
  auto text = player_text_of(cx);
  if (!text) return Value();
  return f(*field, text->layout);
}

// The same for a change that defers its layout: f(field, layout, stale).
template <class F>
Result<Value> on_deferring_field(Context& cx, const Value& receiver, F&& f) {
  const auto field = unsettled_field_of(receiver);
  if (!field) return Value();
  auto text = player_text_of(cx);
  auto* stale = stale_layouts(cx);
  if (!text || !stale) return Value();
  return f(*field, text->layout, *stale);
}

}  // namespace kestrune::avm2::text_natives
