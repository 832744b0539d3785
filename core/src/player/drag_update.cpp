/*
 * Moves the dragged object along with the mouse, one step per call. update_drag reads the drag
 * state from the context, has drag_step work out the new position, and writes that position and
 * the remembered mouse point back, where the next call finds them. A movie clip then also gets its
 * drop target refreshed. install_drag_hooks makes the step reachable through the engine hooks.
 */
#include "core/player/drag_update.hpp"

#include "core/display_object/display_object.hpp"
#include "core/display_object/movie_clip/movie_clip.hpp"
#include "core/player/engine_hooks.hpp"
#include "core/player/mouse_update.hpp"
#include "core/player/update_context.hpp"

namespace kestrune::player {

namespace {

std::optional<DragMatrix> parent_matrix(DisplayObject object) {
  const auto parent = object.get().base.parent;
  if (!parent) return std::nullopt;
  const render::Matrix m = display_object::local_to_global_matrix(*parent);
  return DragMatrix{m.a, m.b, m.c, m.d, static_cast<float>(m.tx.value), static_cast<float>(m.ty.value)};
}

// What the clip would be dropped on: the pick under the mouse with the clip
// itself out of the way.
void update_drop_target(UpdateContext& context, MovieClip clip) {
  const DisplayObject self = clip.as_display_object();
  // Kept so that a clip that was already hidden stays hidden after the pick.
  const bool visible = self.get().base.has(display_flags::visible);
  self.write(context.mc).base.set(display_flags::visible, false);
  const auto picked = mouse_pick(context, false);
  self.write(context.mc).base.set(display_flags::visible, visible);
  clip.data_mut(context.mc).drop_target =
      picked ? std::optional<DisplayObject>(picked->as_display_object()) : std::nullopt;
}

}  // namespace

void update_drag(UpdateContext& context) {
  if (!context.drag) return;
  const auto node = context.drag->display_object.cast<DisplayObjectNode>();
  const DisplayObject object{node->kind, node};
  // Removal ends the drag for AVM1 objects only; an AVM2 object skips this test and is dragged on.
  if (!display_object::is_avm2_movie(object) && object.get().base.has(display_flags::avm1_removed)) {
    context.drag.reset();
    return;
  }
  const TwipsPoint current{display_object::x(object).value, display_object::y(object).value};
  const DragStep step = drag_step(parent_matrix(object), context.mouse_position, current, *context.drag);
  display_object::set_x(context.mc, object, swf::Twips(step.position.x));
  display_object::set_y(context.mc, object, swf::Twips(step.position.y));
  context.drag->last_mouse_position = step.remembered_point;
  if (const auto clip = MovieClip::from(object)) update_drop_target(context, *clip);
}

// A hook that is already set wins, so a repeated call changes nothing.
void install_drag_hooks(EngineHooks& hooks) {
  if (!hooks.update_drag) hooks.update_drag = update_drag;
}

}  // namespace kestrune::player
