// The AVM1 life of a clip on the display side: its one-time set-up, its
// frame step, and whether it takes the mouse as a button. What needs the
// script machine goes through the display hooks.
#include "base/fatal.hpp"
#include "core/display_object/hit_test.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune {

void MovieClip::set_clip_event_handlers(gc::Mutation& mc, std::vector<ClipEventHandler> handlers,
                                        std::uint32_t all_event_flags) const {
  auto& data = data_mut(mc);
  if (!data.clip_event_handlers.empty()) base::fatal("Clip event handlers already initialized");
  data.clip_event_handlers = std::move(handlers);
  data.clip_event_flags = all_event_flags;
  // The removal code asks whether an Unload handler waits for the clip.
  as_display_object().write(mc).has_unload_clip_action = (all_event_flags & swf::ClipEventFlag::UNLOAD) != 0;
}

void MovieClip::post_instantiation(DisplayContext& ctx, const std::optional<Avm1ObjectHandle>& init_object,
                                   Instantiator instantiated_by, bool run_frame) const {
  if (has_flag(movie_clip_flags::POST_INSTANTIATED)) return;
  set_flag(ctx.mc, movie_clip_flags::POST_INSTANTIATED, true);
  const DisplayObject self = as_display_object();
  display_object::set_default_instance_name(ctx, self);
  if (is_avm2_movie(movie())) return;
  // At the head of the execution list: a new child steps before its parent.
  ctx.avm1_execution_list.insert(ctx.avm1_execution_list.begin(), self);
  if (self.get().has_avm1_object) {
    if (run_frame) run_frame_avm1(ctx);
  } else if (ctx.hooks.construct_avm1_clip) {
    ctx.hooks.construct_avm1_clip(ctx, self, init_object, instantiated_by, run_frame);
    // A registered class whose prototype could not be read leaves the clip
    // without a script object, and its set-up ends there.
    if (!self.get().has_avm1_object) return;
  } else if (run_frame) {
    run_frame_avm1(ctx);
  }
  if (self.get().has_avm1_object) display_object::bind_text_field_variables(ctx, self);
}

void MovieClip::run_frame_avm1(DisplayContext& ctx) const {
  if (is_avm2_movie(movie())) return;
  if (!has_flag(movie_clip_flags::INITIALIZED)) {
    dispatch_clip_event(ctx, ClipEventKind::Load);
    set_flag(ctx.mc, movie_clip_flags::INITIALIZED, true);
  } else {
    dispatch_clip_event(ctx, ClipEventKind::EnterFrame);
  }
  // Read after the event: its handlers only run later, from the queue.
  if (has_flag(movie_clip_flags::PLAYING)) run_frame_internal(ctx, true, true, false);
}

bool MovieClip::has_avm1_mouse_handlers(DisplayContext& ctx) const {
  return movie_clip::has_avm1_mouse_handlers(as_display_object(), movie_clip::pick_hooks(ctx));
}

}  // namespace kestrune
