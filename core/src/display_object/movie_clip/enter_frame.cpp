/*
 * Steps a clip into a new frame: its children first, then, in an AVM2 movie, its own timeline. A
 * set skip flag is passed to the children, cleared here, and holds back the clip's own advance
 * once. Placements left in the queue, also by a looping goto, are carried out last by reading
 * their tags again.
 */
#include "base/log.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/display_object/movie_clip/log_target.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune {

void MovieClip::enter_frame(DisplayContext& ctx) const {
  const DisplayObject self = as_display_object();
  const bool skip = self.get().base.has(display_flags::skip_next_enter_frame);
  // The topmost child first.
  const RenderListSnapshot children = self.get().children->snapshot();
  // Past the depth limit only the children are left out; the clip itself still steps.
  const std::size_t count = display_object::phase_depth_exceeded(self) ? 0 : children.size();
  for (std::size_t i = count; i-- > 0;) {
    // Set before the call, since a child clip reads the flag on entry.
    if (skip) children[i].write(ctx.mc).base.set(display_flags::skip_next_enter_frame, true);
    display_object::enter_frame(ctx, children[i]);
  }
  if (skip) {
    self.write(ctx.mc).base.set(display_flags::skip_next_enter_frame, false);
    return;
  }
  // AVM1 timelines advance in the AVM1 frame step instead.
  if (!is_avm2_movie(movie())) return;
  if (has_flag(movie_clip_flags::PLAYING)) run_frame_internal(ctx, true, true, true);

  // The placements the advance queued, whether or not the clip played.
  const QueuedTagEntries adds = unqueue_adds(data_mut(ctx.mc).queued_tags);
  for (const auto& [depth, tag] : adds) {
    swf::read::Reader reader = shared()->swf.read_from(tag.tag_start);
    if (auto placed = place_object(ctx, reader, tag.tag_type.version); !placed) {
      base::log::error(movie_clip_target, "Error running queued tag: {}, got {}", describe(tag.tag_type),
                       placed.error().message());
    }
  }
}

}  // namespace kestrune
