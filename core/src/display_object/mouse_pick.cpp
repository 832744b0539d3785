// The AVM1 mouse pick: the interactive object under the point inside an
// AVM1 clip, topmost child first, a covering clip-depth mask that misses the
// point dropping what was found beneath it.
#include "base/fatal.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/hit_test.hpp"
#include "core/display_object/interactive.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/display_object/render.hpp"
#include "hit_test_walk.hpp"
#include "swf/display_list.hpp"

namespace kestrune::movie_clip {

namespace {

using display_object::detail::drawing_hit;
using display_object::detail::masker_hit;
using display_object::detail::point_in;

// The mouse-event clip events and the key press.
constexpr std::uint32_t mouse_event_mask = 0x3FC00;

InteractiveObject as_interactive(DisplayObject clip) {
  auto interactive = InteractiveObject::from(clip);
  if (!interactive) base::fatal("a movie clip is interactive");
  return *interactive;
}

std::optional<InteractiveObject> pick(DisplayObject clip, swf::Point point, bool require_button_mode,
                                      const MousePickHooks& hooks, std::uint32_t nesting);

std::optional<InteractiveObject> button_pick(DisplayObject button, swf::Point point, bool require_button_mode,
                                             const MousePickHooks& hooks, std::uint32_t nesting);

// An interactive child asked with the pick of its own machine.
std::optional<InteractiveObject> pick_child(DisplayObject child, swf::Point point, bool require_button_mode,
                                            const MousePickHooks& hooks, std::uint32_t nesting) {
  // AVM2 content is no answer here, even when it lies inside an AVM1 clip, and the search goes on
  // with the next child.
  if (display_object::is_avm2_movie(child)) return std::nullopt;
  if (child.kind == DisplayObjectKind::MovieClip) return pick(child, point, require_button_mode, hooks, nesting + 1);
  if (child.kind == DisplayObjectKind::Avm1Button)
    return button_pick(child, point, require_button_mode, hooks, nesting + 1);
  if (child.kind == DisplayObjectKind::EditText) return EditText::expect(child).mouse_pick_avm1(point);
  return std::nullopt;
}

// Its children first (topmost first), then its hit-area objects in depth
// order, which make the button itself the answer.
std::optional<InteractiveObject> button_pick(DisplayObject button, swf::Point point, bool require_button_mode,
                                             const MousePickHooks& hooks, std::uint32_t nesting) {
  // The count grows by one for each clip or button entered, so a very deep tree ends as a miss
  // instead of exhausting the call stack.
  if (nesting >= display_object::max_render_nesting) return std::nullopt;
  // A button with the mouse disabled also hides its children from the pick, unlike a clip, whose
  // children are still asked.
  if (!button.get().base.has(display_flags::visible) || !interactive::is_mouse_enabled(button)) return std::nullopt;
  if (const auto& children = button.get().children) {
    const RenderListSnapshot snapshot = children->snapshot();
    for (std::size_t i = snapshot.size(); i-- > 0;)
      if (const auto found = pick_child(snapshot[i], point, require_button_mode, hooks, nesting)) return found;
  }
  for (const DisplayObject& area : button.get().button->hit_area)
    if (display_object::detail::hit_test_shape_at(
            area, point, hit_test_options::skip_mask | hit_test_options::skip_invisible, nesting + 1))
      return as_interactive(button);
  return std::nullopt;
}

// Tries three sources in order: the clip itself when it has mouse handlers, then its children,
// then its own drawing. With require_button_mode set, only the first source can name this clip,
// since plain children and the drawing are left out.
std::optional<InteractiveObject> pick(DisplayObject clip, swf::Point point, bool require_button_mode,
                                      const MousePickHooks& hooks, std::uint32_t nesting) {
  if (nesting >= display_object::max_render_nesting) return std::nullopt;
  const auto& base = clip.get().base;
  if (display_object::is_avm2_movie(clip) || !base.has(display_flags::visible)) return std::nullopt;
  const auto to_local = display_object::global_to_local_matrix(clip);
  if (!to_local) return std::nullopt;
  if (!masker_hit(clip, point, nesting)) return std::nullopt;

  // Only gates answers that name the clip itself; interactive children are asked in any case.
  const bool mouse_enabled = interactive::is_mouse_enabled(clip);
  std::uint8_t own_options = hit_test_options::skip_invisible;
  // A clip that has a maskee is tested without skip_mask, and its plain children below are tested
  // with the same options.
  if (!base.maskee) own_options |= hit_test_options::skip_mask;
  // The handler check first: the bounds of a deep subtree cost far more.
  if (mouse_enabled && has_avm1_mouse_handlers(clip, hooks) &&
      point_in(display_object::world_bounds(clip, BoundsMode::Engine), point) &&
      display_object::detail::clip_hit_test_shape(clip, point, own_options, nesting))
    return as_interactive(clip);

  if (const auto& children = clip.get().children) {
    const RenderListSnapshot snapshot = children->snapshot();
    // The best candidate so far is kept, not returned, because a mask further down the list may
    // still cover it and miss the point.
    std::optional<InteractiveObject> found;
    std::int32_t found_depth = 0;
    for (std::size_t i = snapshot.size(); i-- > 0;) {
      const DisplayObject child = snapshot[i];
      const auto& child_base = child.get().base;
      if (child_base.clip_depth > 0) {
        // A mask covers the candidate when its clip depth reaches the candidate's depth. With a
        // candidate at depth 5, a mask with clip depth 8 is tested, while one with clip depth 3 is
        // passed over. A hit confirms the candidate at once; a miss drops it, and the walk looks
        // for another one below the mask.
        if (found && child_base.clip_depth >= found_depth) {
          if (display_object::detail::hit_test_shape_at(
                  child, point, hit_test_options::skip_mask | hit_test_options::skip_invisible, nesting + 1))
            return found;
          found.reset();
        }
        continue;
      }
      // Once there is a candidate, lower children cannot replace it; only masks still matter.
      if (found) continue;
      if (is_interactive(child.kind)) {
        found = pick_child(child, point, require_button_mode, hooks, nesting);
      } else if (!require_button_mode && mouse_enabled &&
                 display_object::detail::hit_test_shape_at(child, point, own_options, nesting + 1)) {
        found = as_interactive(clip);
      }
      if (found) found_depth = child_base.depth;
    }
    if (found) return found;
  }

  if (!require_button_mode && mouse_enabled && drawing_hit(clip, point, *to_local)) return as_interactive(clip);
  return std::nullopt;
}

}  // namespace

// Button mode or a matching clip event flag settles the answer without the script side. Otherwise
// the clip needs a parent that is neither the stage nor AVM2 content, a script object and a hook
// to ask; lacking one of these, it counts as having no handlers.
bool has_avm1_mouse_handlers(DisplayObject clip, const MousePickHooks& hooks) {
  const auto& data = clip.get().clip;
  if (!data) return false;
  if ((*data)->button_mode || ((*data)->clip_event_flags & mouse_event_mask) != 0) return true;
  const auto parent = clip.get().base.parent;
  if (!parent || parent->kind == DisplayObjectKind::Stage || display_object::is_avm2_movie(*parent)) return false;
  if (!clip.get().has_avm1_object || !hooks.has_avm1_mouse_methods) return false;
  return hooks.has_avm1_mouse_methods(clip);
}

std::optional<InteractiveObject> mouse_pick_avm1(DisplayObject clip, swf::Point point, bool require_button_mode,
                                                 const MousePickHooks& hooks) {
  if (clip.kind == DisplayObjectKind::Avm1Button) return button_pick(clip, point, require_button_mode, hooks, 0);
  return pick(clip, point, require_button_mode, hooks, 0);
}

// The returned hook holds a reference to ctx, so it must not outlive it. If the context has no
// such hook, the field stays unset and has_avm1_mouse_handlers reports no script methods.
MousePickHooks pick_hooks(DisplayContext& ctx) {
  MousePickHooks hooks;
  if (ctx.hooks.avm1_has_mouse_methods) {
    hooks.has_avm1_mouse_methods = [&ctx](DisplayObject clip) { return ctx.hooks.avm1_has_mouse_methods(ctx, clip); };
  }
  return hooks;
}

}  // namespace kestrune::movie_clip
