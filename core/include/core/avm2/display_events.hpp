#pragma once
// The "added" family of display-list events on AS3 objects.
#include "core/display_object/display_object.hpp"

namespace kestrune::avm2 {

// A display object joined `parent`: "added" on its AS3 object, when it has
// one (delivered at target: the display list does not bubble events yet);
// then, when it was not on the stage before and the parent's container
// chain reaches the stage, "addedToStage" on it and on its descendants.
void dispatch_added_event(DisplayContext& ctx, DisplayObject parent, DisplayObject object, bool was_on_stage);

}  // namespace kestrune::avm2
