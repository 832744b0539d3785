// The handler list a clip keeps of its clip actions, and the dispatch of
// one event to one clip.
#include <array>

#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune {

namespace {
using F = swf::ClipEventFlag;
}  // namespace

std::optional<std::uint8_t> ClipEventHandler::key_code_from_swf(std::uint8_t code) {
  const bool named = code <= 6 || code == 8 || (code >= 13 && code <= 19) || (code >= 32 && code <= 126);
  if (!named) return std::nullopt;
  return code;
}

namespace movie_clip {

std::vector<ClipEventHandler> clip_event_handlers(const swf::ClipActions& actions,
                                                  const std::shared_ptr<const SwfMovie>& movie) {
  std::vector<ClipEventHandler> handlers;
  handlers.reserve(actions.records.size());
  const SwfSlice whole = movie ? SwfSlice(movie) : SwfSlice(nullptr, 0, 0);
  for (const swf::ClipAction& action : actions.records) {
    ClipEventHandler handler{whole.to_subslice(action.action_data),
                             action.events.bits() & actions.all_event_flags.bits(), 0};
    if ((handler.events & F::KEY_PRESS) != 0 && action.key_code) {
      handler.key_code = ClipEventHandler::key_code_from_swf(*action.key_code).value_or(0);
    }
    handlers.push_back(std::move(handler));
  }
  return handlers;
}

}  // namespace movie_clip

bool MovieClip::dispatch_clip_event(DisplayContext& ctx, const ClipEvent& event) const {
  const ClipEventInfo& info = clip_event_info(event.kind);
  if (!info.button_label.empty()) {
    const auto frame = frame_label_to_number(wstr::WStr::from_latin1(info.button_label));
    if (frame && has_avm1_mouse_handlers(ctx)) seek_frame(ctx, *frame, true);
  }
  const DisplayObject self = as_display_object();
  const std::uint8_t version = display_object::swf_version(self);
  if (version <= 4 || !self.get().has_avm1_object) return false;
  const bool is_unload = event.kind == ClipEventKind::Unload;
  bool handled = false;
  if (ctx.hooks.queue_avm1_clip_action) {
    // Queueing runs no script, so the list stays as it is meanwhile.
    for (const ClipEventHandler& handler : data().clip_event_handlers) {
      if (info.flag == 0 || (handler.events & info.flag) == 0) continue;
      if (event.kind == ClipEventKind::KeyPress) {
        if (handler.key_code != event.key_code) continue;
        handled = true;
      }
      ctx.hooks.queue_avm1_clip_action(ctx, self, handler.action_data, is_unload);
    }
  }
  if (version < 6 || info.method.empty() || !ctx.hooks.queue_avm1_method) return handled;
  // The key methods go to the clip that holds the keyboard focus, while a
  // focus is shown or hidden (not after it was dropped).
  const bool key_event = in_clip_event_set(event.kind, clip_event_set::key);
  if (key_event && (!self.get().interactive.has(InteractiveData::has_focus) || ctx.state.highlight == FocusHighlight::NoFocus)) return handled;
  ctx.hooks.queue_avm1_method(ctx, self, info.method, is_unload);
  return handled;
}

}  // namespace kestrune
