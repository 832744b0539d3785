/*
 * Sends "added" to an object with a script side, then starts the added-to-stage pass if it has
 * just reached the stage.
 */
#include "core/avm2/display_events.hpp"

namespace kestrune::avm2 {

void dispatch_added_event(DisplayContext& ctx, DisplayObject parent, DisplayObject object, bool was_on_stage) {
  if (object.get().has_avm2_object && ctx.hooks.dispatch_event) ctx.hooks.dispatch_event(ctx, object, "added");
  if (!was_on_stage && display_object::is_on_stage(ctx, parent))
    display_object::dispatch_added_to_stage_recursive(ctx, object);
}

}  // namespace kestrune::avm2
