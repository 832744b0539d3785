// What a text field reaches through the display hooks: what the player lends
// text, and the script half of a new field's set-up.
#include "core/display_object/edit_text.hpp"

namespace kestrune {

std::optional<PlayerText> player_text(DisplayContext& ctx) {
  if (!ctx.hooks.player_text) return std::nullopt;
  return ctx.hooks.player_text(ctx);
}

void EditText::construct_avm1_object(DisplayContext& ctx) const {
  display_object::set_default_instance_name(ctx, object_);
  if (display_object::is_avm2_movie(object_) || !ctx.hooks.construct_avm1_text_field) return;
  ctx.hooks.construct_avm1_text_field(ctx, object_);
}

}  // namespace kestrune
