// The AS3 mouse events of a clip event.
#include "core/player/wiring/mouse_events.hpp"

#include <array>

#include "core/avm2/events.hpp"
#include "core/display_object/edit_text.hpp"
#include "core/display_object/interactive.hpp"
#include "core/player/update_context.hpp"
#include "core/player/wiring/avm2_context.hpp"

namespace kestrune::player {

namespace {

// The single-event rows: the AS3 type, the button it names (0 for none) and,
// for presses, the click type whose listeners answer when the press had none.
struct MouseRow {
  ClipEventKind kind;
  std::string_view type;
  std::uint8_t button;
  bool click_fallback;
};
// The lookup stops at the first row of a kind, so a second row for the same kind would never be
// reached. Roll, drag, left release and wheel events need more than one row can say and are
// handled before the table is searched.
constexpr std::array kMouseRows{
    MouseRow{ClipEventKind::MouseUpInside, "mouseUp", 1, false},
    MouseRow{ClipEventKind::RightMouseUpInside, "rightMouseUp", 2, false},
    MouseRow{ClipEventKind::MiddleMouseUpInside, "middleMouseUp", 3, false},
    MouseRow{ClipEventKind::MouseMoveInside, "mouseMove", 0, false},
    MouseRow{ClipEventKind::Press, "mouseDown", 1, true},
    MouseRow{ClipEventKind::RightPress, "rightMouseDown", 2, true},
    MouseRow{ClipEventKind::MiddlePress, "middleMouseDown", 3, true},
    MouseRow{ClipEventKind::RightRelease, "rightClick", 2, false},
    MouseRow{ClipEventKind::MiddleRelease, "middleClick", 3, false},
    MouseRow{ClipEventKind::ReleaseOutside, "releaseOutside", 1, false},
};

struct Dispatcher {
  avm2::Context& cx;

  static std::optional<avm2::Object> as3_object(DisplayObject object) {
    return avm2::Object::from_handle(object.get().avm2_object);
  }
  // Returns false when the target has no AS3 object or no event could be made; otherwise it
  // returns the dispatcher's answer, which callers treat as whether a listener heard it.
  bool send(std::string_view type, DisplayObject target, std::optional<DisplayObject> related, std::int32_t delta,
            bool bubbles, std::uint8_t button, bool simulate = false) const {
    const auto receiver = as3_object(target);
    if (!receiver) return false;
    const auto event = avm2::EventObject::mouse_event(cx, type, target, related, delta, bubbles, button);
    return event && avm2::events::dispatch_event(cx, *receiver, *event, simulate);
  }
  // A non-bubbling event to the target and each ancestor, stopping before
  // the common ancestor with `other` (the stage standing for none).
  bool send_up_to_common_ancestor(std::string_view type, DisplayObject target, std::optional<DisplayObject> other,
                                  DisplayObject stage) const {
    // Moving from one child to its sibling stops at their parent, so the child hears the event and
    // the parent, which the pointer has not left, does not. If the target is itself the common
    // ancestor, nothing is sent.
    const auto stop = interactive::lowest_common_ancestor(target, other.value_or(stage));
    // The results are joined with |=, which does not short-circuit, so the ancestors still get
    // their events after one has been heard.
    bool heard = false;
    for (std::optional<DisplayObject> at = target; at && !(stop && *at == *stop); at = at->get().base.parent)
      heard |= send(type, *at, other, 0, false, 0);
    return heard;
  }
};

std::optional<DisplayObject> display_of(const std::optional<InteractiveObject>& object) {
  if (!object) return std::nullopt;
  return object->as_display_object();
}

// A text field converted from static text and still selectable is not an
// event target of its own.
bool is_event_target(InteractiveObject target) {
  const DisplayObject self = target.as_display_object();
  // Objects of AVM1 movies and AVM1 buttons take no AS3 mouse events.
  if (!display_object::is_avm2_movie(self) || target.kind() == InteractiveKind::Avm1Button) return false;
  if (target.kind() != InteractiveKind::EditText) return true;
  const EditTextData& field = EditText::expect(self).data();
  return !(field.has(EditTextFlag::WAS_STATIC) && !field.has(EditTextFlag::NO_SELECT));
}

}  // namespace

// Returns whether the event was heard, or, for a press, whether a click would be. The checks up
// front answer false without sending anything when the AS3 classes, the stage or a suitable target
// is absent.
bool event_dispatch_to_avm2(UpdateContext& context, InteractiveObject target, const ClipEvent& event) {
  if (!context.avm2.system_classes || !context.display_stage || !is_event_target(target)) return false;
  const DisplayObject self = target.as_display_object();
  // The click query at the end dereferences its receiver without a test of its own and relies on
  // this check.
  if (!Dispatcher::as3_object(self)) return false;
  avm2::Context cx = avm2::player_context(context, context.avm2.stage_domain);
  const Dispatcher to{cx};
  const DisplayObject stage = *context.display_stage;
  const auto related = display_of(event.related);
  switch (event.kind) {
    case ClipEventKind::RollOut:
    case ClipEventKind::DragOut: {
      // Leaving sends the bubbling mouseOut first and the per-ancestor rollOut second; entering,
      // below, sends rollOver before mouseOver.
      bool heard = to.send("mouseOut", self, related, 0, true, 0);
      heard |= to.send_up_to_common_ancestor("rollOut", self, related, stage);
      return heard;
    }
    case ClipEventKind::RollOver:
    case ClipEventKind::DragOver: {
      bool heard = to.send_up_to_common_ancestor("rollOver", self, related, stage);
      heard |= to.send("mouseOver", self, related, 0, true, 0);
      return heard;
    }
    case ClipEventKind::Release: {
      // The index counts from zero, so 1 and 3 are the second click of a pair and 0 and 2 the
      // first. On an object without double_click_enabled, index 1 is an ordinary click.
      const bool double_click = event.index % 2 == 1 && self.get().interactive.has(InteractiveData::double_click_enabled);
      return to.send(double_click ? "doubleClick" : "click", self, std::nullopt, 0, true, 1);
    }
    case ClipEventKind::MouseWheel:
      return to.send("mouseWheel", self, std::nullopt, avm2_wheel_delta(event.wheel_delta, event.wheel_in_pixels), true,
                     0);
    default: break;
  }
  for (const MouseRow& row : kMouseRows) {
    if (row.kind != event.kind) continue;
    // A press heard as "mouseDown" ends here. Unheard, a press goes on to the click query, while
    // the other rows return false.
    if (to.send(row.type, self, std::nullopt, 0, true, row.button)) return true;
    if (!row.click_fallback) return false;
    // No listener for the press: whether a click would be heard, asked
    // without running any listener.
    const auto receiver = Dispatcher::as3_object(self);
    const auto click = avm2::EventObject::mouse_event_for_clip_event(cx, self, row.button);
    // The last argument makes this a simulated dispatch. An object that listens only for "click"
    // therefore still returns true for its press.
    return click && avm2::events::dispatch_event(cx, *receiver, *click, true);
  }
  return false;
}

}  // namespace kestrune::player
