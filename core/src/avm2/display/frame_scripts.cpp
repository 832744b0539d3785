// AS3 frame scripts: registered by addFrameScript, run once per visit of
// their frame in the frame-script phase; a goto a script asks for waits
// until the script has returned.
#include <algorithm>

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/uncaught.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/display_object/movie_clip/log_target.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune {

namespace {

// The nesting of goto phases started from frame scripts counts as calls, so
// that scripts jumping back and forth from their goto phases meet the call
// depth limit rather than exhausting the native stack.
class GotoNesting {
public:
  explicit GotoNesting(avm2::PlayerServices* player) : player_(player) {
    if (player_) ++player_->avm2().call_depth;
  }
  ~GotoNesting() {
    if (player_) --player_->avm2().call_depth;
  }
  GotoNesting(const GotoNesting&) = delete;
  GotoNesting& operator=(const GotoNesting&) = delete;

private:
  avm2::PlayerServices* player_;
};

}  // namespace

// Runs the clip's own script before those of its children. The child list is copied after that
// script, so the children it added or removed are accounted for, while changes made by the
// children's scripts do not disturb the loop. The depth test ends the descent in very deep trees.
void MovieClip::run_frame_scripts(DisplayContext& ctx) const {
  run_frame_script(ctx);
  const DisplayObject self = as_display_object();
  if (display_object::phase_depth_exceeded(self)) return;
  const RenderListSnapshot children = self.get().children->snapshot();
  for (std::size_t i = 0; i < children.size(); ++i) display_object::run_frame_scripts(ctx, children[i]);
}

// Runs the script of the queued frame if it is still due, then carries out a goto that was queued.
// The second part does not depend on the first: a waiting goto is taken even when no script ran.
void MovieClip::run_frame_script(DisplayContext& ctx) const {
  const DisplayObject self = as_display_object();
  const MovieClipData& d = data();
  std::optional<avm2::Object> callable;
  if (self.get().avm2_object && d.frame_script_pending && !has_flag(movie_clip_flags::EXECUTING_AVM2_FRAME_SCRIPT) &&
      d.last_queued_script_frame != d.queued_script_frame && d.queued_script_frame < d.frame_scripts.size()) {
    callable = avm2::Object::from_handle(d.frame_scripts[d.queued_script_frame]);
  }
  if (callable && ctx.avm2) {
    auto& state = data_mut(ctx.mc);
    // Both marks are set before the call, so a nested pass over this clip does not start the same
    // frame's script again.
    state.last_queued_script_frame = state.queued_script_frame;
    state.frame_script_pending = false;
    set_flag(ctx.mc, movie_clip_flags::EXECUTING_AVM2_FRAME_SCRIPT, true);
    avm2::Context cx = ctx.avm2->context(avm2::movie_domain(ctx.avm2->avm2(), movie()));
    const avm2::Value receiver(avm2::Object::from_handle(*self.get().avm2_object));
    if (auto ran = avm2::Value(*callable).call(receiver, {}, cx); !ran)
      avm2::uncaught_error(cx, ran.error(), "Error running AVM2 frame script");
    set_flag(ctx.mc, movie_clip_flags::EXECUTING_AVM2_FRAME_SCRIPT, false);
  }

  if (!data().queued_goto_frame) return;
  // The request is taken out before it is acted on, so a goto queued by a script inside the goto
  // phases is a new request and is not wiped afterwards.
  const std::uint16_t target = *std::exchange(data_mut(ctx.mc).queued_goto_frame, std::nullopt);
  {
    const GotoNesting nesting(ctx.avm2);
    // Going to the current frame skips the timeline move and runs just the goto phases.
    if (target != current_frame()) {
      run_goto(ctx, target, false);
    } else if (is_avm2_movie(movie()) && ctx.avm2) {
      ctx.avm2->run_goto_frame_phases(self.node);
    }
  }
  // Reached only after a goto: movies of version 9 or lower get one more construct step, version
  // 10 and up do not. The nesting guard has already ended here.
  if (movie() && movie()->version() < 10) construct_frame(ctx);
}

void MovieClip::register_frame_script(DisplayContext& ctx, std::uint16_t frame,
                                      std::optional<Avm2ObjectHandle> callable) const {
  // Clearing a script leaves the list's length alone; setting one grows it to reach the frame, so
  // frame 2 needs three slots.
  auto& d = data_mut(ctx.mc);
  if (!callable) {
    if (frame < d.frame_scripts.size()) d.frame_scripts[frame].reset();
    return;
  }
  if (d.frame_scripts.size() < frame + 1u) d.frame_scripts.resize(frame + 1u);
  d.frame_scripts[frame] = callable;
  if (frame != d.current_frame) return;
  if (ctx.avm2 && ctx.avm2->phase() == LifecyclePhase::FrameScripts) {
    ctx.avm2->queue_frame_script(as_display_object().node);
  } else {
    // A script added to the frame the clip is on becomes due again, even if that frame's script
    // has already run.
    d.last_queued_script_frame.reset();
    d.frame_script_pending = true;
  }
}

// The range includes start and excludes end: from 1 to 5 gives the labels of frames 1 to 4.
std::vector<std::pair<wstr::WString, std::uint16_t>> MovieClip::labels_in_range(std::uint16_t start,
                                                                                std::uint16_t end) const {
  std::vector<std::pair<wstr::WString, std::uint16_t>> labels;
  {
    const auto timeline = shared()->timeline.borrow();
    for (const auto& [frame, label] : timeline->frame_labels)
      if (start <= frame && frame < end) labels.emplace_back(label, frame);
  }
  // Stable, so labels sharing a frame keep the order in which the timeline lists them.
  std::stable_sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return labels;
}

}  // namespace kestrune
