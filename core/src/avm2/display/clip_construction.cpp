/*
 * Gives movie clips their AS3 objects and runs the scripts attached to their frames. Construction
 * has two halves: allocation attaches an object to the clip, and construction reads that handle
 * back and runs the class initialiser on it. Frame scripts go through the clip's own data:
 * registering stores a callable for a frame and marks it pending or queues the clip, and calling
 * takes the mark and runs the script of the queued frame. install_display_hooks plugs these steps
 * into the hook table through which the display code reaches them.
 */
#include "core/avm2/display/clip_construction.hpp"

#include <utility>

#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/display/display_objects.hpp"
#include "core/avm2/display/parent_fields.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/uncaught.hpp"
#include "core/display_object/movie_clip/log_target.hpp"

namespace kestrune::avm2 {

namespace {

// The class bound to the symbol wins over plain MovieClip. Allocation and construction both ask
// here, so the initialiser that runs belongs to the class the object was made from.
ClassObject clip_class(const Avm2& avm2, const MovieClip& clip) {
  if (const auto& bound = clip.shared()->symbol_class) return ClassObject(bound->cast<ClassObjectData>());
  return avm2.classes().movie_clip;
}

// Keeps the player's call depth one higher while it lives, so gotos that nest through scripts add
// up in the same counter as calls. The destructor takes the step back on each way out of the
// scope, and a null player is accepted. Copying is deleted because a copy would lower the depth a
// second time for one increment.
class GotoNesting {
public:
  explicit GotoNesting(PlayerServices* player) : player_(player) {
    if (player_) ++player_->avm2().call_depth;
  }
  ~GotoNesting() {
    if (player_) --player_->avm2().call_depth;
  }
  GotoNesting(const GotoNesting&) = delete;
  GotoNesting& operator=(const GotoNesting&) = delete;

private:
  PlayerServices* player_;
};

}  // namespace

void allocate_clip_object(DisplayContext& ctx, MovieClip clip) {
  if (!ctx.avm2) return;
  Avm2& avm2 = ctx.avm2->avm2();
  // The context first: making it loads a library the player deferred.
  Context cx = ctx.avm2->context(movie_domain(avm2, clip.movie()));
  // With no system classes even now, the clip stays without an object, and construct_clip_object
  // returns at its handle test.
  if (!avm2.system_classes) return;
  const StageObject object = StageObject::for_display_object(cx, clip_class(avm2, clip), clip.as_display_object());
  // Attached before the initialiser runs, because construct_clip_object finds its receiver through
  // this handle.
  display_object::set_avm2_object(ctx, clip.as_display_object(), Object(object));
}

void construct_clip_object(DisplayContext& ctx, MovieClip clip) {
  const auto object = Object::from_handle(clip.as_display_object().get().avm2_object);
  if (!ctx.avm2 || !object) return;
  Avm2& avm2 = ctx.avm2->avm2();
  Context cx = ctx.avm2->context(movie_domain(avm2, clip.movie()));
  const ClassObject cls = clip_class(avm2, clip);
  // A throwing constructor does not detach the object: the clip keeps it, gets the failure flag,
  // and the error is reported rather than returned.
  if (auto made = ClassObject::call_init(cx, cls, Value(*object), {}); !made) {
    clip.set_flag(ctx.mc, movie_clip_flags::AVM2_CONSTRUCTION_FAILED, true);
    uncaught_error(cx, made.error(), "Error running AVM2 construction for movie clip");
  } else if (base::log::enabled(movie_clip_target, base::log::Level::Debug)) {
    base::log::debug(movie_clip_target, "Constructed clip {} as {}", clip.shared()->id,
                     cls->inner_class()->name().to_qualified_name_text());
  }
}

// Wraps the clip as an AVM1Movie in the stage's domain, not the domain of its own movie. No
// constructor is run, and a clip that already has an object is left as it is.
void allocate_avm1movie_object(DisplayContext& ctx, MovieClip clip) {
  if (!ctx.avm2 || !ctx.avm2->avm2().system_classes || clip.as_display_object().get().has_avm2_object) return;
  Avm2& avm2 = ctx.avm2->avm2();
  Context cx = ctx.avm2->context(avm2.stage_domain);
  const StageObject object = StageObject::for_display_object(cx, avm2.classes().avm1_movie, clip.as_display_object());
  display_object::set_avm2_object(ctx, clip.as_display_object(), Object(object));
}

// Stops a clip whose class does not descend from MovieClip, unless it is a movie's root. The
// handle is dereferenced without a test, so a non-root clip must have its object by the time this
// is called.
void finish_clip_construction(DisplayContext& ctx, MovieClip clip) {
  const DisplayObject self = clip.as_display_object();
  if (ctx.avm2 && ctx.avm2->avm2().system_classes && !self.get().base.has(display_flags::movie_root) &&
      !Object::from_handle(*self.get().avm2_object)
           .base()
           .instance_class()
           ->has_class_in_chain(ctx.avm2->avm2().classes().movie_clip->inner_class())) {
    clip.set_flag(ctx.mc, movie_clip_flags::PLAYING, false);
  }
}

void register_frame_script(DisplayContext& ctx, MovieClip clip, std::uint16_t frame,
                           std::optional<Avm2ObjectHandle> callable) {
  auto& d = clip.data_mut(ctx.mc);
  if (!callable) {
    // Removing a script only empties its slot; a frame past the end of the list has nothing to
    // remove.
    if (frame < d.frame_scripts.size()) d.frame_scripts[frame].reset();
    return;
  }
  // The list grows only as far as needed: frame 4 with two slots gives five. The sum is computed
  // as unsigned int, so frame 65535 asks for 65536 slots and does not wrap to 0.
  if (d.frame_scripts.size() < frame + 1u) d.frame_scripts.resize(frame + 1u);
  d.frame_scripts[frame] = callable;
  if (frame != d.current_frame) return;
  if (ctx.avm2 && ctx.avm2->phase() == LifecyclePhase::FrameScripts) {
    ctx.avm2->queue_frame_script(clip.as_display_object().node);
  } else {
    // Forgetting the last frame run matters when a script is added to a frame already visited:
    // call_frame_script refuses a frame equal to the last one, so the new script would not run.
    d.last_queued_script_frame.reset();
    d.frame_script_pending = true;
  }
}

void call_frame_script(DisplayContext& ctx, MovieClip clip) {
  const DisplayObject self = clip.as_display_object();
  const MovieClipData& d = clip.data();
  std::optional<Object> callable;
  if (self.get().avm2_object && d.frame_script_pending &&
      !clip.has_flag(movie_clip_flags::EXECUTING_AVM2_FRAME_SCRIPT) &&
      d.last_queued_script_frame != d.queued_script_frame && d.queued_script_frame < d.frame_scripts.size()) {
    // Copied out of the list, since the script may itself register scripts and resize it. An empty
    // slot gives no callable, and the function returns with the pending mark untouched.
    callable = Object::from_handle(d.frame_scripts[d.queued_script_frame]);
  }
  if (!callable || !ctx.avm2) return;
  auto& state = clip.data_mut(ctx.mc);
  // Recorded before the call, so that re-entering for the same frame while the script runs finds
  // nothing to do. With queued frame 3, the last frame becomes 3 and the two compare equal until
  // one of them changes.
  state.last_queued_script_frame = state.queued_script_frame;
  state.frame_script_pending = false;
  clip.set_flag(ctx.mc, movie_clip_flags::EXECUTING_AVM2_FRAME_SCRIPT, true);
  Context cx = ctx.avm2->context(movie_domain(ctx.avm2->avm2(), clip.movie()));
  const Value receiver(Object::from_handle(*self.get().avm2_object));
  // An error is reported and goes no further, so the executing flag below is cleared on that path
  // too.
  if (auto ran = Value(*callable).call(receiver, {}, cx); !ran)
    uncaught_error(cx, ran.error(), "Error running AVM2 frame script");
  clip.set_flag(ctx.mc, movie_clip_flags::EXECUTING_AVM2_FRAME_SCRIPT, false);
}

// A goto to the frame the clip is already on moves nothing, yet in an AVM2 movie the goto phases
// still run. The nesting guard covers both branches.
void run_script_goto(DisplayContext& ctx, MovieClip clip, std::uint16_t frame) {
  const GotoNesting nesting(ctx.avm2);
  if (frame != clip.current_frame()) {
    clip.run_goto(ctx, frame, false);
  } else if (MovieClip::is_avm2_movie(clip.movie()) && ctx.avm2) {
    ctx.avm2->run_goto_frame_phases(clip.as_display_object().node);
  }
}

// Each hook is filled only while empty, so one set beforehand is kept and a second call changes
// nothing.
void install_display_hooks(DisplayHooks& hooks) {
  const auto on_clip = [](void (*step)(DisplayContext&, MovieClip)) {
    return [step](DisplayContext& ctx, DisplayObject object) { step(ctx, MovieClip::expect(object)); };
  };
  if (!hooks.avm2_phase) {
    hooks.avm2_phase = [](DisplayContext& ctx) { return ctx.avm2 ? ctx.avm2->phase() : LifecyclePhase::Idle; };
  }
  if (!hooks.construct_avm2_object) hooks.construct_avm2_object = construct_avm2_object;
  if (!hooks.allocate_avm2_button) hooks.allocate_avm2_button = allocate_button_object;
  if (!hooks.construct_avm2_button) hooks.construct_avm2_button = construct_button_object;
  if (!hooks.construct_avm2_clip) {
    hooks.construct_avm2_clip = [](DisplayContext& ctx, DisplayObject object) {
      const MovieClip clip = MovieClip::expect(object);
      // Allocation must come first: construction takes the object from the handle it leaves.
      allocate_clip_object(ctx, clip);
      construct_clip_object(ctx, clip);
    };
  }
  if (!hooks.set_parent_field) hooks.set_parent_field = set_parent_field;
  if (!hooks.clear_parent_field) hooks.clear_parent_field = clear_parent_field;
  if (!hooks.finish_avm2_clip) hooks.finish_avm2_clip = on_clip(finish_clip_construction);
  if (!hooks.call_frame_script) hooks.call_frame_script = on_clip(call_frame_script);
  if (!hooks.run_script_goto) {
    hooks.run_script_goto = [](DisplayContext& ctx, DisplayObject object, std::uint16_t frame) {
      run_script_goto(ctx, MovieClip::expect(object), frame);
    };
  }
}

}  // namespace kestrune::avm2
