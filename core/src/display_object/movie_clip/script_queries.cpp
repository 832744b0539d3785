// The clip's answers that depend on its AVM1 script properties: focus,
// hand cursor and the tab-order default.
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune {

namespace {
// Gives no value when the hook isn't installed, so each caller picks its own default.
std::optional<bool> read_boolean(DisplayContext& ctx, DisplayObject object, std::string_view name) {
  if (!ctx.hooks.read_avm1_boolean) return std::nullopt;
  return ctx.hooks.read_avm1_boolean(ctx, object, name);
}
}  // namespace

// The root movie never takes focus, even with mouse handlers. On other clips handlers are enough
// by themselves, and the script property is read only without them; a missing value counts as
// false.
bool MovieClip::focus_enabled(DisplayContext& ctx) const {
  const DisplayObject self = as_display_object();
  if (self.get().base.has(display_flags::movie_root)) return false;
  if (has_avm1_mouse_handlers(ctx)) return true;
  if (!display_object::has_avm1_script_object(self)) return false;
  return read_boolean(ctx, self, "focusEnabled").value_or(false);
}

// Climbs from this clip through its parents to the nearest clip with mouse handlers. That clip
// alone decides, and outer ones are not asked.
bool MovieClip::use_hand_cursor(DisplayContext& ctx) const {
  for (std::optional<DisplayObject> at = as_display_object(); at; at = at->get().base.parent) {
    const auto clip = MovieClip::from(*at);
    if (!clip || !clip->has_avm1_mouse_handlers(ctx)) continue;
    if (is_avm2_movie(clip->movie())) return clip->data().avm2_use_hand_cursor && clip->enabled(ctx);
    if (!display_object::has_avm1_script_object(*at)) return false;
    const auto hand = read_boolean(ctx, *at, "useHandCursor");
    // Only an explicit false hides the hand; a missing value falls through to the enabled check.
    if (hand && !*hand) return false;
    return clip->enabled(ctx);
  }
  return false;
}

bool MovieClip::tab_enabled_default(DisplayContext& ctx) const {
  if (has_avm1_mouse_handlers(ctx)) return true;
  if (is_avm2_movie(movie())) return false;
  return as_display_object().get().interactive.tab_index.has_value();
}

}  // namespace kestrune
