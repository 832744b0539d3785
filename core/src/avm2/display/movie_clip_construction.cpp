// The construct step of AVM2 clips: the AS3 object made and constructed the
// first time a frame is there, the children constructed on later steps.
#include "base/log.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/stage_object.hpp"
#include "core/avm2/uncaught.hpp"
#include "core/display_object/frame_phases.hpp"
#include "core/display_object/movie_clip/log_target.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune {

namespace {

// Called for both allocation and construction, which have to agree on the class.
avm2::ClassObject clip_class(const avm2::Avm2& avm2, const MovieClip& clip) {
  if (const auto& bound = clip.shared()->symbol_class) return avm2::ClassObject(bound->cast<avm2::ClassObjectData>());
  return avm2.classes().movie_clip;
}

// A script-made clip not yet constructed leaves its children alone; while
// constructChildren runs, only children that already have objects are
// visited; otherwise children made without a parent object wait for it.
void construct_children(DisplayContext& ctx, const MovieClip& clip) {
  const DisplayObject self = clip.as_display_object();
  if (!clip.has_flag(movie_clip_flags::INITIALIZED) && self.get().base.has(display_flags::script_placed)) return;
  if (display_object::phase_depth_exceeded(self)) return;
  const bool constructing = clip.has_flag(movie_clip_flags::CONSTRUCTING_CHILDREN);
  // A copy of the list, since constructing a child can run script that adds or removes siblings.
  const RenderListSnapshot children = self.get().children->snapshot();
  for (std::size_t i = 0; i < children.size(); ++i) {
    const DisplayObject child = children[i];
    const bool has_object = child.get().has_avm2_object;
    const bool waits = child.get().base.has(display_flags::placed_without_parent_object);
    // Outside constructChildren, a child is passed over only if it has no object and is marked as
    // waiting. During it, the mark no longer matters and having an object decides.
    if (has_object || (!constructing && !waits)) display_object::construct_frame(ctx, child);
  }
}

}  // namespace

// Makes the clip's object on the first step that finds it ready, and on later steps goes on to the
// children. A clip of a movie that is not AVM2 gets no object here, but its children are visited
// all the same. In the Construct phase the clip then also learns whether its current frame has a
// script due.
void MovieClip::construct_frame(DisplayContext& ctx) const {
  const DisplayObject self = as_display_object();
  if (!is_avm2_movie(movie())) {
    if (has_flag(movie_clip_flags::LOOP_QUEUED)) set_flag(ctx.mc, movie_clip_flags::LOOP_QUEUED, false);
    const RenderListSnapshot children = self.get().children->snapshot();
    if (!display_object::phase_depth_exceeded(self))
      for (std::size_t i = 0; i < children.size(); ++i) display_object::construct_frame(ctx, children[i]);
  } else if (shared()->preload.next_frame > 1 || total_frames() == 0) {
    // The clip is ready once the preload's next frame is past 1, or if it has no frames at all.
    // With next frame 1 and a non-empty timeline nothing is made, and a later step tries again.
    if (has_flag(movie_clip_flags::LOOP_QUEUED)) set_flag(ctx.mc, movie_clip_flags::LOOP_QUEUED, false);
    if (!self.get().has_avm2_object) {
      // The order is fixed: construction reads the handle that allocation stores. Completion is
      // signalled afterwards even if the constructor threw.
      allocate_avm2_object(ctx);
      construct_avm2_object(ctx);
      display_object::on_construction_complete(ctx, self);
    } else {
      construct_children(ctx, *this);
    }
  }
  if (ctx.avm2 && ctx.avm2->phase() == LifecyclePhase::Construct) {
    const auto& scripts = data().frame_scripts;
    const std::uint16_t frame = current_frame();
    // A frame past the end of the list has no script: with three slots, frame 2 can be due and
    // frame 3 cannot.
    const bool due = frame < scripts.size() && scripts[frame].has_value();
    // Written only on a change, so a clip whose state is already right is not opened for writing.
    if (due != data().frame_script_pending) data_mut(ctx.mc).frame_script_pending = due;
  }
}

void MovieClip::finish_avm2_construction(DisplayContext& ctx) const {
  const DisplayObject self = as_display_object();
  if (!self.get().has_avm2_object) return;
  // This flag lets construct_children into the children of a clip placed by script. A clip without
  // an object returns above and stays unmarked.
  set_flag(ctx.mc, movie_clip_flags::INITIALIZED, true);
  // A Sprite class on a timeline: the clip does not play on, unless it is a movie's root.
  if (ctx.avm2 && ctx.avm2->avm2().system_classes && !self.get().base.has(display_flags::movie_root) &&
      !avm2::Object::from_handle(*self.get().avm2_object).base().instance_class()->has_class_in_chain(
          ctx.avm2->avm2().classes().movie_clip->inner_class())) {
    set_flag(ctx.mc, movie_clip_flags::PLAYING, false);
  }
}

// Does not check for an object the clip may already have; construct_frame does so before calling.
// Without a player or system classes the clip is left without one, and construct_avm2_object then
// returns early.
void MovieClip::allocate_avm2_object(DisplayContext& ctx) const {
  if (!ctx.avm2) return;
  avm2::Avm2& avm2 = ctx.avm2->avm2();
  if (!avm2.system_classes) return;
  avm2::Context cx = ctx.avm2->context(avm2::movie_domain(avm2, movie()));
  const avm2::StageObject object = avm2::StageObject::for_display_object(cx, clip_class(avm2, *this), as_display_object());
  display_object::set_avm2_object(ctx, as_display_object(), avm2::Object(object));
}

// The wrapper object belongs to the stage's domain and is attached without running a constructor.
// The test for an existing object makes repeated calls harmless.
void MovieClip::allocate_avm1movie_object(DisplayContext& ctx) const {
  if (!ctx.avm2 || !ctx.avm2->avm2().system_classes || as_display_object().get().has_avm2_object) return;
  avm2::Avm2& avm2 = ctx.avm2->avm2();
  avm2::Context cx = ctx.avm2->context(avm2.stage_domain);
  const avm2::StageObject object =
      avm2::StageObject::for_display_object(cx, avm2.classes().avm1_movie, as_display_object());
  display_object::set_avm2_object(ctx, as_display_object(), avm2::Object(object));
}

// Runs the class initialiser on the object already attached to the clip, so allocation must have
// come before. It keeps no record of having run; construct_frame calls it just once by testing for
// an object first.
void MovieClip::construct_avm2_object(DisplayContext& ctx) const {
  const auto object = avm2::Object::from_handle(as_display_object().get().avm2_object);
  if (!ctx.avm2 || !object) return;
  avm2::Avm2& avm2 = ctx.avm2->avm2();
  avm2::Context cx = ctx.avm2->context(avm2::movie_domain(avm2, movie()));
  const avm2::ClassObject cls = clip_class(avm2, *this);
  if (auto made = avm2::ClassObject::call_init(cx, cls, avm2::Value(*object), {}); !made) {
    // The object stays attached after a failure; this flag is what tells such a clip from a
    // constructed one.
    set_flag(ctx.mc, movie_clip_flags::AVM2_CONSTRUCTION_FAILED, true);
    avm2::uncaught_error(cx, made.error(), "Error running AVM2 construction for movie clip");
  } else if (base::log::enabled(movie_clip_target, base::log::Level::Debug)) {
    base::log::debug(movie_clip_target, "Constructed clip {} as {}", shared()->id,
                     cls->inner_class()->name().to_qualified_name_text());
  }
}

}  // namespace kestrune
