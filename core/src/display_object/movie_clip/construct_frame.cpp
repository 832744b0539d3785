// The construct step of clips: in an AVM2 movie the AS3 object made and
// constructed the first time a frame is there (through the display hooks),
// the children constructed on later steps.
#include "core/display_object/frame_phases.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune {

namespace {

// A script-made clip not yet constructed leaves its children alone; while
// constructChildren runs, only children that already have objects are
// visited; otherwise children made without a parent object wait for it.
void construct_children(DisplayContext& ctx, const MovieClip& clip) {
  const DisplayObject self = clip.as_display_object();
  if (!clip.has_flag(movie_clip_flags::INITIALIZED) && self.get().base.has(display_flags::script_placed)) return;
  if (display_object::phase_depth_exceeded(self)) return;
  const bool constructing = clip.has_flag(movie_clip_flags::CONSTRUCTING_CHILDREN);
  const RenderListSnapshot children = self.get().children->snapshot();
  for (std::size_t i = 0; i < children.size(); ++i) {
    const DisplayObject child = children[i];
    const bool has_object = child.get().has_avm2_object;
    const bool waits = child.get().base.has(display_flags::placed_without_parent_object);
    if (has_object || (!constructing && !waits)) display_object::construct_frame(ctx, child);
  }
}

}  // namespace

void MovieClip::construct_frame(DisplayContext& ctx) const {
  const DisplayObject self = as_display_object();
  if (!is_avm2_movie(movie())) {
    if (has_flag(movie_clip_flags::LOOP_QUEUED)) set_flag(ctx.mc, movie_clip_flags::LOOP_QUEUED, false);
    const RenderListSnapshot children = self.get().children->snapshot();
    if (!display_object::phase_depth_exceeded(self))
      for (std::size_t i = 0; i < children.size(); ++i) display_object::construct_frame(ctx, children[i]);
  } else if (shared()->preload.next_frame > 1 || total_frames() == 0) {
    if (has_flag(movie_clip_flags::LOOP_QUEUED)) set_flag(ctx.mc, movie_clip_flags::LOOP_QUEUED, false);
    if (!self.get().has_avm2_object) {
      if (ctx.hooks.construct_avm2_clip) ctx.hooks.construct_avm2_clip(ctx, self);
      display_object::on_construction_complete(ctx, self);
    } else {
      construct_children(ctx, *this);
    }
  }
  if (ctx.hooks.avm2_phase && ctx.hooks.avm2_phase(ctx) == LifecyclePhase::Construct) {
    const auto& scripts = data().frame_scripts;
    const std::uint16_t frame = current_frame();
    const bool due = frame < scripts.size() && scripts[frame].has_value();
    if (due != data().frame_script_pending) data_mut(ctx.mc).frame_script_pending = due;
  }
}

void MovieClip::finish_avm2_construction(DisplayContext& ctx) const {
  const DisplayObject self = as_display_object();
  if (!self.get().has_avm2_object) return;
  set_flag(ctx.mc, movie_clip_flags::INITIALIZED, true);
  if (ctx.hooks.finish_avm2_clip) ctx.hooks.finish_avm2_clip(ctx, self);
}

}  // namespace kestrune
