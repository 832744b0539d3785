// The AVM2 mouse pick (clips, buttons, loader displays), the dispatch of
// both picks by kind, and the pick over the stage's levels.
#include "core/display_object/mouse_pick.hpp"

#include "core/display_object/edit_text.hpp"
#include "core/display_object/hit_test.hpp"
#include "core/display_object/interactive.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/render.hpp"
#include "hit_test_walk.hpp"

namespace kestrune::mouse_pick {

namespace {

using display_object::detail::hit_test_shape_at;
constexpr std::uint8_t both_options = hit_test_options::skip_mask | hit_test_options::skip_invisible;

bool visible(DisplayObject object) { return object.get().base.has(display_flags::visible); }

// Precondition: the object is of an interactive kind, otherwise the optional is empty.
InteractiveObject as_interactive(DisplayObject object) { return *InteractiveObject::from(object); }

// The hit of a container for a point on its own content.
Avm2Pick own_hit(DisplayObject container) {
  // A container with the mouse disabled does not swallow the point; it passes the question up to
  // its parent.
  return interactive::is_mouse_enabled(container) ? Avm2Pick::hit_of(as_interactive(container))
                                                  : Avm2Pick::propagate();
}

Avm2Pick pick_avm2_at(DisplayContext& ctx, InteractiveObject object, swf::Point point, bool require_button_mode,
                      std::uint32_t nesting);

// An interactive child asked with its own machine's pick; an AVM1 answer
// counts as its hit.
Avm2Pick pick_interactive_child(DisplayContext& ctx, InteractiveObject child, swf::Point point,
                                bool require_button_mode, std::uint32_t nesting) {
  if (display_object::is_avm2_movie(child.as_display_object()))
    return pick_avm2_at(ctx, child, point, require_button_mode, nesting + 1);
  // The AVM1 pick starts its own nesting count at 0 and knows only found or not found, so nothing
  // there propagates.
  const auto found = pick_avm1(ctx, child, point, require_button_mode);
  return found ? Avm2Pick::hit_of(*found) : Avm2Pick::miss();
}

// Whether a timeline mask layer below the child (at index `i` of the
// snapshot) covers its depth and misses the point.
bool covering_mask_misses(const RenderListSnapshot& children, std::size_t i, swf::Point point,
                          std::uint32_t nesting) {
  const std::int32_t depth = children[i].get().base.depth;
  for (std::size_t j = 0; j < children.size(); ++j) {
    const auto& mask = children[j].get().base;
    // A mask covers the depths above its own up to and including its clip depth. For a child at
    // depth 5, a mask at depth 2 with clip depth 5 covers it, one with clip depth 4 does not. The
    // first covering mask in snapshot order decides alone.
    if (j == i || mask.clip_depth <= 0 || mask.depth >= depth || mask.clip_depth < depth) continue;
    return !hit_test_shape_at(children[j], point, both_options, nesting + 1);
  }
  return false;
}

// Asks the children from the top down and the clip's own drawing last. A child's hit ends the
// walk, while a wish to propagate is only remembered, since a lower child may still give a hit.
Avm2Pick clip_pick(DisplayContext& ctx, DisplayObject clip, swf::Point point, bool require_button_mode,
                   std::uint32_t nesting) {
  const auto& base = clip.get().base;
  // A clip that serves as a mask for another object is never a target itself.
  if (!display_object::is_avm2_movie(clip) || !visible(clip) || base.maskee) return Avm2Pick::miss();
  const auto to_local = display_object::global_to_local_matrix(clip);
  if (!to_local) return Avm2Pick::miss();
  // The clip's masker is tested with no skip options, unlike the maskers of plain children below.
  if (base.masker && !hit_test_shape_at(*base.masker, point, 0, nesting + 1)) return Avm2Pick::miss();

  bool propagate = false;
  if (const auto& children = clip.get().children) {
    const RenderListSnapshot snapshot = children->snapshot();
    for (std::size_t i = snapshot.size(); i-- > 0;) {
      const DisplayObject child = snapshot[i];
      const auto& child_base = child.get().base;
      // Masks are not targets either; timeline masks take effect through covering_mask_misses.
      if (child_base.clip_depth > 0 || child_base.maskee) continue;
      Avm2Pick answer;
      if (const auto interactive = InteractiveObject::from(child)) {
        answer = pick_interactive_child(ctx, *interactive, point, require_button_mode, nesting);
      } else if (hit_test_shape_at(child, point, both_options, nesting + 1) &&
                 (!child_base.masker || hit_test_shape_at(*child_base.masker, point, both_options, nesting + 1))) {
        answer = own_hit(clip);
      }
      // The mask test is only run for an answer it could change, and a miss lets the walk go on to
      // lower children.
      if (answer.result != Avm2MousePick::Miss && covering_mask_misses(snapshot, i, point, nesting))
        answer = Avm2Pick::miss();
      if (answer.result == Avm2MousePick::Hit) return combine_with_parent(answer, clip);
      if (answer.result == Avm2MousePick::PropagateToParent) propagate = true;
    }
  }
  // No child gave a hit, so the clip answers for the child that propagated: its own hit if its
  // mouse is enabled, otherwise propagation one level further up.
  if (propagate) return combine_with_parent(Avm2Pick::propagate(), clip);
  if (display_object::detail::point_in(display_object::world_bounds(clip, BoundsMode::Engine), point) &&
      display_object::detail::drawing_hit(clip, point, *to_local))
    return own_hit(clip);
  return Avm2Pick::miss();
}

// The current state is asked first, then the hit test state. Whatever is found inside, the answer
// is the button itself, so children of a state are never returned.
Avm2Pick button_pick(DisplayContext& ctx, DisplayObject button, swf::Point point, bool require_button_mode,
                     std::uint32_t nesting) {
  if (!visible(button) || !interactive::is_mouse_enabled(button)) return Avm2Pick::miss();
  const ButtonData& data = *button.get().button;
  if (data.current_state()) {
    const auto kind = data.current_state()->kind;
    const bool pickable = kind == DisplayObjectKind::Avm2Button || kind == DisplayObjectKind::EditText ||
                          kind == DisplayObjectKind::MovieClip || kind == DisplayObjectKind::LoaderDisplay;
    // Propagate counts as well as a hit here: a mouse-disabled clip in the state still makes the
    // button the target.
    if (pickable && pick_avm2_at(ctx, as_interactive(*data.current_state()), point, require_button_mode, nesting + 1)
                            .result != Avm2MousePick::Miss)
      return Avm2Pick::hit_of(as_interactive(button));
  }
  if (!data.hit_test_state()) return Avm2Pick::miss();
  swf::Point at = point;
  // A hit state off the display list has no parent to place it: it is
  // tested in the button's own space.
  if (!data.hit_test_state()->get().base.parent) {
    const auto local = display_object::global_to_local(button, point);
    if (!local) return Avm2Pick::miss();
    at = *local;
  }
  return hit_test_shape_at(*data.hit_test_state(), at, both_options, nesting + 1) ? Avm2Pick::hit_of(as_interactive(button))
                                                                                 : Avm2Pick::miss();
}

// Only the first child is looked at as the loaded content. The loader answers for content that is
// not interactive, if its shape is hit.
Avm2Pick loader_pick(DisplayContext& ctx, DisplayObject loader, swf::Point point, bool require_button_mode,
                     std::uint32_t nesting) {
  if (!visible(loader)) return Avm2Pick::miss();
  const auto& children = loader.get().children;
  if (!children) return Avm2Pick::miss();
  const RenderListSnapshot snapshot = children->snapshot();
  if (snapshot.size() == 0) return Avm2Pick::miss();
  const DisplayObject content = snapshot[0];
  const auto shape_answer = [&] {
    std::uint8_t options = hit_test_options::skip_invisible;
    if (!loader.get().base.maskee) options |= hit_test_options::skip_mask;
    return hit_test_shape_at(content, point, options, nesting + 1) ? own_hit(loader) : Avm2Pick::miss();
  };
  const auto interactive = InteractiveObject::from(content);
  if (!interactive) return shape_answer();
  // For AVM2 content a miss is final, whereas AVM1 content that finds nothing falls back to the
  // shape test at the end.
  if (display_object::is_avm2_movie(content))
    return combine_with_parent(pick_avm2_at(ctx, *interactive, point, require_button_mode, nesting + 1), loader);
  if (const auto found = pick_avm1(ctx, *interactive, point, require_button_mode))
    return combine_with_parent(Avm2Pick::hit_of(*found), loader);
  return shape_answer();
}

Avm2Pick pick_avm2_at(DisplayContext& ctx, InteractiveObject object, swf::Point point, bool require_button_mode,
                      std::uint32_t nesting) {
  if (nesting >= display_object::max_render_nesting) return Avm2Pick::miss();
  const DisplayObject self = object.as_display_object();
  switch (object.kind()) {
    case InteractiveKind::Avm2Button: return button_pick(ctx, self, point, require_button_mode, nesting);
    case InteractiveKind::MovieClip: return clip_pick(ctx, self, point, require_button_mode, nesting);
    case InteractiveKind::LoaderDisplay: return loader_pick(ctx, self, point, require_button_mode, nesting);
    case InteractiveKind::EditText: {
      // A field that is hit still answers through own_hit, so one with the mouse disabled
      // propagates.
      const Avm2MousePick result = EditText::expect(self).mouse_pick_avm2(point);
      if (result != Avm2MousePick::Hit) return {result, std::nullopt};
      return own_hit(self);
    }
    case InteractiveKind::Stage:
    case InteractiveKind::Avm1Button:
    case InteractiveKind::TextLine: return Avm2Pick::miss();
  }
  return Avm2Pick::miss();
}

}  // namespace

// Clips and loader displays apply this to a child's answer as the pick returns up the tree, so
// each of them can claim a hit from below. The child's hit stands only if the parent lets its
// children take the mouse and the target is neither a root clip nor the stage; otherwise the
// parent's own answer replaces it. For example, a hit on a button inside a clip with
// mouse_children off becomes a hit on that clip, or propagates if the clip's mouse is disabled
// too.
Avm2Pick combine_with_parent(Avm2Pick child, DisplayObject parent) {
  switch (child.result) {
    case Avm2MousePick::Miss: return child;
    case Avm2MousePick::PropagateToParent: return own_hit(parent);
    case Avm2MousePick::Hit: break;
  }
  const auto& children = parent.get().children;
  const bool mouse_children = !children || children->mouse_children;
  const DisplayObject target = child.hit->as_display_object();
  const bool keeps = target.kind == DisplayObjectKind::MovieClip ? !interactive::is_root_clip(target)
                                                                 : target.kind != DisplayObjectKind::Stage;
  if (mouse_children && keeps) return child;
  return own_hit(parent);
}

Avm2Pick pick_avm2(DisplayContext& ctx, InteractiveObject object, swf::Point point, bool require_button_mode) {
  return pick_avm2_at(ctx, object, point, require_button_mode, 0);
}

std::optional<InteractiveObject> pick_avm1(DisplayContext& ctx, InteractiveObject object, swf::Point point,
                                           bool require_button_mode) {
  const DisplayObject self = object.as_display_object();
  switch (object.kind()) {
    case InteractiveKind::Avm1Button:
    case InteractiveKind::MovieClip: return movie_clip::mouse_pick_avm1(self, point, require_button_mode, movie_clip::pick_hooks(ctx));
    case InteractiveKind::EditText: return EditText::expect(self).mouse_pick_avm1(point);
    default: return std::nullopt;
  }
}

// Asks the levels from the top down and returns the first usable target. Unlike
// combine_with_parent it never offers the stage as a substitute: a rejected answer sends the
// search to the next level below.
std::optional<InteractiveObject> stage_pick(DisplayContext& ctx, swf::Point point, bool require_button_mode) {
  const DisplayObject stage = ctx.stage;
  const auto& levels = stage.get().children;
  if (!levels) return std::nullopt;
  // Read once here and applied to AVM2 levels only; AVM1 answers are returned as they are.
  const bool mouse_children = levels->mouse_children;
  const RenderListSnapshot snapshot = levels->snapshot();
  for (std::size_t i = snapshot.size(); i-- > 0;) {
    const auto level = InteractiveObject::from(snapshot[i]);
    if (!level) continue;
    if (display_object::is_avm2_movie(snapshot[i])) {
      const Avm2Pick found = pick_avm2(ctx, *level, point, require_button_mode);
      if (found.result != Avm2MousePick::Hit || !mouse_children) continue;
      const DisplayObject target = found.hit->as_display_object();
      // A hit on the bare root clip is not a target, so a level below it can still be found.
      if (target.kind == DisplayObjectKind::Stage || interactive::is_root_clip(target)) continue;
      return found.hit;
    }
    if (const auto found = pick_avm1(ctx, *level, point, require_button_mode)) return found;
  }
  return std::nullopt;
}

}  // namespace kestrune::mouse_pick
