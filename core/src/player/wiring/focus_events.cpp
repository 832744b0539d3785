/*
 * Sends an AS3 focus event and returns whether it ended up cancelled. With no target, the stage
 * receives it, provided the related object belongs to an AVM2 movie. False also covers an event
 * that could not be sent, so callers cannot tell the two apart.
 */
#include "core/player/wiring/focus_events.hpp"

#include "core/avm2/events.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"

namespace kestrune::player {

bool dispatch_focus_event(UpdateContext& context, std::string_view type, std::optional<DisplayObject> target,
                          std::optional<DisplayObject> related, std::optional<std::uint8_t> key_code,
                          bool cancelable) {
  if (!context.avm2.system_classes) return false;
  std::optional<avm2::Object> receiver;
  if (target) {
    // A target without an AS3 object leaves the receiver empty; the stage is not tried instead.
    receiver = avm2::Object::from_handle(target->get().avm2_object);
  } else if (related && display_object::is_avm2_movie(*related)) {
    if (context.display_stage) receiver = avm2::Object::from_handle(context.display_stage->get().avm2_object);
  }
  if (!receiver) return false;
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  const auto event = avm2::EventObject::focus_event(cx, type, cancelable, related, key_code.value_or(0));
  if (!event) return false;
  avm2::events::dispatch_event(cx, *receiver, *event);
  return (*event)->event.borrow()->cancelled;
}

}  // namespace kestrune::player
