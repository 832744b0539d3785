/*
 * Makes a LoaderDisplay object for the given movie, marks it as placed by script and registers it
 * through push_weak_unique before returning it.
 */
#include "core/display_object/loader_display.hpp"

namespace kestrune::loader_display {

DisplayObject empty(DisplayContext& ctx, std::shared_ptr<const SwfMovie> movie) {
  const DisplayObject object = display_object::make(ctx.mc, DisplayObjectKind::LoaderDisplay, std::move(movie));
  object.write(ctx.mc).base.set(display_flags::script_placed, true);
  display_object::push_weak_unique(ctx, object);
  return object;
}

}  // namespace kestrune::loader_display
