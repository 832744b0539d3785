#pragma once
// A named timeline child is a property of its parent's AS3 object: set to
// the child's AS3 object once that is made, cleared to null when the child
// leaves the timeline. Failures are reported as uncaught errors; the frame
// goes on.
#include "core/display_object/display_object.hpp"

namespace kestrune::avm2 {

void set_parent_field(DisplayContext& ctx, DisplayObject parent, DisplayObject child);
void clear_parent_field(DisplayContext& ctx, DisplayObject parent, DisplayObject child);

}  // namespace kestrune::avm2
