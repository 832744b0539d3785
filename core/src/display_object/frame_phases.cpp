/*
 * Carries the enter-frame, construct and frame-script phases through a display tree. A phase
 * function switches on the object's kind: clips and AS3 buttons run their own step, while plain
 * containers hand the phase to their children through a shared walk that takes a snapshot and
 * stops at a depth limit. The stage functions start a phase at the root, and the unparented ones
 * start it at the objects listed in the context that have no parent. Pruning removes entries that
 * have died or no longer belong in that list.
 */
#include "core/display_object/frame_phases.hpp"

#include "base/log.hpp"
#include "core/display_object/avm2_button.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"

namespace kestrune::display_object {

namespace {

constexpr std::string_view phases_target = "kestrune_core::display_object";

// Does nothing for an object without a child list or one nested too deep. The visits run over a
// snapshot, so a child added or removed by a visit does not disturb the indices.
template <class Visit>
void each_child(DisplayObject container, Visit visit) {
  const auto& children = container.get().children;
  if (!children || phase_depth_exceeded(container)) return;
  const RenderListSnapshot snapshot = children->snapshot();
  for (std::size_t i = 0; i < snapshot.size(); ++i) visit(snapshot[i]);
}

// A container flagged to skip its next enter-frame passes the flag on to
// each child just before visiting it, and clears its own afterwards.
void enter_children_in_order(DisplayContext& ctx, DisplayObject container) {
  // Read once before the walk, so the children all get the same answer even if a visit changes the
  // container's flag.
  const bool skip = container.get().base.has(display_flags::skip_next_enter_frame);
  each_child(container, [&](DisplayObject child) {
    if (skip) child.write(ctx.mc).base.set(display_flags::skip_next_enter_frame, true);
    enter_frame(ctx, child);
  });
  if (skip) container.write(ctx.mc).base.set(display_flags::skip_next_enter_frame, false);
}

// The parent is looked up when an entry's turn comes, so an object that an earlier visit attached
// to a parent is passed over here. Entries whose object has been collected are passed over too.
template <class Phase>
void over_unparented(DisplayContext& ctx, Phase phase) {
  // A second reference: entries appended meanwhile go to a copy.
  const std::shared_ptr<std::vector<DisplayObjectWeak>> list = ctx.unparented;
  for (const auto& weak : *list) {
    const auto object = weak.upgrade(ctx.mc);
    if (object && !object->get().base.parent) phase(ctx, *object);
  }
}

}  // namespace

// A tree that deep can only come from hostile content; the walks keep their stack.
bool phase_depth_exceeded(DisplayObject container) {
  // Counts ancestors, not the object itself. With a limit of 3, a container with two ancestors
  // passes and one with three is refused; the loop stops there, so the check never climbs further
  // than the limit.
  std::uint32_t levels = 0;
  for (auto parent = container.get().base.parent; parent; parent = parent->get().base.parent) {
    if (++levels >= max_phase_depth) {
      base::log::error(phases_target, "Display tree deeper than {} levels: its children skip the frame phases",
                       max_phase_depth);
      return true;
    }
  }
  return false;
}

void enter_frame(DisplayContext& ctx, DisplayObject object) {
  switch (object.kind) {
    case DisplayObjectKind::Stage:
    case DisplayObjectKind::LoaderDisplay: enter_children_in_order(ctx, object); break;
    case DisplayObjectKind::MovieClip:
      // A clip's own step takes over the whole visit; the plain walk over the children is the
      // fallback when no clip handle can be had.
      if (const auto clip = MovieClip::from(object)) {
        clip->enter_frame(ctx);
      } else {
        enter_children_in_order(ctx, object);
      }
      break;
    case DisplayObjectKind::Avm2Button:
      if (const auto button = Avm2Button::from(object)) button->enter_frame(ctx);
      break;
    default:
      // Shapes, text, bitmaps and videos have no enter-frame step.
      break;
  }
}

void construct_frame(DisplayContext& ctx, DisplayObject object) {
  // The walk carries the phase to every container's children; shapes,
  // static text, morph shapes, text fields and videos of AVM2 movies get
  // their AS3 objects.
  switch (object.kind) {
    case DisplayObjectKind::Graphic:
    case DisplayObjectKind::Text:
    case DisplayObjectKind::EditText:
    case DisplayObjectKind::MorphShape:
    case DisplayObjectKind::Video:
      // The hook is optional: without it these kinds get no object and the phase goes on.
      if (ctx.hooks.construct_avm2_object) ctx.hooks.construct_avm2_object(ctx, object);
      break;
    case DisplayObjectKind::Avm2Button:
      if (const auto button = Avm2Button::from(object)) button->construct_frame(ctx);
      break;
    case DisplayObjectKind::MovieClip:
      if (const auto clip = MovieClip::from(object)) {
        clip->construct_frame(ctx);
        break;
      }
      [[fallthrough]];
    case DisplayObjectKind::Stage:
    case DisplayObjectKind::LoaderDisplay:
      each_child(object, [&](DisplayObject child) { construct_frame(ctx, child); });
      break;
    default: break;
  }
}

void run_frame_scripts(DisplayContext& ctx, DisplayObject object) {
  switch (object.kind) {
    case DisplayObjectKind::Stage:
    case DisplayObjectKind::LoaderDisplay:
    case DisplayObjectKind::MovieClip:
      if (const auto clip = MovieClip::from(object)) {
        clip->run_frame_scripts(ctx);
        break;
      }
      [[fallthrough]];
    case DisplayObjectKind::Avm1Button:
      each_child(object, [&](DisplayObject child) { run_frame_scripts(ctx, child); });
      break;
    case DisplayObjectKind::Avm2Button:
      if (const auto button = Avm2Button::from(object)) button->run_frame_scripts(ctx);
      break;
    default: break;
  }
}

void catchup_display_object_to_frame(DisplayContext& ctx, DisplayObject object) {
  if (!is_avm2_movie(object)) return;
  // The phase is read before the enter step runs, because that step can run code that moves it.
  // Without the hook the phase counts as not Enter, so construction follows at once.
  const bool entering = ctx.hooks.avm2_phase && ctx.hooks.avm2_phase(ctx) == LifecyclePhase::Enter;
  enter_frame(ctx, object);
  // During Enter the construct step is left out here; in another phase the object would otherwise
  // be entered but not constructed.
  if (!entering) construct_frame(ctx, object);
}

void stage_enter_frame(DisplayContext& ctx) {
  // A new frame: AS3 buttons may run frame passes of their own again.
  ctx.state.button_frame_passes = 0;
  ctx.state.button_pass_skip_warned = false;
  // Going through this helper rather than the bare child walk lets a skip flag set on the stage
  // reach its children and be cleared.
  enter_children_in_order(ctx, ctx.stage);
}

void stage_construct_frame(DisplayContext& ctx) {
  each_child(ctx.stage, [&](DisplayObject child) { construct_frame(ctx, child); });
}

void stage_run_frame_scripts(DisplayContext& ctx) {
  each_child(ctx.stage, [&](DisplayObject child) { run_frame_scripts(ctx, child); });
}

void enter_frame_unparented(DisplayContext& ctx) { over_unparented(ctx, enter_frame); }
void construct_frame_unparented(DisplayContext& ctx) { over_unparented(ctx, construct_frame); }
void run_frame_scripts_unparented(DisplayContext& ctx) { over_unparented(ctx, run_frame_scripts); }

void prune_unparented(DisplayContext& ctx) {
  auto& list = ctx.unparented;
  // A walk in progress holds a second reference to the vector. Erasing in place would invalidate
  // its iterators, so the list is replaced by a copy and the walk keeps the old one.
  if (list.use_count() > 1) list = std::make_shared<std::vector<DisplayObjectWeak>>(*list);
  std::erase_if(*list, [&](const DisplayObjectWeak& weak) {
    const auto object = weak.upgrade(ctx.mc);
    if (!object) return true;
    // An entry stays only while its object is alive, has no parent and is still flagged as placed
    // by script.
    const bool leaves = object->get().base.parent || !object->get().base.has(display_flags::script_placed);
    // The flag mirrors membership in the list, so it is cleared together with the removal. A dead
    // entry has no node left to update.
    if (leaves) object->write(ctx.mc).base.set(display_flags::listed_unparented, false);
    return leaves;
  });
}

}  // namespace kestrune::display_object
