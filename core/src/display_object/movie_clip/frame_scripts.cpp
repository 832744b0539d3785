// AS3 frame scripts on the display side: run once per visit of their frame
// in the frame-script phase (the call itself goes through the display
// hooks); a goto a script asks for waits until the script has returned.
#include "core/display_object/frame_phases.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune {

void MovieClip::run_frame_scripts(DisplayContext& ctx) const {
  run_frame_script(ctx);
  const DisplayObject self = as_display_object();
  if (display_object::phase_depth_exceeded(self)) return;
  const RenderListSnapshot children = self.get().children->snapshot();
  for (std::size_t i = 0; i < children.size(); ++i) display_object::run_frame_scripts(ctx, children[i]);
}

void MovieClip::run_frame_script(DisplayContext& ctx) const {
  const DisplayObject self = as_display_object();
  if (ctx.hooks.call_frame_script) ctx.hooks.call_frame_script(ctx, self);

  if (!data().queued_goto_frame) return;
  const std::uint16_t target = *std::exchange(data_mut(ctx.mc).queued_goto_frame, std::nullopt);
  if (ctx.hooks.run_script_goto) {
    ctx.hooks.run_script_goto(ctx, self, target);
  } else if (target != current_frame()) {
    run_goto(ctx, target, false);
  }
  if (movie() && movie()->version() < 10) construct_frame(ctx);
}

}  // namespace kestrune
